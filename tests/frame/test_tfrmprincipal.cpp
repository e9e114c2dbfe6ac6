/*
 * Runs the main window against a scratch database, a temporary program folder, a registry file, a
 * fake log-in and scripted dialogs. A test arranges rows or files, builds the window with
 * makeWindow and then calls FormCreate, FormShow, LumbraAfterLogin or close on it directly.
 * Results are read back from widgets, public fields, the data module, the recorded dialog calls
 * and the database. Rows, queued answers and queued log-ins must be in place before the call that
 * uses them up. The date and the program starter are injected through the options, so no test
 * depends on the calendar or launches a process.
 */
#include "support/fakemainwindowaccess.h"
#include "support/qtprinters.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "frame/tfrmprincipal.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/notificationpanel.h"
#include "platform/ui/ribbon.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kd::frame;
using kd::dialogs::Button;
using kd::dialogs::DialogCall;
using kd::frame::test::FakeAccess;
using kd::frame::test::FakeUser;

namespace {

// Serves both as the key path and as the name of the value inside that key, so reads and writes
// pass it twice.
const QString kTerminalKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");

// Builds the database behind the "catalogue" template. Tests update the c000001 row and the
// '000099' row of c000045 without inserting them first, so they rely on this step having put those
// rows there.
void buildMainCatalogue(kd::db::Connection &connection)
{
    kd::schema::updateSchema(connection, {}, kd::schema::ReferenceLists::Left);
}

// The main window over a fresh catalogue database, a program folder of its own and a
// registry file in which this workstation is terminal "001".
class MainWindowTest : public ::testing::Test
{
protected:
    // Prepares the state in which FormShow succeeds without a question: a terminal number on
    // record, one branch and one accepted log-in. Tests that want a dialog take one of these away
    // or change a setting.
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test goes on
        // without a usable folder.
        ASSERT_TRUE(m_folder.isValid());
        // With this folder in place FormCreate does not offer to create it; the test of that offer
        // removes it again.
        QDir(m_folder.path()).mkpath(QStringLiteral("atualizacao"));
        m_registryFile = m_folder.path() + QStringLiteral("/registry.ini");
        kd::os::Registry(m_registryFile)
            .writeString(kTerminalKey, kTerminalKey, QStringLiteral("001"));
        // All six connections of the data module point at the same scratch database, so a row
        // written through one is there for the others. Of these, Conexao alone is opened here.
        for (kd::db::Connection *c :
             {&m_modulo.Conexao, &m_modulo.conexao_adic, &m_modulo.DB, &m_modulo.conexao_ecfserver,
              &m_modulo.econexao2, &m_modulo.conn})
            c->setParams(m_db.params());
        m_modulo.Conexao.open();
        // The one branch every test starts with. A second row turns on multiloja, and deleting
        // this one gives the database without a company.
        sql(QStringLiteral(
            "insert into c000004 (codigo, cod_emp, caminho_banco, filial, cnpj, ie) "
            "values ('000001', 1, '', 'LOJA CENTRO', '11.222.333/0001-81', '240000001')"));
        // Queues one log-in, with the user's name and the actions that user may run. Each log-in
        // takes one entry, and an empty queue acts as a cancelled log-in.
        m_access.nextLogins << FakeUser{QStringLiteral("MARIA"), {QStringLiteral("Action9")}};
    }

    // Replaces any earlier window, so it can be called again within a test. It neither shows the
    // window nor logs in; the caller chooses which start-up step to run.
    void makeWindow()
    {
        TfrmPrincipal::Options options;
        options.programFolder = m_folder.path();
        options.registryFile = m_registryFile;
        options.executable = m_folder.path() + QStringLiteral("/Kardomir");
        // Reads m_today at each call rather than copying it, so the window and the expectations
        // share one date.
        options.today = [this] { return m_today; };
        // Records the path instead of starting a process, which lets the update test check what
        // would have been launched.
        options.startProgram = [this](const QString &program) { m_started << program; };
        m_window = std::make_unique<TfrmPrincipal>(m_forms, &m_access, options);
        m_window->setDataModule(&m_modulo);
    }

    // Works on the test's own connection, not on the module's Conexao, so it still works while
    // that one is closed.
    void sql(const QString &statement, const QVariantList &values = {})
    {
        kd::db::exec(m_db.connection(), statement, values);
    }

    QVariant scalar(const QString &statement, const QVariantList &values = {})
    {
        return kd::db::scalar(m_db.connection(), statement, values);
    }

    // Looks through the whole widget tree by object name and returns null when the name or the
    // type does not match. A renamed widget therefore breaks these tests at run time, not when
    // they are built.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    // Declared first and so destroyed last, after the data module whose connections use this
    // database.
    kd::testing::TestDatabase m_db = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), buildMainCatalogue);
    // The X characters are replaced by random ones, giving each test its own folder, which is
    // removed together with this object.
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-mw-XXXXXX")};
    QString m_registryFile;
    // A day in March 2027, so the last full year, the one the inventory tests ask about, is 2026.
    QDate m_today{2027, 3, 10};
    QStringList m_started;
    Tfrmmodulo m_modulo;
    kd::ui::FormRegistry m_forms;
    FakeAccess m_access;
    // Hands out the queued answers in order and records each dialog, so a test can check both the
    // wording and the number of questions.
    kd::dialogs::ScopedDialogScript m_script;
    // Declared last so that it is destroyed first: the window holds pointers to the form registry,
    // the fake access and the data module above.
    std::unique_ptr<TfrmPrincipal> m_window;
};

} // namespace

TEST_F(MainWindowTest, OpensMaximisedOnTheWholeScreen)
{
    makeWindow();
    m_window->show();
    EXPECT_TRUE(m_window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(m_window->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    m_window->hide();
}

// With two rows in c000004 the branch names become radio buttons and the CNPJs a list in the same
// order, so index 0 is LOJA CENTRO in both. The first branch starts out selected.
TEST_F(MainWindowTest, TwoBranchesFillLojasAndTheirCnpjsAndStillLogIn)
{
    sql(QStringLiteral("insert into c000004 (codigo, cod_emp, caminho_banco, filial, cnpj) "
                       "values ('000002', 2, '', 'LOJA PRAIA', '44.555.666/0001-99')"));
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());

    EXPECT_TRUE(m_window->multiloja);
    EXPECT_EQ(m_window->multiloja_cnpjs,
              (QStringList{"11.222.333/0001-81", "44.555.666/0001-99"}));
    auto *lojas = child<QGroupBox>("rgmultiloja");
    ASSERT_NE(lojas, nullptr);
    EXPECT_EQ(lojas->title(), QStringLiteral("Lojas"));
    EXPECT_FALSE(lojas->isHidden());
    const QList<QRadioButton *> items = lojas->findChildren<QRadioButton *>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("LOJA PRAIA"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(lojas->height(), 100);
    // The choice of branches must not cause a second log-in or a log-off.
    EXPECT_EQ(m_access.calls, QStringList{QStringLiteral("login")});
}

// The emptied queue makes the log-in count as cancelled, so FormShow returns false and the window
// marks the program as ended. The branch box is already hidden by then, because one row is not
// multiloja.
TEST_F(MainWindowTest, OneBranchHidesLojasAndACancelledLogInEndsTheProgram)
{
    m_access.nextLogins.clear();
    makeWindow();
    EXPECT_FALSE(m_window->FormShow());
    EXPECT_TRUE(m_window->programEnded());
    EXPECT_FALSE(m_window->multiloja);
    EXPECT_TRUE(child<QGroupBox>("rgmultiloja")->isHidden());
}

TEST_F(MainWindowTest, AFreshDatabaseWithoutACompanyIsOneShop)
{
    // Else the company register would look for branch databases that were never set up.
    sql(QStringLiteral("delete from c000004"));
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    EXPECT_FALSE(m_window->multiloja);
    EXPECT_TRUE(m_window->multiloja_cnpjs.isEmpty());
    EXPECT_TRUE(child<QGroupBox>("rgmultiloja")->isHidden());
}

// A register with a count of 0 gets no panel, so four rows give three panels, and index 1 belongs
// to PDV 3, not to PDV 2.
TEST_F(MainWindowTest, ContingencyCountsStackOnePanelEachUpwards)
{
    for (const auto &row : {std::pair{1, 2}, std::pair{2, 0}, std::pair{3, 5}, std::pair{4, 1}})
        sql(QStringLiteral("insert into c000134 (codigo, pdv, quantidade) values (?, ?, ?)"),
            {QString::number(row.first), row.first, row.second});
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());

    const auto panels = m_window->notificationPanels();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->messageLabel()->text(),
              QStringLiteral("Atenção, o PDV 1 possui 2 contingencias."));
    EXPECT_EQ(panels[1]->messageLabel()->text(),
              QStringLiteral("Atenção, o PDV 3 possui 5 contingencias."));
    EXPECT_EQ(panels[0]->titleLabel()->text(), QStringLiteral("Mensagem do Servidor"));
    EXPECT_EQ(panels[0]->palette().color(QPalette::Window), QColor(0xB0, 0x58, 0x5F));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panels[i]->size(), QSize(421, 100));
        // Each panel keeps 20 pixels from the right edge: window width minus the panel's 421 minus
        // 20.
        EXPECT_EQ(panels[i]->x(), m_window->width() - 421 - 20);
        if (i > 0) {
            // A later panel sits higher, so its y is smaller. The step of 120 is the panel height
            // of 100 plus a gap of 20.
            EXPECT_EQ(panels[i - 1]->y() - panels[i]->y(), 120);
        }
    }
}

TEST_F(MainWindowTest, NoContingencyAddsNoPanel)
{
    sql(QStringLiteral("insert into c000134 (codigo, pdv, quantidade) values ('1', 1, 0)"));
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    EXPECT_TRUE(m_window->notificationPanels().isEmpty());
}

// An existing key without a value and an absent key both lead to the question, but the captions
// differ by the final full stop. The typed number must reach the data module, the registry and the
// window title.
TEST_F(MainWindowTest, TerminalNumberIsAskedWithTheCaptionOfItsCase)
{
    struct Row
    {
        const char *name;
        bool keyExists;
        const char *caption;
    };
    const Row rows[] = {
        {"empty value", true, "Config. Terminal"},
        {"missing key", false, "Config. Terminal."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        kd::os::Registry registry(m_registryFile);
        // Drops the number written by SetUp or by the previous pass; with it in place FormShow
        // would ask nothing.
        registry.deleteKey(kTerminalKey);
        if (row.keyExists)
            registry.createKey(kTerminalKey);
        makeWindow();
        // The previous pass used up its log-in, so each pass sets a new one. This may come after
        // makeWindow because the log-in happens in FormShow.
        m_access.nextLogins = {FakeUser{QStringLiteral("MARIA"), {}}};
        // A script of its own for each pass starts with no recorded calls, so the expected count
        // stays 1 in the second pass too.
        kd::dialogs::ScopedDialogScript script;
        script.answerText(QStringLiteral("007"));
        ASSERT_TRUE(m_window->FormShow());
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_EQ(script.calls()[0].title, QString::fromLatin1(row.caption));
        EXPECT_EQ(script.calls()[0].text, QStringLiteral("Nº Terminal (3 Digitos)"));
        // The suggested number is a fixed default: the stored value is gone, and in the second
        // pass the module still holds "007" from the first.
        EXPECT_EQ(script.calls()[0].value, QStringLiteral("001"));
        EXPECT_EQ(m_modulo.numero_terminal, QStringLiteral("007"));
        EXPECT_EQ(registry.readString(kTerminalKey, kTerminalKey), QStringLiteral("007"));
        // The caption names the terminal once it is known, and only once.
        EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral("    Terminal: 007")))
            << m_window->windowTitle().toStdString();
        EXPECT_EQ(m_window->windowTitle().count(QStringLiteral("Terminal:")), 1);
    }
}

// No answer is queued, so the terminal number has to come from the registry without a question.
// The vfil_ fields and the branch label come from the single c000004 row.
TEST_F(MainWindowTest, StatusBarAndBranchFieldsAfterLogIn)
{
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    EXPECT_EQ(child<QLabel>("spnl47")->text(), QStringLiteral("LOCALHOST"));
    EXPECT_EQ(child<QLabel>("spnl2569")->text(), m_db.path());
    EXPECT_EQ(child<QLabel>("spnlUsu")->text(), QStringLiteral("MARIA"));
    EXPECT_EQ(child<QLabel>("spnl147")->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(m_window->vfil_codigo, QStringLiteral("000001"));
    EXPECT_EQ(m_window->vfil_cnpj, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(m_window->vfil_ie, QStringLiteral("240000001"));
    EXPECT_EQ(m_modulo.numero_terminal, QStringLiteral("001"));
    EXPECT_TRUE(child<QWidget>("pnormal")->isHidden());
    EXPECT_TRUE(child<QWidget>("psuper")->isHidden());
}

TEST_F(MainWindowTest, LineOfBusinessShowsOrHidesThePostoTab)
{
    makeWindow();
    struct Row
    {
        QVariant ramo;
        bool before;
        bool after;
    };
    // Value 4 shows the tab, while 1, 2 and 3 hide it. Value 7 leaves the tab as it was, which
    // takes two rows to prove: shown stays shown and hidden stays hidden.
    const Row rows[] = {{4, false, true}, {1, true, false},  {3, true, false},
                        {7, true, true},  {7, false, false}, {2, true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ramo.toString().toStdString() + (row.before ? " shown" : " hidden"));
        sql(QStringLiteral("update c000001 set ramo_atividade = ?"), {row.ramo});
        // Sets the starting state by hand, since the tab otherwise keeps the result of the
        // previous row.
        m_window->ribbon().setTabVisible(QStringLiteral("tb_posto"), row.before);
        m_window->LumbraAfterLogin();
        EXPECT_EQ(m_window->isPostoVisible(), row.after);
    }
}

// JOAO may change user but lacks Action23, and ANA has it. The rights must be applied again after
// the second log-in, or the action would stay disabled.
TEST_F(MainWindowTest, ActionWithoutTheRightIsEnabledAfterChangeOfUserWithIt)
{
    m_forms.add(QStringLiteral("Tfrmcontasreceber"), [](QWidget *o) { return new QDialog(o); });
    m_access.nextLogins = {FakeUser{QStringLiteral("JOAO"), {QStringLiteral("trocausuario")}},
                           FakeUser{QStringLiteral("ANA"), {QStringLiteral("Action23")}}};
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    QAction *receber = m_window->commands().action(QStringLiteral("Action23"));
    EXPECT_FALSE(receber->isEnabled());

    m_window->commands().action(QStringLiteral("trocausuario"))->trigger();
    EXPECT_TRUE(receber->isEnabled());
    EXPECT_EQ(child<QLabel>("spnlUsu")->text(), QStringLiteral("ANA"));
    // The first entry comes from FormShow, the other two from the change of user, which logs off
    // before it asks for the next user.
    EXPECT_EQ(m_access.calls, (QStringList{"login", "logoff", "login"}));
    EXPECT_FALSE(m_window->programEnded());
}

// In March 2027 the inventory made is that of 2026, dated 31/12/2026 with 01/01/2027 as the
// following day. Each total is stock times cost: 10 x 2.5 = 25 and 4 x 7.25 = 29. The product with
// situacao 1 gets no row.
TEST_F(MainWindowTest, YearlyInventoryWritesOneRowPerActiveProduct)
{
    sql(QStringLiteral("update c000001 set inventario_automatico = 1"));
    struct Product
    {
        const char *codigo;
        const char *nome;
        int situacao;
        double estoque;
        double custo;
    };
    const Product products[] = {{"000001", "ARROZ", 0, 10, 2.5},
                                {"000002", "FEIJAO", 0, 4, 7.25},
                                {"000003", "INATIVO", 1, 3, 1}};
    for (const Product &p : products) {
        sql(QStringLiteral("insert into c000025 (codigo, produto, situacao, precocusto, "
                           "precovenda, unidade, inverte_preco_qtd) values "
                           "(?, ?, ?, ?, ?, 'UN', 0)"),
            {p.codigo, p.nome, p.situacao, p.custo, p.custo * 2});
        // Clears any stock row the product may already have, so the insert below leaves exactly
        // one with a known quantity.
        sql(QStringLiteral("delete from c000100 where codproduto = ?"), {p.codigo});
        sql(QStringLiteral("insert into c000100 (codproduto, estoque_atual) values (?, ?)"),
            {p.codigo, p.estoque});
    }
    makeWindow();
    // Yes answers the question and Ok closes the success message; both dialogs open inside
    // FormShow, so the answers are queued before it.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    ASSERT_TRUE(m_window->FormShow());

    ASSERT_EQ(m_script.calls().size(), 2);
    const DialogCall &prompt = m_script.calls()[0];
    EXPECT_EQ(prompt.title, QStringLiteral("INVENTÁRIO"));
    EXPECT_EQ(prompt.text, QStringLiteral("O Inventário de 2026 Ainda Não foi Gerado.\n"
                                          "        Deseja Criar o Inventário Agora?"));
    EXPECT_EQ(prompt.icon, kd::dialogs::Icon::Question);
    EXPECT_EQ(m_script.calls()[1].title, QStringLiteral("Inventário!"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Inventário Gerado Com sucesso!"));

    QSqlQuery rows = kd::db::exec(m_db.connection(),
                                  QStringLiteral("select codproduto, data, data_posterior, ano, "
                                                 "mes, estoque, custo, total from inventario "
                                                 "order by codproduto"));
    QStringList seen;
    while (rows.next()) {
        // The first arg call fills %1 to %3 at once, and each later one fills the lowest
        // placeholder left. Doubles print in their short form, so 25.0 reads "25".
        seen << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(rows.value(0).toString(),
                         rows.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                         rows.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")))
                    .arg(rows.value(3).toInt())
                    .arg(rows.value(4).toInt())
                    .arg(rows.value(5).toDouble())
                    .arg(rows.value(6).toDouble())
                    .arg(rows.value(7).toDouble());
    }
    EXPECT_EQ(seen, (QStringList{"000001 31/12/2026 01/01/2027 2026 12 10 2.5 25",
                                 "000002 31/12/2026 01/01/2027 2026 12 4 7.25 29"}));

    // A second log-in finds the inventory made and asks nothing.
    m_window->LumbraAfterLogin();
    EXPECT_EQ(m_script.calls().size(), 2);
}

// A refusal is not remembered. FormShow and the direct LumbraAfterLogin each ask once, which uses
// both answers and makes two calls.
TEST_F(MainWindowTest, DecliningTheInventoryWritesNothingAndAsksAgainNextLogIn)
{
    sql(QStringLiteral("update c000001 set inventario_automatico = 1"));
    makeWindow();
    m_script.answer(Button::No);
    m_script.answer(Button::No);
    ASSERT_TRUE(m_window->FormShow());
    m_window->LumbraAfterLogin();
    EXPECT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from inventario")).toInt(), 0);
}

// The row with code '000099' moves to today's date with the time cut to midnight: 02/01/2020 13:14
// becomes 10/03/2027 00:00. The query qrcaixa_operador is left on that row.
TEST_F(MainWindowTest, GeneralCashRegisterTakesTodaysDate)
{
    sql(QStringLiteral("update c000045 set data = ? where codigo = '000099'"),
        {QDateTime(QDate(2020, 1, 2), QTime(13, 14))});
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    EXPECT_EQ(
        scalar(QStringLiteral("select data from c000045 where codigo = '000099'")).toDateTime(),
        QDateTime(m_today, QTime(0, 0)));
    EXPECT_EQ(m_modulo.qrcaixa_operador->field(QStringLiteral("codigo")).asString(),
              QStringLiteral("000099"));

    // Without that row nothing is changed and nothing fails.
    sql(QStringLiteral("delete from c000045"));
    // A different register with an old date shows that the update is tied to the code and does not
    // touch other rows.
    sql(QStringLiteral("insert into c000045 (codigo, data) values ('000001', ?)"),
        {QDateTime(QDate(2020, 1, 2), QTime(0, 0))});
    m_window->LumbraAfterLogin();
    EXPECT_EQ(scalar(QStringLiteral("select data from c000045")).toDate(), QDate(2020, 1, 2));
}

// Answering No makes close() return false and leaves the database connection open; Yes lets the
// window close and closes the connection with it.
TEST_F(MainWindowTest, CloseAsksAndOnlyYesEnds)
{
    makeWindow();
    ASSERT_TRUE(m_window->FormShow());
    m_window->show();
    m_script.answer(Button::No);
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
    m_script.answer(Button::Yes);
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_modulo.Conexao.isOpen());
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Confirma o encerramento do Sistema?"));
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Warning);
}

TEST_F(MainWindowTest, NewerUpdateCopyReplacesTheProgramWhenAccepted)
{
    const QString running = m_folder.path() + QStringLiteral("/Kardomir");
    const QString copy = m_folder.path() + QStringLiteral("/atualizacao/Kardomir");
    // An ASSERT inside this lambda leaves the lambda, not the test, and compiles because the
    // lambda returns nothing.
    auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(running, "ELF...KARDOMIR-FILE-VERSION:1.2.9.0\n old");
    write(copy, "ELF...KARDOMIR-FILE-VERSION:1.2.10.0\n new");
    makeWindow();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    // True reports that the program was replaced. The old file stays beside it with .OLD added,
    // and the new one is started from the original path.
    EXPECT_TRUE(m_window->FormCreate());

    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("ATUALIZAÇÃO"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Foi Encontrada uma nova versão do Sistema Kardomir.\n"
                             "Deseja Atualizar Agora?                  "));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Aplicação atualizada com sucesso!"));
    QFile replaced(running);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_TRUE(replaced.readAll().endsWith(" new"));
    EXPECT_TRUE(QFile::exists(running + QStringLiteral(".OLD")));
    EXPECT_EQ(m_started, QStringList{running});
}

TEST_F(MainWindowTest, MissingUpdateFolderIsOfferedAndAnOlderCopyIsIgnored)
{
    QDir(m_folder.path() + QStringLiteral("/atualizacao")).removeRecursively();
    makeWindow();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    // Creating the folder is not an update, so the result is false even though both dialogs were
    // answered.
    EXPECT_FALSE(m_window->FormCreate());
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Caminho do arquivo para Atualização não encontrado, Deseja "
                             "Cria-lo?"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Caminho Criado com Sucesso!"));
    EXPECT_TRUE(QDir(m_folder.path() + QStringLiteral("/atualizacao")).exists());
    // FormCreate leaves the number blank although the registry holds "001"; the title gets its
    // number during FormShow.
    EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral("    Terminal: ")));

    // Same version: no question.
    QFile::copy(QCoreApplication::applicationFilePath(),
                m_folder.path() + QStringLiteral("/Kardomir"));
    // Both files are copies of the running test program, so their versions are equal and the count
    // of dialogs stays at two.
    QFile::copy(QCoreApplication::applicationFilePath(),
                m_folder.path() + QStringLiteral("/atualizacao/Kardomir"));
    EXPECT_FALSE(m_window->FormCreate());
    EXPECT_EQ(m_script.calls().size(), 2);
}
