// The register-window shape over the frame's real services: record codes from c000000,
// the user log, the audit table, the authorisation prompt and the control rights.
#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/registerservices.h"
#include "frame/schema/schemaupdate.h"
#include "frame/tfrmsenha.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/access/usermanagementwindow.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/databinding.h"
#include "platform/ui/formregistry.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kd::dialogs::ScopedDialogScript;
using kd::frame::Tfrmsenha;

namespace {

// Regions as a register window of the one shape, for the services' sake.
class RegionRegister : public kd::ui::RegisterWindow
{
public:
    // The name "Regiao" given to the base is what the rights tests meet again as the control group
    // "Form.Regiao", so changing it here means changing their expectations too.
    RegionRegister(kd::ui::RegisterServices &services, kd::db::Dataset &dataset)
        : RegisterWindow(services, dataset, QStringLiteral("Regiao"))
    {
        auto *layout = new QVBoxLayout(pficha());
        auto *caption = new QLabel(QStringLiteral("Região:"), pficha());
        layout->addWidget(caption);
        eregiao = new QLineEdit(pficha());
        eregiao->setObjectName(QStringLiteral("eregiao"));
        // The buddy link ties the label to the edit. The rights tree is expected to list this
        // field as "Região", without the colon, and not by its object name eregiao.
        caption->setBuddy(eregiao);
        layout->addWidget(eregiao);
        kd::ui::bindLineEdit(eregiao, dataset, QStringLiteral("REGIAO"));
    }

    QLineEdit *eregiao;

protected:
    QString codeCounter() const override { return QStringLiteral("000005"); }
    QString region() const { return dataset().field(QStringLiteral("REGIAO")).asString(); }
    // Kind 1 is an insertion and kind 2 a change; any other value reads as a deletion. The region
    // comes from the dataset's current record, so for a deletion the text has to be taken while
    // that record is still there: the deletion test expects "SUL" in it.
    QString userLogText(int kind) const override
    {
        return (kind == 1   ? QStringLiteral("Incluiu Região - ")
                : kind == 2 ? QStringLiteral("Alterou Região - ")
                            : QStringLiteral("Excluiu Região - "))
               + region();
    }
    QString auditTable() const override { return QStringLiteral("REGIAO"); }
    QString auditHistory() const override { return region(); }
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir região"); }
};

// Gives each test a data module on its own database, two users (admin and the level 1 caixa) and
// the real services joined to them. Members are destroyed in reverse order of declaration, so the
// services go before the access control and data module they refer to; keep that order when adding
// one.
class RegisterServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
        const QString database = m_folder.path() + QStringLiteral("/BASE.fdb");
        // The test works on a copy of the template inside its temporary folder, so the rows it
        // inserts or deletes never reach another test.
        kd::testing::TestDatabase::copyTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) {
                kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
            },
            database);
        QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The options below name only the program folder, so this line is how the data module
        // learns where the database copy lies.
        settings.write(("999-001 " + database + "\r\n").toLocal8Bit());
        // Closing flushes the line to disk, which must happen before DataModuleCreate runs.
        settings.close();
        kd::frame::DataModuleOptions options;
        options.programFolder = m_folder.path();
        ASSERT_FALSE(m_modulo.DataModuleCreate(options).endProgram);

        kd::access::AccessSettings fast;
        // A low iteration count keeps password hashing short, as each test sets two passwords and
        // then logs in.
        fast.hashIterations = 1000;
        m_access = std::make_unique<kd::access::AccessControl>(m_modulo.Conexao, fast);
        // Has to come before the look-up of admin, whose result is dereferenced at once without a
        // check for a missing user.
        m_access->initialise();
        // An administrator who has replaced the initial password already.
        m_access->setPassword(m_access->userByLogin(QStringLiteral("admin"))->id,
                              QStringLiteral("123456"));
        kd::access::UserRecord caixa;
        caixa.login = QStringLiteral("caixa");
        caixa.name = QStringLiteral("CAIXA");
        caixa.level = 1;
        m_access->addUser(caixa, QStringLiteral("c1"));
        // Ends a transaction the user set-up may have left open, so the users are stored before
        // the services start working on the same connection.
        if (m_modulo.Conexao.inTransaction())
            m_modulo.Conexao.commit();
        m_userLog = std::make_unique<kd::frame::UserLog>(*m_access);
        // The factory builds a new prompt in the requested mode whenever one is needed. How that
        // prompt is then run is replaced by authoriseAs().
        m_permissions = std::make_unique<kd::frame::Permissions>(
            *m_access, [this](Tfrmsenha::Mode mode) {
                return std::make_unique<Tfrmsenha>(*m_access, m_setup, mode);
            });
        m_services = std::make_unique<kd::frame::FrameRegisterServices>(m_modulo, *m_permissions,
                                                                        *m_userLog, *m_access);
        // Points to a dataset that belongs to m_modulo; the fixture does not own it.
        m_regions = &m_modulo.dataset(QStringLiteral("qrregiao"));
    }

    // The next authorisation prompt is answered with this log-in.
    void authoriseAs(const QString &login, const QString &password)
    {
        // The log-in is captured by value because the runner is called later, when the window asks
        // for authorisation. It fills in the prompt as a user would and stays in force until the
        // next authoriseAs() replaces it.
        m_permissions->setRunner([login, password](Tfrmsenha &form) {
            form.show();
            QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("editUsuario")), login);
            QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("editSenha")), password);
            form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
    }

    QString scalar(const QString &sql)
    {
        // Reads through a second connection, which cannot see uncommitted changes of the first. A
        // value found here therefore shows that the window has committed its work, not merely
        // posted it.
        auto other = std::make_unique<kd::db::Connection>(QStringLiteral("other"),
                                                          m_modulo.Conexao.params());
        other->open();
        return kd::db::scalar(*other, sql).toString();
    }

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-XXXXXX")};
    ScopedDialogScript m_script;
    kd::frame::Tfrmmodulo m_modulo;
    std::unique_ptr<kd::access::AccessControl> m_access;
    std::unique_ptr<kd::frame::UserLog> m_userLog;
    std::unique_ptr<kd::frame::Permissions> m_permissions;
    std::unique_ptr<kd::frame::FrameRegisterServices> m_services;
    kd::frame::TfrmsenhaSetup m_setup;
    kd::db::Dataset *m_regions = nullptr;
};

} // namespace

TEST_F(RegisterServicesTest, CodesComeFromTheCounterAndACancelledOneIsGivenBack)
{
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    RegionRegister window(*m_services, *m_regions);
    window.start();
    window.incluir();
    const QString first = m_regions->field(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(first.size(), 6);
    // Nothing has been saved yet, so cancelling must return the code to the counter. The next
    // incluir() then gets the same one, where a counter that only moves forward would leave a gap.
    window.cancelar();
    window.incluir();
    EXPECT_EQ(m_regions->field(QStringLiteral("CODIGO")).asString(), first);
    window.eregiao->setText(QStringLiteral("LESTE"));
    window.gravar();

    EXPECT_EQ(scalar(QStringLiteral("select regiao from c000005")), QStringLiteral("LESTE"));
    // The line joins the text of userLogText(1), "Incluiu Região - " plus "LESTE", with the kind
    // stored in nivel, giving "Incluiu Região - LESTE|1".
    EXPECT_EQ(scalar(QStringLiteral("select msg || '|' || nivel from UCLog")),
              QStringLiteral("Incluiu Região - LESTE|1"));
    EXPECT_EQ(scalar(QStringLiteral("select funcao || '|' || codregistro from c000101")),
              QStringLiteral("INCLUIU|") + first);
}

TEST_F(RegisterServicesTest, DeletionNeedsALogInOfLevelFour)
{
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    // Inserted by SQL and not through the window, so no insertion line enters the user log and the
    // check at the end meets the deletion's line.
    kd::db::exec(m_modulo.Conexao, QStringLiteral("insert into c000005 values ('000001', 'SUL')"));
    RegionRegister window(*m_services, *m_regions);
    window.start();

    authoriseAs(QStringLiteral("caixa"), QStringLiteral("c1")); // level 1
    // Answers the message box that refuses the deletion; the log-in prompt itself is handled by
    // the runner set just above.
    m_script.answer(kd::dialogs::Button::Ok);
    window.excluir();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000005")), QStringLiteral("1"));

    authoriseAs(QStringLiteral("admin"), QStringLiteral("123456"));
    // The same window and record are used again: the refusal must have left the record current,
    // and the new log-in must be asked for afresh.
    window.excluir();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000005")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select msg || '|' || nivel from UCLog")),
              QStringLiteral("Excluiu Região - SUL|3"));
}

TEST_F(RegisterServicesTest, ControlsAreRegisteredUnderTheFormGroupAndFollowTheRights)
{
    ASSERT_TRUE(m_access->logIn(QStringLiteral("caixa"), QStringLiteral("c1")));
    const int caixa = m_access->currentUser().id;
    // The list names the controls the user may use. Those left out, such as bexcluir and balterar,
    // are expected to be disabled once start() has run.
    m_access->setControlRights(caixa, QStringLiteral("Form.Regiao"),
                               {QStringLiteral("bincluir"), QStringLiteral("bfechar")});
    RegionRegister window(*m_services, *m_regions);
    window.start();
    EXPECT_TRUE(m_access->controlGroups().contains(QStringLiteral("Form.Regiao")));
    EXPECT_TRUE(window.button(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_FALSE(window.button(QStringLiteral("bexcluir"))->isEnabled());
    EXPECT_FALSE(window.button(QStringLiteral("balterar"))->isEnabled());
}

// The owner sets a cashier's rights on a register nobody has opened in this session: the
// rights tree lists its group with the captions the user reads.
TEST_F(RegisterServicesTest, TheRightsTreeListsEveryRegistersControlsByCaptionFromTheStart)
{
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    kd::ui::FormRegistry forms;
    int built = 0;
    forms.add(
        QStringLiteral("Tfrmregiao"),
        [this, &built](QWidget *owner) -> QDialog * {
            ++built;
            auto *window = new RegionRegister(*m_services, *m_regions);
            // The window's own flags are passed along because setParent() with a parent alone
            // would clear them and turn the dialog into a plain child widget inside its owner.
            window->setParent(owner, window->windowFlags());
            return window;
        },
        kd::ui::FormRegistry::Kind::Register);
    // A window that is no register is never built to learn controls: it may prompt or write.
    int otherBuilt = 0;
    forms.add(QStringLiteral("Tfrmsobre"), [&otherBuilt](QWidget *owner) -> QDialog * {
        ++otherBuilt;
        return new QDialog(owner);
    });
    // Only stores the callback. The group is still unknown just after this, and the registers are
    // built when the first user management window is created.
    m_access->setControlCatalogue([&forms](kd::access::AccessControl &rights) {
        kd::frame::learnRegisterControls(forms, rights);
    });
    EXPECT_FALSE(m_access->controlGroups().contains(QStringLiteral("Form.Regiao")));

    kd::access::UserManagementWindow window(*m_access);
    ASSERT_EQ(built, 1);
    EXPECT_EQ(otherBuilt, 0);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeDireitos"));
    ASSERT_NE(tree, nullptr);
    QStringList captions;
    // Top-level items are control groups and their children the controls, so only the children
    // under "Form.Regiao" are collected.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (top->text(0) != QLatin1String("Form.Regiao"))
            continue;
        for (int j = 0; j < top->childCount(); ++j)
            captions << top->child(j)->text(0);
    }
    for (const char *caption : {"F2 | Incluir", "Del | Excluir", "ESC | Sair", "Região"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption)))
            << caption << " not in " << captions.join(u',').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("eregiao")));

    // Once a session: the tree opened again builds nothing.
    kd::access::UserManagementWindow again(*m_access);
    EXPECT_EQ(built, 1);

    // A right the owner takes away holds when the register is opened.
    const int caixa = m_access->userByLogin(QStringLiteral("caixa"))->id;
    // The rights are stored while admin is logged in. They show only after the change of user,
    // because a register follows the rights of whoever is logged in when it starts.
    m_access->setControlRights(caixa, QStringLiteral("Form.Regiao"),
                               {QStringLiteral("bincluir"), QStringLiteral("bfechar")});
    m_access->logOff();
    ASSERT_TRUE(m_access->logIn(QStringLiteral("caixa"), QStringLiteral("c1")));
    RegionRegister opened(*m_services, *m_regions);
    opened.start();
    EXPECT_TRUE(opened.button(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_FALSE(opened.button(QStringLiteral("bexcluir"))->isEnabled());
}
