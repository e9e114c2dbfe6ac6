/*
 * Drives the employee register window against a test database: a test clicks its named buttons,
 * types into its named fields, then reads table c000008 or the dataset being edited to see what
 * was kept. The window is built in SetUp, so a test that needs it to load rows inserted later
 * calls open() again. Message boxes are answered from a script: the button is queued before the
 * click that raises the box, and the title and text are read from the recorded calls afterwards.
 * Tests that depend on F2, Tab or a mouse click show and activate the window first and send real
 * input events.
 */
#include "funcionariofixture.h"
#include "support/missing.h"

#include "frame/cript.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "registers/partners/funcionario.h"
#include "support/mariadbtestserver.h"
#include "support/typeddates.h"
#include "support/windowdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::partners::Tfrmfuncionario;

// Owns the window under test, while the data module, the services, the forms and the dialog script
// come from the base fixture. The window is built on those objects, so its life stays inside
// theirs: made after the base SetUp and destroyed before the base TearDown.
class FuncionarioTest : public kd::testing::CadastroFixture
{
protected:
    void SetUp() override
    {
        CadastroFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // looked for here. Without this, open() would go on with a module that may not be ready.
        if (HasFatalFailure())
            return;
        open();
    }

    void TearDown() override
    {
        // The window goes first, while the module it was built on still stands.
        m_window.reset();
        CadastroFixture::TearDown();
    }

    void open()
    {
        // The new window is constructed before the assignment destroys the old one, so for a
        // moment both exist on the same module. start() runs when only the new one is left.
        m_window = std::make_unique<Tfrmfuncionario>(*m_modulo, *m_services, &m_forms);
        m_window->start();
    }

    // Puts a row straight into the table, past the window and its checks. An empty senha goes in
    // as a null value, not as an empty string, and situacao is 1, the state in which the dismissal
    // date stays hidden.
    void addEmployee(const QString &code, const QString &name, const QString &senha = {})
    {
        sql(QStringLiteral("insert into c000008 (codigo, nome, senha, situacao) values (?, ?, "
                           "?, 1)"),
            {code, name, senha.isEmpty() ? QVariant() : QVariant(senha)});
    }

    // The driver is made anew for each call, so the lookup follows m_window when open() replaces
    // it. A pointer got from here belongs to the window of that moment and must be fetched again
    // after open().
    template<typename T = QLineEdit>
    T *child(const QString &name) const
    {
        return kd::testing::WindowDriver(*m_window).child<T>(name);
    }

    void type(const QString &name, const QString &text)
    {
        kd::testing::WindowDriver(*m_window).type(name, text);
    }

    void click(const QString &name) { kd::testing::WindowDriver(*m_window).click(name); }

    // A new employee with a name and a job, ready to be saved.
    void include(const QString &name, const QString &job = QStringLiteral("VENDEDOR"))
    {
        click(QStringLiteral("bincluir"));
        // A failure here leaves only this helper, and the calling test carries on. The tests
        // therefore check the outcome of the save themselves.
        ASSERT_TRUE(m_window->isEditing());
        type(QStringLiteral("enome"), name);
        child<QComboBox>(QStringLiteral("efuncao"))->setCurrentText(job);
    }

    // This is the window's working dataset, not the table: during an inclusion it already holds
    // the code and the typed values, before anything is saved.
    kd::db::Dataset &employees() const { return m_modulo->dataset(QStringLiteral("qrfunci")); }
    QString plainPassword() const
    {
        // Mode "D" undoes what mode "C" does. Passwords are compared after unscrambling, since the
        // scrambled text is not a fixed value to compare with.
        return kd::frame::Cript()(QStringLiteral("D"),
                                  employees().field(QStringLiteral("SENHA")).asString());
    }

    std::unique_ptr<Tfrmfuncionario> m_window;
};

// With the counter at 7, the first inclusion takes 000007 and is cancelled. The next one gets
// 000008, which shows that the cancelled code is not handed out again.
TEST_F(FuncionarioTest, NewEmployeeTakesTheNextCodeWithRolesOffAndCancellingLeavesAGap)
{
    // Any counter row already there is removed first, so that the insert leaves one row for this
    // table and the codes expected below are certain.
    sql(QStringLiteral("delete from c000000 where codigo = '000008'"));
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values ('000008', "
                       "'FUNCIONARIOS', 7)"));
    click(QStringLiteral("bincluir"));
    EXPECT_EQ(employees().field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000007"));
    click(QStringLiteral("bcancelar"));

    include(QStringLiteral("maria souza"));
    EXPECT_EQ(employees().field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000008"));
    click(QStringLiteral("bgravar"));
    ASSERT_FALSE(m_window->isEditing());
    QSqlQuery row = kd::db::exec(m_modulo->Conexao,
                                 QStringLiteral("select nome, f_caixa, f_vendedor, f_tecnico, "
                                                "funcao from c000008 where codigo = '000008'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(row.value(1).toInt(), 0);
    EXPECT_EQ(row.value(2).toInt(), 0);
    EXPECT_EQ(row.value(3).toInt(), 0);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("VENDEDOR"));
    // One row in all: the cancelled inclusion stored nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 1);
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Funcionario - MARIA SOUZA"), 1), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101")).toInt(), 0);
}

TEST_F(FuncionarioTest, EmptyNameIsRefused)
{
    click(QStringLiteral("bincluir"));
    // The box is raised and answered inside the click that follows, so the answer must be in the
    // script by then.
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    // Fatal on purpose: the lines below index the first call, which must exist.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Favor informar um nome válido para este funcionario!"));
    EXPECT_TRUE(m_window->isEditing());
}

TEST_F(FuncionarioTest, ACepShortOfItsEightDigitsIsRefusedOnSaving)
{
    // The name is filled in so that the empty-name refusal cannot come up instead; the four digits
    // of the CEP are then the one thing wrong.
    include(QStringLiteral("maria souza"));
    type(QStringLiteral("ecep"), QStringLiteral("5700"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 0);
}

// One inclusion is kept open through all the rows, so the field has to follow each change of job.
// The last step, from SUPERVISOR to BALCONISTA, checks that it is hidden again after having been
// shown.
TEST_F(FuncionarioTest, PasswordFieldShowsForCashiersAndManagersOnly)
{
    const struct
    {
        const char *job;
        bool visible;
        const char *caption;
    } rows[] = {{"VENDEDOR", false, nullptr},
                {"CAIXA", true, "Senha Caixa"},
                {"GERENTE", true, "Senha Gerente"},
                {"SUPERVISOR", true, "Senha Gerente"},
                {"BALCONISTA", false, nullptr}};
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.job);
        child<QComboBox>(QStringLiteral("efuncao"))->setCurrentText(QString::fromLatin1(row.job));
        // The window is never shown in this test, so isVisible() would be false for every row.
        // isVisibleTo() tells whether the field would appear if the window did.
        EXPECT_EQ(child(QStringLiteral("esenha"))->isVisibleTo(m_window.get()), row.visible);
        if (row.visible) {
            EXPECT_EQ(child<QLabel>(QStringLiteral("lsenha"))->text(),
                      QString::fromLatin1(row.caption));
        }
    }
}

TEST_F(FuncionarioTest, GeneratedCashierPasswordIsTheOneNoOtherEmployeeHas)
{
    // Every three-digit password but 417 belongs to someone, each scrambled its own way.
    const kd::frame::Cript cript;
    // One transaction around the 999 inserts spares a commit for each of them.
    m_modulo->Conexao.begin();
    for (int n = 0; n < 1000; ++n) {
        if (n == 417)
            continue;
        // Code and password run one apart: n = 0 gives code 000001 with password "000", and n =
        // 999 gives code 001000 with password "999". The codes stay unique and 417 is the only gap
        // in the passwords.
        kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("insert into c000008 (codigo, nome, senha) values (?, ?, ?)"),
            {QStringLiteral("%1").arg(n + 1, 6, 10, QLatin1Char('0')),
             QStringLiteral("CAIXA %1").arg(n),
             cript(QStringLiteral("C"), QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')))});
    }
    m_modulo->Conexao.commit();
    sql(QStringLiteral("delete from c000000 where codigo = '000008'"));
    // The rows above use codes up to 001000, so the counter starts at 2000 to keep the new
    // employee's code clear of them.
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values ('000008', "
                       "'FUNCIONARIOS', 2000)"));
    // SetUp opened the window over an empty table; this one starts with the 999 employees in
    // place.
    open();
    include(QStringLiteral("novo caixa"), QStringLiteral("CAIXA"));
    click(QStringLiteral("bgerar_senha"));
    // Checked twice: here in the record being edited, and after the save in the row itself, so
    // that a password generated well but stored wrongly would also be noticed.
    EXPECT_EQ(plainPassword(), QStringLiteral("417"));
    click(QStringLiteral("bgravar"));
    EXPECT_EQ(cript(QStringLiteral("D"),
                    value(QStringLiteral("select senha from c000008 where nome = 'NOVO CAIXA'"))
                        .toString()),
              QStringLiteral("417"));
}

// The same inclusion is used for the three jobs, so each new password must replace the one before
// it: going from CAIXA to GERENTE, three digits have to give way to six, not be added to.
TEST_F(FuncionarioTest, GeneratedPasswordHasThreeDigitsForCashiersAndSixOtherwise)
{
    const struct
    {
        const char *job;
        int digits;
    } rows[] = {{"CAIXA", 3}, {"GERENTE", 6}, {"SUPERVISOR", 6}};
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.job);
        child<QComboBox>(QStringLiteral("efuncao"))->setCurrentText(QString::fromLatin1(row.job));
        click(QStringLiteral("bgerar_senha"));
        const QString senha = plainPassword();
        // The length is needed beside the digit check, because all_of is also true for an empty
        // string.
        EXPECT_EQ(senha.size(), row.digits);
        EXPECT_TRUE(std::all_of(senha.begin(), senha.end(), [](QChar c) { return c.isDigit(); }));
    }
}

TEST_F(FuncionarioTest, PasswordIsShownInClearOnlyWhileItsFieldIsEntered)
{
    include(QStringLiteral("ana"), QStringLiteral("CAIXA"));
    // The enter and leave steps are called directly instead of moving the focus, as the window is
    // not shown in this test.
    m_window->entrarSenha();
    type(QStringLiteral("esenha"), QStringLiteral("852"));
    m_window->sairSenha();
    // Once the field is left, the record holds the scrambled text and the box shows that same
    // text. Entering again must bring back 852 in the box.
    const QString stored = employees().field(QStringLiteral("SENHA")).asString();
    EXPECT_NE(stored, QStringLiteral("852"));
    EXPECT_EQ(plainPassword(), QStringLiteral("852"));
    EXPECT_EQ(child(QStringLiteral("esenha"))->text(), stored);
    m_window->entrarSenha();
    EXPECT_EQ(child(QStringLiteral("esenha"))->text(), QStringLiteral("852"));
    // Saving while the field is open scrambles it first.
    click(QStringLiteral("bgravar"));
    // A single unscrambling has to give 852 back. This guards against the password being scrambled
    // a second time on its way to the table, after sairSenha() has already done it once.
    EXPECT_EQ(kd::frame::Cript()(QStringLiteral("D"),
                                 value(QStringLiteral("select senha from c000008")).toString()),
              QStringLiteral("852"));
}

TEST_F(FuncionarioTest, CpfIsCheckedAndStoredWithTheMask)
{
    // The last two of the eleven digits are check digits worked out from the first nine: 529982247
    // gives 25, so the same number ending in 00 is refused. The second row shows that a number
    // typed with its mask is not masked twice.
    const struct
    {
        const char *typed;
        const char *stored; // nullptr: refused
    } rows[] = {{"52998224725", "529.982.247-25"},
                {"529.982.247-25", "529.982.247-25"},
                {"52998224700", nullptr}};
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        // Drops the calls of the row before, so that the first call read below belongs to this
        // row.
        m_script.clear();
        type(QStringLiteral("ecpf"), QString::fromLatin1(row.typed));
        if (!row.stored)
            m_script.answer(Button::Ok);
        // An answer is queued only for the row that must be refused; sairCpf() stands for leaving
        // the field and returns false when the number is rejected.
        EXPECT_EQ(m_window->sairCpf(), row.stored != nullptr);
        if (row.stored) {
            EXPECT_EQ(employees().field(QStringLiteral("CPF")).asString(),
                      QString::fromLatin1(row.stored));
        } else {
            // value(0) gives an empty record when no box was raised, so a missing message fails
            // the comparison instead of reading past the end of the list.
            EXPECT_EQ(m_script.calls().value(0).text, QStringLiteral("CPF Inválido!"));
        }
    }
}

// "CPF Inválido!", then the clerk corrects the number and saves at once ("F2 | Gravar"
// takes no focus from the field): the number is checked and stored with its mask, and a
// number still wrong stops the save.
TEST_F(FuncionarioTest, ACpfCorrectedAfterItsInvalidMessageIsStoredWithItsMaskOnSaving)
{
    include(QStringLiteral("ana"));
    auto *cpf = child(QStringLiteral("ecpf"));
    cpf->setFocus();
    QTest::keyClicks(cpf, QStringLiteral("52998224700"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(m_window->sairCpf());
    EXPECT_EQ(m_script.calls().value(0).text, QStringLiteral("CPF Inválido!"));

    // Saved while still wrong: refused, and the clerk is back in the field.
    m_script.clear();
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    EXPECT_EQ(m_script.calls().value(0).text, QStringLiteral("CPF Inválido!"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 0);

    // Two backspaces take off the final 00 and leave 529982247; typing 25 makes 52998224725, which
    // is valid. This also relies on the refusal leaving the typed text in the box with the cursor
    // at its end.
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClicks(cpf, QStringLiteral("25"));
    click(QStringLiteral("bgravar"));
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select cpf from c000008")).toString(),
              QStringLiteral("529.982.247-25"));
}

// Amounts are written with a dot for thousands and a comma for decimals: 1234.56 in the table
// reads "R$ 1.234,56". The sign is dropped while editing, yet a typed one is accepted in small
// letters too, so "r$ 2.000,50" is stored as 2000.5.
TEST_F(FuncionarioTest, SalaryShowsAsCurrencyWhileBrowsingAndIsTypedWithOrWithoutTheSign)
{
    sql(QStringLiteral("insert into c000008 (codigo, nome, salario, situacao) values "
                       "('000001', 'ANA', 1234.56, 1)"));
    open();
    EXPECT_EQ(child(QStringLiteral("esalario"))->text(), QStringLiteral("R$ 1.234,56"));
    click(QStringLiteral("balterar"));
    EXPECT_FALSE(child(QStringLiteral("esalario"))->text().contains(QStringLiteral("R$")));
    type(QStringLiteral("esalario"), QStringLiteral("r$ 2.000,50"));
    click(QStringLiteral("bgravar"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select salario from c000008")).toDouble(), 2000.5);
    // Saving returns the window to browsing, and the sign comes back with the new amount.
    EXPECT_EQ(child(QStringLiteral("esalario"))->text(), QStringLiteral("R$ 2.000,50"));
}

// The row starts with a real salary so that a bad text silently passed over would show: the window
// would leave editing with 1234.56 still in place, and the clerk would take the change as saved.
TEST_F(FuncionarioTest, ASalaryThatIsNoAmountStopsTheSaveInsteadOfKeepingTheOldOne)
{
    sql(QStringLiteral("insert into c000008 (codigo, nome, salario, situacao) values "
                       "('000001', 'ANA', 1234.56, 1)"));
    open();
    click(QStringLiteral("balterar"));
    type(QStringLiteral("esalario"), QStringLiteral("abc"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("O valor digitado em \"SALARIO\" não é válido: \"abc\"!"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select salario from c000008")).toDouble(), 1234.56);
}

// The first employee of a new shop: the table is empty when the window opens, and F2 is
// pressed with the salary field still holding the focus.
TEST_F(FuncionarioTest, ASalaryThatIsNoAmountStopsTheFirstEmployeesSaveByKeys)
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // The focus and the F2 key below need an active window, so nothing is typed until the platform
    // reports it as such.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    include(QStringLiteral("joao pereira"));
    QLineEdit *salario = child(QStringLiteral("esalario"));
    salario->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(salario, QStringLiteral("abc"));
    m_script.answer(Button::Ok);
    // The key goes to the field itself, so the text "abc" has not been through any change of focus
    // when the save begins.
    QTest::keyClick(salario, Qt::Key_F2);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("O valor digitado em \"SALARIO\" não é válido: \"abc\"!"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_TRUE(salario->hasFocus());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 0);

    // The refusal kept "abc" in the field. Ctrl+A selects it, so the next keys replace it instead
    // of being added to it, and "1.518,00" is stored as 1518.
    QTest::keyClick(salario, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(salario, QStringLiteral("1.518,00"));
    QTest::keyClick(salario, Qt::Key_F2);
    ASSERT_FALSE(m_window->isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select salario from c000008")).toDouble(), 1518.0);
}

// ANA has situacao 1 and BIA has 2. The window opens on ANA with the date hidden, and bproximo
// moves to BIA, so the visibility has to be worked out again for each record and not just on
// opening.
TEST_F(FuncionarioTest, DismissalDateShowsWhileBrowsingOnlyForDismissedEmployees)
{
    sql(QStringLiteral("insert into c000008 (codigo, nome, situacao) values ('000001', 'ANA', "
                       "1)"));
    sql(QStringLiteral("insert into c000008 (codigo, nome, situacao) values ('000002', 'BIA', "
                       "2)"));
    open();
    QLineEdit *dismissal = child(QStringLiteral("edata_demissao"));
    EXPECT_FALSE(dismissal->isVisibleTo(m_window.get()));
    click(QStringLiteral("bproximo"));
    EXPECT_TRUE(dismissal->isVisibleTo(m_window.get()));
    EXPECT_EQ(child<QLabel>(QStringLiteral("ldata_demissao"))->text(),
              QStringLiteral("Dt Demissão:"));
}

TEST_F(FuncionarioTest, InvalidDateKeepsTheFocusAndSavesNothing)
{
    include(QStringLiteral("ana"));
    type(QStringLiteral("enascimento"), QStringLiteral("31/02/1990"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    // Saved without leaving the box: the save names the box it refuses.
    EXPECT_EQ(m_script.calls().value(0).text,
              QStringLiteral("A data digitada em \"Nascimento:\" não é uma data válida: "
                             "\"31/02/1990\"!"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 0);

    // The refused inclusion is still open, so mending the date and saving again is enough. The day
    // comes first: 05/03/1990 is 5 March, not 3 May.
    type(QStringLiteral("enascimento"), QStringLiteral("05/03/1990"));
    click(QStringLiteral("bgravar"));
    EXPECT_EQ(value(QStringLiteral("select nascimento from c000008")).toDate(), QDate(1990, 3, 5));
}

TEST_F(FuncionarioTest, ABirthDateTypedWithoutSeparatorsIsSavedAsThatDay)
{
    include(QStringLiteral("ana"));
    // Read as day, month and year without separators: 07, 09, 1981. As both 07 and 09 could be a
    // month, a swapped order would be stored as 9 July and fail the check below.
    type(QStringLiteral("enascimento"), QStringLiteral("07091981"));
    click(QStringLiteral("bgravar"));
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select nascimento from c000008")).toDate(), QDate(1981, 9, 7));
}

// Each date of a new employee typed by keys and left by Tab, then saved by F2: a date without
// separators is shown with them, saved as that day and shown so once saved; an impossible day
// and a five-digit year are refused as the box is left ("Data Inválida", the focus kept, the
// text kept to mend) and again by the save, with nothing stored.
TEST_F(FuncionarioTest, EveryDateTypedByKeysIsSavedAsItReadsOrRefusedWithNothingStored)
{
    // Box is the widget's name, column the field it is stored in, and caption the text by which
    // the box is named in messages. The captions have accents, so they are read as UTF-8.
    const struct
    {
        const char *box;
        const char *column;
        const char *caption;
    } dates[] = {
        {"enascimento", "nascimento", "Nascimento:"},
        {"edata_admissao", "data_admissao", "Dt Admissão:"},
        {"edata_demissao", "data_demissao", "Dt Demissão:"},
    };
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (const auto &date : dates) {
        SCOPED_TRACE(date.box);
        for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
            SCOPED_TRACE(c.typed);
            // Each pass starts from an empty table, because the select below has no where clause
            // and must find the row of this pass alone.
            sql(QStringLiteral("delete from c000008"));
            include(QStringLiteral("ana"));
            auto *box = child<kd::ui::DateBox>(QString::fromLatin1(date.box));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->caption(), QString::fromUtf8(date.caption));
            // A fatal failure inside the helper would return only from the helper; this wrapper
            // ends the test as well, before a half-finished window is used for the next date.
            ASSERT_NO_FATAL_FAILURE(
                typeLeaveAndSave(*m_window, box, c, QStringLiteral("c000008")));
            // Only a date that can be read has a stored value to compare.
            if (c.read.isValid())
                EXPECT_EQ(value(QStringLiteral("select %1 from c000008")
                                    .arg(QString::fromLatin1(date.column)))
                              .toDate(),
                          c.read);
        }
    }
    // Shown as saved once the register is opened again.
    open();
    // As every pass clears the table first, the row left is that of the last one: edata_demissao
    // with the last entry of kTypedDates. Changing the order of either list changes the text
    // expected here.
    EXPECT_EQ(child(QStringLiteral("edata_demissao"))->text(), QStringLiteral("15/03/2027"));
}

// A new employee's admission box shows today's date once entered; a click puts the focus there
// and the date then typed takes today's place instead of following it.
TEST_F(FuncionarioTest, AnAdmissionDateTypedAfterAClickReplacesTodaysDate)
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    include(QStringLiteral("ana"));
    auto *box = child<kd::ui::DateBox>(QStringLiteral("edata_admissao"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Lets whatever the click has queued run before the first key, as it would between a real
    // click and the typing.
    QCoreApplication::processEvents();
    // Eight digits without separators, read as 01/02/2027. If today's date were still in the box
    // and not replaced, the text after Tab would differ.
    QTest::keyClicks(box, QStringLiteral("01022027"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(m_script.calls().isEmpty()) << qPrintable(m_script.calls().value(0).text);
    EXPECT_EQ(box->text(), QStringLiteral("01/02/2027"));
    // Tab has moved the focus on, so F2 is sent to whichever widget holds it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_FALSE(m_window->isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("select data_admissao from c000008")).toDate(),
              QDate(2027, 2, 1));
}

// Each row books one document on employee 000001 in a different table, and each of them must stop
// the deletion with its own message.
TEST_F(FuncionarioTest, EmployeeNamedBySalesPurchasesOrServiceOrdersIsNotDeleted)
{
    const struct
    {
        const char *name;
        const char *sql;
        const char *message;
    } rows[] = {
        {"sale",
         "insert into c000048 (codigo, codvendedor, hora) values ('0000000001', '000001', "
         "current_timestamp)",
         "Este funcionário possui movimento de vendas em seu nome! Impossível excluir!"},
        {"purchase",
         "insert into c000032 (codigo, movimento, codvendedor) values ('0000000001', 1, "
         "'000001')",
         "Este funcionário possui movimento de compras em seu nome! Impossível excluir!"},
        {"service order",
         "insert into c000051 (codigo, detectado_codtecnico) values ('000001', '000001')",
         "Este funcionário possui ordens de serviço em seu nome! Impossível excluir!"},
    };
    addEmployee(QStringLiteral("000001"), QStringLiteral("ANA"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sql(QString::fromLatin1(row.sql));
        // Reopened for every row, so that each attempt starts from a freshly loaded window and not
        // from the state left by the refusal before.
        open();
        m_script.clear();
        m_script.answer(Button::Ok);
        click(QStringLiteral("bexcluir"));
        EXPECT_EQ(m_script.calls().value(0).text, QString::fromUtf8(row.message));
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 1);
        // All three tables are emptied after each attempt, so the next refusal can come only from
        // its own kind of document. It also leaves the employee free for the deletion at the end.
        for (const char *table : {"c000048", "c000032", "c000051"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }
    EXPECT_EQ(m_services->authorisations.value(0), QStringLiteral("Excluir funci/4"));
    // A refused deletion must leave no entry in the user log; the one that succeeds below leaves
    // exactly one.
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Funcionario - ANA"), 3), 0);

    open();
    click(QStringLiteral("bexcluir"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000008")).toInt(), 0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Funcionario - ANA"), 3), 1);
}

TEST_F(FuncionarioTest, CardFailureIsReportedAndTheEmployeeStaysSaved)
{
    // No pump-automation database on this workstation.
    include(QStringLiteral("jose frentista"));
    type(QStringLiteral("etag"), QStringLiteral("a1b2"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro"));
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(
        QStringLiteral("O funcionário foi gravado, mas o cartão do frentista não foi gravado")));
    EXPECT_FALSE(m_window->isEditing());
    // A second connection sees only what has been committed, so finding the tag through it proves
    // that the employee was really saved although the card failed.
    auto other = std::make_unique<kd::db::Connection>(QStringLiteral("other"),
                                                      m_modulo->Conexao.params());
    other->open();
    EXPECT_EQ(kd::db::scalar(*other, QStringLiteral("select tag from c000008")).toString(),
              QStringLiteral("A1B2"));
}

// Goes through three saves that carry the same tag and expects one card: a new employee, a change
// to another field of that employee, and a second employee with the same tag.
TEST_F(FuncionarioTest, FuelCardIsWrittenOnceAfterTheSave)
{
    QString reason;
    std::unique_ptr<kd::testing::MariaDbTestServer> server = kd::testing::MariaDbTestServer::start(
        &reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    const kd::db::ConnectionParams posto = server->createDatabase();
    // The card table lives in a database of its own, reached through this second connection of the
    // module. With it open, the save has somewhere to write the card.
    m_modulo->Conexao_Posto.open(posto);
    kd::db::exec(m_modulo->Conexao_Posto,
                 QStringLiteral("create table cartoes (id int auto_increment primary key, "
                                "Nome varchar(80), tag varchar(255), ex int) engine=InnoDB"));
    // The cards are read through a separate connection, so a row that was written but not
    // committed would not be counted.
    kd::db::Connection reader(QStringLiteral("reader"), posto);
    reader.open();

    include(QStringLiteral("jose frentista"));
    type(QStringLiteral("etag"), QStringLiteral("a1b2"));
    click(QStringLiteral("bgravar"));
    // The text after << is evaluated only when the assertion fails, so calls()[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(m_script.calls().isEmpty()) << m_script.calls()[0].text.toStdString();
    // The tag is left as it is and only an observation changes, so this save must not write the
    // card again.
    click(QStringLiteral("balterar"));
    type(QStringLiteral("eobs1"), QStringLiteral("turno da noite"));
    click(QStringLiteral("bgravar"));
    // The first tag was typed as a1b2 and stored in capitals, so this one is the same card under
    // another name.
    include(QStringLiteral("outro frentista"));
    type(QStringLiteral("etag"), QStringLiteral("A1B2"));
    click(QStringLiteral("bgravar"));
    EXPECT_TRUE(m_script.calls().isEmpty());

    QSqlQuery cards = kd::db::exec(reader, QStringLiteral("select Nome, tag, ex from cartoes"));
    ASSERT_TRUE(cards.next());
    EXPECT_EQ(cards.value(0).toString(), QStringLiteral("JOSE FRENTISTA"));
    EXPECT_EQ(cards.value(1).toString(), QStringLiteral("A1B2"));
    EXPECT_EQ(cards.value(2).toInt(), 0);
    // No second row: neither the change nor the second employee added a card, and the one above
    // still bears the first employee's name.
    EXPECT_FALSE(cards.next());
}

// A picture of the register for the documentation, on request.
TEST_F(FuncionarioTest, PictureOfTheRegister)
{
    // The test is skipped unless this variable names a folder, so an ordinary run writes no files.
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    sql(QStringLiteral("insert into c000008 (codigo, nome, endereco, numero, bairro, cidade, "
                       "uf, cep, telefone, email, cpf, funcao, situacao, salario, comissao, "
                       "data_admissao, f_vendedor, f_caixa, login_pdv, tag) values ('000001', "
                       "'MARIA DA SILVA SOUZA', 'RUA DO COMERCIO', '00120', 'CENTRO', 'MACEIO', "
                       "'AL', '57020-000', '(82)3333-4444', 'maria@loja.com.br', "
                       "'529.982.247-25', 'CAIXA', 1, 1850.00, 2.5, '2021-03-01', 1, 1, "
                       "'MARIA', 'A1B2')"));
    open();
    m_window->show();
    // Gives the window time to lay itself out and paint before it is grabbed.
    QTest::qWait(50);
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(m_window->grab().save(QString::fromLocal8Bit(folder)
                                      + QStringLiteral("/funcionario_navegacao.png")));
    // The second picture shows the same record in editing, where the fields and buttons look
    // different from browsing.
    click(QStringLiteral("balterar"));
    QTest::qWait(50);
    EXPECT_TRUE(m_window->grab().save(QString::fromLocal8Bit(folder)
                                      + QStringLiteral("/funcionario_edicao.png")));
    // Leaves the edit, so that the window is not destroyed in the middle of one.
    click(QStringLiteral("bcancelar"));
}

} // namespace
