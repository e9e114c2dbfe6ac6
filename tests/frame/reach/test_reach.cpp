// The main window over the whole program's registry and a fresh database: every ribbon
// button reaches a registered window or runs its operation, the windows that had no way in
// show with their captions, and every class name the sources open is registered.
#include "support/fakemainwindowaccess.h"
#include "support/qtprinters.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/registerservices.h"
#include "frame/schema/schemaupdate.h"
#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "frame/tfrmsenha.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/access/accesstables.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/ribbon.h"
#include "programforms.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace kd::frame;
using kd::frame::test::FakeAccess;
using kd::frame::test::FakeUser;

namespace {

const QString kTerminalKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");

void buildMainCatalogue(kd::db::Connection &connection)
{
    kd::schema::updateSchema(connection, {}, kd::schema::ReferenceLists::Left);
}

// What a window looked like when it was shown.
struct Shown
{
    QString objectName;
    QString title;
    bool blank = true;
    bool closedItself = false; // its own check refused as it showed
};

class ReachTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The NFS-e portal's browser: no GPU here, and no sandbox for a root test run.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_registryFile = m_folder.path() + QStringLiteral("/registry.ini");
        kd::os::Registry(m_registryFile)
            .writeString(kTerminalKey, kTerminalKey, QStringLiteral("001"));
        for (kd::db::Connection *c :
             {&m_modulo.Conexao, &m_modulo.conexao_adic, &m_modulo.DB, &m_modulo.conexao_ecfserver,
              &m_modulo.econexao2, &m_modulo.conn})
            c->setParams(m_db.params());
        m_modulo.Conexao.open();
        kd::db::exec(m_modulo.Conexao,
                     QStringLiteral("insert into c000004 (codigo, cod_emp, caminho_banco, filial, "
                                    "cnpj, ie, uf) values ('000001', 1, '', 'LOJA CENTRO', "
                                    "'11.222.333/0001-81', '240000001', 'SP')"));
        // The frame's own services as the program builds them; its log-in prompts are
        // cancelled.
        kd::access::AccessTables::ensure(m_modulo.Conexao);
        m_control = std::make_unique<kd::access::AccessControl>(m_modulo.Conexao);
        m_permissions = std::make_unique<Permissions>(*m_control, [this](Tfrmsenha::Mode mode) {
            return std::make_unique<Tfrmsenha>(*m_control, TfrmsenhaSetup{}, mode);
        });
        m_permissions->setRunner([](Tfrmsenha &) {});
        m_userLog = std::make_unique<UserLog>(*m_control);
        m_registers = std::make_unique<FrameRegisterServices>(m_modulo, *m_permissions, *m_userLog,
                                                              *m_control);
        m_frame = std::make_unique<FrameServices>(
            FrameServices{m_modulo, m_access, m_control.get(), m_permissions.get(),
                          m_userLog.get(), m_registers.get()});
        kd::program::registerAllForms(m_forms, *m_frame);
        // Each window is shown offscreen, pictured and closed instead of waiting for a person.
        m_forms.setModalRunner([this](QDialog &form) {
            // The closer is for the windows this one opens itself, not for this one.
            const bool closing = m_closer.isActive();
            m_closer.stop();
            Shown shown{form.objectName(), form.windowTitle(), true};
            const QPointer<QDialog> alive(&form);
            form.show();
            QApplication::processEvents();
            if (!alive) {
                shown.closedItself = true;
                m_shown << shown;
                if (closing)
                    m_closer.start();
                return 0;
            }
            const QImage picture = form.grab().toImage();
            for (int y = 0; y < picture.height() && shown.blank; y += 4) {
                for (int x = 0; x < picture.width(); x += 4) {
                    if (picture.pixel(x, y) != picture.pixel(0, 0)) {
                        shown.blank = false;
                        break;
                    }
                }
            }
            if (m_inspect)
                m_inspect(form);
            m_shown << shown;
            form.hide();
            if (closing)
                m_closer.start();
            return 0;
        });
    }

    // Windows that a command's window runs itself (a cash-register log-in, a prompt) are
    // closed as Esc would, so that a click never waits for a person.
    void closeInnerWindows()
    {
        m_closer.setInterval(50);
        QObject::connect(&m_closer, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_closer.start();
    }

    void TearDown() override
    {
        m_window.reset();
        kd::program::releaseForms();
    }

    // The main window after the log-in of a user holding every right.
    void start()
    {
        TfrmPrincipal::Options options;
        options.programFolder = m_folder.path();
        options.registryFile = m_registryFile;
        options.executable = m_folder.path() + QStringLiteral("/Kardomir");
        options.startProgram = [this](const QString &program) { m_started << program; };
        options.autenticaCaixa = [this](QWidget *owner, const QString &funcao, int nivel) {
            return m_frame->autentica_caixa && m_frame->autentica_caixa(owner, funcao, nivel);
        };
        m_window = std::make_unique<TfrmPrincipal>(m_forms, &m_access, options);
        m_window->setDataModule(&m_modulo);
        FakeUser all{QStringLiteral("ADMIN"), {}};
        for (const CommandDef &def : commandTable())
            all.rights << QString::fromLatin1(def.name);
        m_access.nextLogins << all;
        ASSERT_TRUE(m_window->FormShow());
    }

    QToolButton *button(const QString &command) const
    {
        return m_window->commands().button(QStringLiteral("btn_") + command);
    }

    kd::testing::TestDatabase m_db = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), buildMainCatalogue);
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-reach-XXXXXX")};
    QString m_registryFile;
    Tfrmmodulo m_modulo;
    FakeAccess m_access;
    std::unique_ptr<kd::access::AccessControl> m_control;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<UserLog> m_userLog;
    std::unique_ptr<FrameRegisterServices> m_registers;
    std::unique_ptr<FrameServices> m_frame;
    kd::ui::FormRegistry m_forms;
    std::unique_ptr<TfrmPrincipal> m_window;
    QList<Shown> m_shown;
    QStringList m_started;
    std::function<void(QDialog &)> m_inspect;
    QTimer m_closer;
};

// The windows that had no way in from the main window, with their captions.
TEST_F(ReachTest, TheWindowsOnlyTheRightsListNamedOpenFromTheirButtons)
{
    kd::db::exec(m_modulo.Conexao,
                 QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, SITUACAO) "
                                "values ('000002', 'CAIXA BALCAO', 1) matching (CODIGO)"));
    start();
    kd::db::Dataset &registers = *m_modulo.qrcaixa_operador;
    registers.close();
    registers.open();
    ASSERT_TRUE(registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000002")));

    struct Row
    {
        const char *command;
        const char *caption;
    };
    const Row rows[] = {
        {"Action15", "CONVÊNIOS | Ficha de Cadastro"},
        {"Action17", "VEÍCULOS | Ficha de Cadastro"},
        {"Action28", "PRODUTO | Consulta Serial"},
        {"Action35", "FINANCEIRA | Movimento"},
        {"Action36", "CHEQUES | Relação"},
        {"Action39", "BOLETO BANCÁRIO | Impressão"},
        {"Action44", "MEMORANDO DE EXPORTAÇÃO | Relação"},
        {"Action48", "ATENDIMENTO | Vendas/Orçamentos em Aberto (Pré-Venda)"},
        {"Action50", "Ordem de Serviço - Relação"},
        {"Action61", "Fluxo de Caixa"},
        {"Action65", "DRE | Demonstração do Resultado do Exercício "},
        {"Action82", "Extrato de Abastecimento"},
        {"Action62", "O.S. | Relatórios"},
        {"Action63", "CLIENTES - SERVIÇOS PERIÓDICOS | Relatórios"},
    };
    QString register_code, register_name;
    m_inspect = [&](QDialog &form) {
        if (auto *code = form.findChild<QLabel *>(QStringLiteral("LCODCAIXA")))
            register_code = code->text();
        if (auto *name = form.findChild<QLabel *>(QStringLiteral("LCAIXA")))
            register_name = name->text();
    };
    kd::dialogs::ScopedDialogScript script;
    script.setFailureHandler([](const QString &) {});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        m_shown.clear();
        QToolButton *shown = button(QString::fromLatin1(row.command));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isEnabled());
        shown->click();
        ASSERT_EQ(m_shown.size(), 1);
        EXPECT_EQ(m_shown[0].title, QString::fromUtf8(row.caption));
        EXPECT_FALSE(m_shown[0].blank);
    }
    EXPECT_EQ(register_code, QStringLiteral("000002"));
    EXPECT_EQ(register_name, QStringLiteral("CAIXA BALCAO"));
}

// A click on any button either shows a window or runs the command's own operation; none
// ends at a window missing from the registry.
TEST_F(ReachTest, EveryRibbonButtonReachesARegisteredWindowOrItsOperation)
{
    start();
    closeInnerWindows();
    // Windows that ask for a log-in of their own before they show: refused, none shows.
    const QSet<QString> asksFirst{QStringLiteral("actLivroCaixa")};
    kd::dialogs::ScopedDialogScript script;
    script.setFailureHandler([](const QString &) {});
    for (const CommandDef &def : commandTable()) {
        const QString name = *def.name ? QString::fromLatin1(def.name)
                                       : QString::fromLatin1(def.opens);
        SCOPED_TRACE(name.toStdString());
        // Keys and the application menu's company page are driven by the frame's own tests;
        // a command that does something has one of them or a button.
        if (!def.tab) {
            EXPECT_TRUE(def.kind == CommandKind::Nothing || *def.shortcut
                        || def.kind == CommandKind::Company)
                << "no way in";
            continue;
        }
        // The change of user logs off.
        if (def.kind == CommandKind::ChangeUser)
            continue;
        QToolButton *shown = button(name);
        ASSERT_NE(shown, nullptr);
        if (def.buttonDisabled) {
            EXPECT_FALSE(shown->isEnabled());
            continue;
        }
        ASSERT_TRUE(shown->isEnabled()) << shown->toolTip().toStdString();
        m_shown.clear();
        m_started.clear();
        m_access.calls.clear();
        const int dialogsBefore = int(script.calls().size());
        try {
            shown->click();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the click threw: " << e.what();
        }
        for (int i = dialogsBefore; i < script.calls().size(); ++i)
            EXPECT_FALSE(script.calls()[i].text.contains(QStringLiteral("não está disponível")))
                << script.calls()[i].text.toStdString();
        if (asksFirst.contains(name))
            continue;
        if (def.kind == CommandKind::Open || def.kind == CommandKind::SalesNotes
            || def.kind == CommandKind::Authorised || def.kind == CommandKind::PaymentForms
            || def.kind == CommandKind::Deliveries) {
            ASSERT_EQ(m_shown.size(), 1);
            EXPECT_FALSE(m_shown[0].title.isEmpty()) << m_shown[0].objectName.toStdString();
            if (m_shown[0].closedItself)
                EXPECT_GT(script.calls().size(), dialogsBefore) << "closed without a word";
            else
                EXPECT_FALSE(m_shown[0].blank);
        } else {
            EXPECT_FALSE(m_shown.isEmpty() && m_started.isEmpty() && m_access.calls.isEmpty()
                         && script.calls().size() == dialogsBefore)
                << "nothing happened";
        }
    }
}

// The window class names the sources hand to the registry (any "Tfrm…" text literal), each
// registered by the program. Literals that name something else are listed with why.
TEST_F(ReachTest, EveryWindowClassTheSourcesOpenIsRegistered)
{
    const QHash<QString, QString> notOpenedByName{
        {QStringLiteral("Tfrmloc_materiaprima"), QStringLiteral("built by the production window")},
        {QStringLiteral("Tfrmloc_produto_industria"),
         QStringLiteral("built by the production window")},
        {QStringLiteral("Tfrmprevenda_impressao"),
         QStringLiteral("built by the pre-sale list with the pre-sale it prints")},
    };
    const QSet<QString> registered(m_forms.classNames().cbegin(), m_forms.classNames().cend());
    const QRegularExpression literal(QStringLiteral("\"(T[A-Za-z]*[Ff]rm[A-Za-z0-9_]*)\""));
    const QString kSelfNamed = QStringLiteral("setObjectName(");
    QMap<QString, QString> missing; // class -> first file naming it
    QDirIterator files(QStringLiteral(KARDOMIR_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : literal.globalMatch(text)) {
            // A window naming itself is not a window opened by name.
            if (text.mid(qMax(0, int(m.capturedStart()) - 40), 40).contains(kSelfNamed))
                continue;
            const QString name = m.captured(1);
            if (!registered.contains(name) && !notOpenedByName.contains(name)
                && !missing.contains(name))
                missing.insert(
                    name,
                    QDir(QStringLiteral(KARDOMIR_SOURCE_DIR)).relativeFilePath(file.fileName()));
        }
    }
    EXPECT_GT(read, 100);
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        ADD_FAILURE() << it.key().toStdString() << " (" << it.value().toStdString()
                      << ") is not registered";
}

// The other way: every window the program registers is opened by something, a ribbon
// command, a menu entry, a key or another window, all of which name it (or an accessor that
// names it) outside its own registration. The windows that nothing opens stand below with
// why, so that a window built and forgotten shows here.
TEST_F(ReachTest, EveryRegisteredWindowIsOpenedBySomething)
{
    const QHash<QString, QString> noWayIn{
        {QStringLiteral("Tfrmlista_banco2"),
         QStringLiteral("the bank list report: the bank windows name no button that prints it")},
        {QStringLiteral("Tfrmxloc_admin_cartao"),
         QStringLiteral("the payment-form picker of the card forms, which pick their "
                        "administrator in the card look-up instead")},
    };
    struct Source
    {
        QString path;
        QString text;
    };
    QList<Source> sources;
    QDirIterator files(QStringLiteral(KARDOMIR_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        sources.append({file.fileName(), QString::fromUtf8(file.readAll())});
    }
    // What is only the window's own naming or registration, not a way in.
    const auto naming = [](const QString &text, qsizetype at) {
        const QString before = text.mid(qMax<qsizetype>(0, at - 60), qMin<qsizetype>(at, 60));
        return before.contains(QLatin1String("forms.add("))
               || before.contains(QLatin1String("add<"))
               || before.contains(QLatin1String("setObjectName("))
               || before.contains(QLatin1String("static QString"));
    };
    // Accessors that answer a class name: static QString reprintForm() { return ...("T…"); }
    const QRegularExpression accessor(
        QStringLiteral("static QString (\\w+)\\(\\)\\s*\\{\\s*return "
                       "QStringLiteral\\(\"(T[A-Za-z0-9_]+)\"\\)"));
    QMultiHash<QString, QString> accessors; // class -> accessor
    for (const Source &source : sources) {
        for (const QRegularExpressionMatch &m : accessor.globalMatch(source.text))
            accessors.insert(m.captured(2), m.captured(1));
    }
    QStringList unopened;
    for (const QString &name : m_forms.classNames()) {
        bool opened = false;
        const QString literal = QLatin1Char('"') + name + QLatin1Char('"');
        for (const Source &source : sources) {
            for (qsizetype at = source.text.indexOf(literal); at >= 0 && !opened;
                 at = source.text.indexOf(literal, at + 1))
                opened = !naming(source.text, at);
            for (const QString &call : accessors.values(name)) {
                const QRegularExpression used(QStringLiteral("\\b") + call
                                              + QStringLiteral("\\(\\)"));
                for (const QRegularExpressionMatch &m : used.globalMatch(source.text)) {
                    if (!opened && !naming(source.text, m.capturedStart()))
                        opened = true;
                }
            }
            if (opened)
                break;
        }
        // Or another window builds it itself, outside the class's own files and the
        // registrations: "Tfrmcaixa_abertura w(...)", "Tfrmvenda_troco::mostrar(...)".
        const QRegularExpression built(QStringLiteral("(\\bnew |::|<|^\\s*)") + name
                                           + QStringLiteral("\\b(?!\\.h\")(\\s*[ (>&*]|::)"),
                                       QRegularExpression::MultilineOption);
        for (qsizetype i = 0; i < sources.size() && !opened; ++i) {
            const QFileInfo file(sources.at(i).path);
            if (file.suffix() != QLatin1String("cpp")
                || file.baseName().compare(name, Qt::CaseInsensitive) == 0
                || file.baseName() == QLatin1String("registerforms")
                || file.baseName().endsWith(QLatin1String("forms")))
                continue;
            opened = built.match(sources.at(i).text).hasMatch();
        }
        if (opened)
            EXPECT_FALSE(noWayIn.contains(name)) << name.toStdString() << " is opened now";
        else if (!noWayIn.contains(name))
            unopened << name;
    }
    EXPECT_TRUE(unopened.isEmpty()) << "registered and opened by nothing: "
                                    << unopened.join(QStringLiteral(", ")).toStdString();
}

} // namespace
