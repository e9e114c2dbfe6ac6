/*
 * Drives the customer register through its widgets and checks what reaches the screen, the message
 * boxes and the database. The fixture opens a window on the shared data module, and a test queues
 * the answers to coming messages, clicks, types, and then reads the tables with SQL. Answers and
 * modal handlers have to be in place before the click that needs them, because that click does not
 * return until its dialog is closed. Rows inserted by SQL behind the window show only after a
 * refresh or a reopening. Saves, cancels, deletions, outer transactions, rights, look-ups and
 * screen layout are covered.
 */
#include "clientefixture.h"

#include "support/windowdriver.h"

#include "frame/permissions.h"
#include "frame/registerservices.h"
#include "frame/tfrmsenha.h"

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "registers/partners/cliente.h"
#include "registers/partners/cliente_inicio.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::partners::Tfrmcliente;
using kd::partners::Tfrmcliente_inicio;
using kd::ui::ModalRunner;

// A number whose two check digits are right: the weighted sum of the first nine digits is 295,
// remainder 9 by 11, so the first is 11 - 9 = 2; the second sum is 347, remainder 6, so it is 5.
// Changing one digit here would turn the inclusions into refusals.
const QString kCpfDigits = QStringLiteral("52998224725");
// The same number in the form the register stores. The two constants have to be changed together,
// since tests type the first and expect the second.
const QString kCpf = QStringLiteral("529.982.247-25");

// Keeps one register window and one driver for the test in progress. The window works on the
// fixture's data module and services, and messages it raises are answered and recorded by
// m_script.
class ClienteTest : public kd::testing::ClienteFixture
{
protected:
    // Opens the register before the test body runs, so settings or rows a test writes afterwards
    // reach a window that is already started.
    void SetUp() override
    {
        ClienteFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so the failure has to be
        // looked at here; otherwise open() would use a data module that may not have been built.
        if (HasFatalFailure())
            return;
        open();
    }

    // Takes things down in the reverse order of their building: the driver refers to the window,
    // and the window refers to the data module and services that belong to the fixture.
    void TearDown() override
    {
        m_driver.reset();
        m_window.reset();
        ClienteFixture::TearDown();
    }

    // Replaces the window with a fresh one. Tests call it again after inserting rows by SQL, or
    // inside a transaction of their own, so that the window loads from that state.
    void open()
    {
        // Both are released before the new window is built. Without this, make_unique would
        // construct the second register while the first was still alive on the same datasets.
        m_driver.reset();
        m_window.reset();
        m_window = std::make_unique<Tfrmcliente>(*m_modulo, *m_services);
        m_window->start();
        m_driver = std::make_unique<kd::testing::WindowDriver>(*m_window, &m_script);
    }

    // Finds a control by its object name. The default type lets child(name) be called for a plain
    // QWidget, as the layout test does when it needs just position and size.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return m_driver->template child<T>(name);
    }

    // Writes the setting that decides whether an inclusion starts with the document step. A null
    // QVariant stores NULL, which counts as "ask". The window reads the setting when the inclusion
    // starts, so an open window obeys a change made here.
    void setAskForCpf(const QVariant &value)
    {
        sql(QStringLiteral("update c000001 set cliente_pede_cpf = ?"), {value});
    }

    // Hands the text to the driver. Tests that depend on real focus and key events use QTest on an
    // activated window instead.
    void type(const QString &name, const QString &text) { m_driver->type(name, text); }

    // A picture file in the program folder.
    QString pictureFile()
    {
        // The picture lies in the test's own folder, and its small size keeps the stored image
        // short.
        const QString picture = QDir(m_folder.path()).filePath(QStringLiteral("foto.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function
        // returning void.
        EXPECT_TRUE(image.save(picture));
        return picture;
    }

    // A buyer typed into a new row of the authorised-buyers grid.
    void addBuyer(const QString &name, const QString &relationship)
    {
        // The page is brought up first, then the row is added through the grid's model, the way an
        // edit in the grid would arrive. Column 0 is the name and column 1 the relationship;
        // column 2, the telephone, is left unset.
        m_window->mostrarPagina(2);
        QAbstractItemModel *buyers = child<QTableView>(QStringLiteral("gautorizados"))->model();
        const int row = buyers->rowCount();
        // On failure this ends addBuyer alone and the calling test goes on, so callers find out
        // from their own later checks of the grid or table.
        ASSERT_TRUE(buyers->insertRow(row));
        buyers->setData(buyers->index(row, 0), name);
        buyers->setData(buyers->index(row, 1), relationship);
    }

    // Counts a table's rows for one code. Table and column names go into the SQL text, because a
    // placeholder can bind values but not identifiers; pass literals for them, and the code
    // through the bound parameter.
    int rows(const QString &table, const QString &column, const QString &code)
    {
        return value(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column),
                     {code})
            .toInt();
    }

    // "F2 | Incluir" with the first step answered by typing `cpf` and pressing Enter.
    void includeWithCpf(const QString &cpf, int kind = 0)
    {
        // The handler is armed before the click, since the click blocks in the modal step until
        // the handler's Enter closes it. Arming it afterwards would leave the test waiting on an
        // open dialog.
        ModalRunner runner;
        runner.whenShown<Tfrmcliente_inicio>([cpf, kind](Tfrmcliente_inicio &step) {
            // The kind is chosen before the number is typed: 0 is a person with a CPF, 1 a company
            // with a CNPJ.
            step.findChild<QComboBox *>(QStringLiteral("combo_pessoa"))->setCurrentIndex(kind);
            auto *field = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
            QTest::keyClicks(field, cpf);
            QTest::keyClick(field, Qt::Key_Return);
        });
        child<QPushButton>(QStringLiteral("bincluir"))->click();
        // Without this check, a step that was not shown would pass unnoticed and the test would go
        // on as if the document had been given.
        EXPECT_TRUE(runner.called());
    }

    // The register on screen and active, as a clerk has it, including "ANA" of AL.
    void includeAnaInAnActiveWindow(kd::ui::FormRegistry *forms = nullptr)
    {
        // The driver goes first because the assignment below destroys the window it refers to. An
        // optional form registry can be given for tests in which a field opens a look-up.
        m_driver.reset();
        m_window = std::make_unique<Tfrmcliente>(*m_modulo, *m_services, forms);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // Focus changes, and the checks made on leaving a field, need an active window. Activation
        // comes from the window system in its own time, so it is waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_driver = std::make_unique<kd::testing::WindowDriver>(*m_window, &m_script);
        // The document step is not answered here, so callers turn it off with setAskForCpf(0)
        // first. They also wrap the call in ASSERT_NO_FATAL_FAILURE, since the assertions here
        // return from this helper alone.
        child<QPushButton>(QStringLiteral("bincluir"))->click();
        ASSERT_TRUE(m_window->isEditing());
        type(QStringLiteral("enome"), QStringLiteral("ana"));
        // The name and the state are the two values a save insists on, so a caller can save
        // straight away or first work on the field it is about.
        child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    }

    // Declared before the driver, so the driver would be destroyed first even where TearDown had
    // not released them.
    std::unique_ptr<Tfrmcliente> m_window;
    std::unique_ptr<kd::testing::WindowDriver> m_driver;
};

// Follows one new person from the document step to the save and checks the traces it leaves: the
// customer row, the phone book, the audit table and the user log.
TEST_F(ClienteTest, NewPersonIsStoredWithMaskedCpfPhoneBookAuditAndUserLog)
{
    setAskForCpf(1);
    // The counter is read before the inclusion, because the code is taken when the inclusion
    // starts and not when it is saved.
    const int before = counter(QStringLiteral("000007"));
    includeWithCpf(kCpfDigits);
    ASSERT_TRUE(m_window->isEditing());
    // Eleven bare digits come out of the first step already masked.
    EXPECT_EQ(m_window->cpfInicio(), kCpf);
    type(QStringLiteral("enome"), QStringLiteral("jose da silva"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    type(QStringLiteral("etelefone1"), QStringLiteral("8233334444"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());

    // The code is read from the dataset after the save, which leaves the new customer as the
    // current row; the queries below look for this code.
    const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(counter(QStringLiteral("000007")), before + 1);
    QSqlQuery row = kd::db::exec(m_modulo->Conexao,
                                 QStringLiteral("select nome, cpf, tipo, situacao, codusuario, "
                                                "nascimento, dt_nasc from c000007 where "
                                                "codigo = ?"),
                                 {code});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(row.value(1).toString(), kCpf);
    EXPECT_EQ(row.value(2).toInt(), 1);
    EXPECT_EQ(row.value(3).toInt(), 1);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("admin"));
    // A birth date left unfilled is stored in two ways: the text column keeps the mask with
    // blanks, two, two and four of them, while the true date column stays null.
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(row.value(6).isNull());

    // Name, type and number are matched together, so a count of 1 shows both that the contact was
    // written and that it was not written twice.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034 where nome = ? and tipo = "
                                   "'CLIENTE' and tipoi = 1"),
                    {QStringLiteral("JOSE DA SILVA")})
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101 where codregistro = ? and "
                                   "funcao = 'INCLUIU' and tabela = 'CLIENTE'"),
                    {code})
                  .toInt(),
              1);
    // Inclusions enter the user log at level 1; the deletion test below expects level 3.
    EXPECT_EQ(value(QStringLiteral("select count(*) from UCLog where msg = ? and nivel = 1"),
                    {QStringLiteral("Incluiu Cliente - JOSE DA SILVA")})
                  .toInt(),
              1);
    // The entry is written once the row is posted.
    EXPECT_EQ(m_services->rowPresentAtUserLog, QList<bool>{true});
    // The ten digits 8233334444 are split as 82, 3333 and 4444, and the punctuated form is what
    // the table holds.
    EXPECT_EQ(
        value(QStringLiteral("select telefone1 from c000007 where codigo = ?"), {code}).toString(),
        QStringLiteral("(82)3333-4444"));
}

// The birth date typed by keys as a clerk types it, without separators: an impossible one is
// refused where it was typed and kept to be mended; a real one is saved as the day it reads,
// whether the box was left before the save or the save key was pressed in it.
TEST_F(ClienteTest, ABirthDateTypedWithoutSeparatorsIsSavedAsTheDayItReads)
{
    // The two ways a typed date can reach the save: through the box losing the focus, or with the
    // caret still in it.
    struct Case
    {
        const char *name;
        bool leftBeforeSaving;
    };
    const Case cases[] = {{"left, then saved", true}, {"saved from the box", false}};
    setAskForCpf(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs save a customer called ANA, so the table is emptied for the query by name to
        // find the row of this run. The recorded messages are cleared for the same reason: the
        // checks below count them from zero.
        sql(QStringLiteral("delete from c000007"));
        m_script.clear();
        ASSERT_NO_FATAL_FAILURE(includeAnaInAnActiveWindow());
        auto *birth = child<QLineEdit>(QStringLiteral("enascimento"));
        auto *nome = child<QLineEdit>(QStringLiteral("enome"));
        // Selecting the whole text makes the new keys replace the old ones. Without it the second
        // date would be typed onto the refused 31021990 that the box still holds.
        const auto typeIn = [&](const char *text) {
            birth->setFocus(Qt::OtherFocusReason);
            birth->selectAll();
            QTest::keyClicks(birth, QString::fromLatin1(text));
        };
        // Reads as 31 February 1990, eight digits of the right shape but a day that does not
        // exist.
        typeIn("31021990");
        // Queued before the click, because the message comes up while the box is losing the focus.
        m_script.answer(Button::Ok);
        // Left by a click on the name: the next field by Tab opens its own look-up.
        QTest::mouseClick(nome, Qt::LeftButton);
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Data Inválida"));
        // The refusal gives the focus back and leaves the digits unmasked, so the clerk can mend
        // them in place.
        EXPECT_TRUE(birth->hasFocus());
        EXPECT_EQ(birth->text(), QStringLiteral("31021990"));

        // Day first: 07 is the day and 09 the month. Both are 12 or less, so a month-first reading
        // would also be a valid date, 9 July, and the check against 7 September tells the two
        // apart.
        typeIn("07091981");
        if (c.leftBeforeSaving) {
            QTest::mouseClick(nome, Qt::LeftButton);
            EXPECT_EQ(birth->text(), QStringLiteral("07/09/1981"));
            child<QPushButton>(QStringLiteral("bgravar"))->click();
        } else {
            // The key is pressed with the focus still in the box, so the save itself has to take
            // up the text that no focus change has handed over. F2 also starts an inclusion, but
            // here the window is editing and it saves.
            QTest::keyClick(birth, Qt::Key_F2);
        }
        // Still the single message about the impossible date: the second date raised none, on
        // either way out.
        EXPECT_EQ(m_script.calls().size(), 1);
        ASSERT_FALSE(m_window->isEditing());
        QSqlQuery row = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("select nascimento, dt_nasc from c000007 where nome = 'ANA'"));
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toString(), QStringLiteral("07/09/1981"));
        // The date column is checked apart from the text, since the text alone could look right
        // over a wrong day.
        EXPECT_EQ(row.value(1).toDate(), QDate(1981, 9, 7));
        EXPECT_EQ(birth->text(), QStringLiteral("07/09/1981"));
    }
}

// Checks that changing a customer writes an audit row of its own kind and, unlike an inclusion,
// adds no contact to the phone book.
TEST_F(ClienteTest, ChangeWritesAlterouAndNoPhoneBookRow)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"), kCpf);
    // The customer was inserted behind the window's back, so the register is started again and the
    // dataset refreshed before there is a row to change.
    m_window->start();
    m_modulo->qrcliente->refresh();
    child<QPushButton>(QStringLiteral("balterar"))->click();
    ASSERT_TRUE(m_window->isEditing());
    // Typed in small letters and expected in capitals, which shows that the stored value came
    // through the field's own handling.
    type(QStringLiteral("ebairro"), QStringLiteral("centro"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    EXPECT_EQ(
        value(QStringLiteral("select bairro from c000007 where codigo = '000001'")).toString(),
        QStringLiteral("CENTRO"));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000101 where funcao = 'ALTEROU'")).toInt(), 1);
    // Zero in the whole table, so a contact written under another name or type would also be
    // caught.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034")).toInt(), 0);
}

// Covers the answer "Yes" to the duplicate-document question: the inclusion is dropped and the
// register goes to the customer who has the number.
TEST_F(ClienteTest, SameCpfAsksAndYesMovesToTheCustomerWithoutTakingACode)
{
    setAskForCpf(1);
    addCustomer(QStringLiteral("000001"), QStringLiteral("ANA"));
    addCustomer(QStringLiteral("000002"), QStringLiteral("MARIA"), kCpf);
    m_modulo->qrcliente->refresh();
    // Starts on ANA, the row without the number, so that ending on 000002 can only come from a
    // move made by the register.
    m_modulo->qrcliente->first();
    const int before = counter(QStringLiteral("000007"));

    // Answers the duplicate question, which comes up while the first step is still on screen.
    m_script.answer(Button::Yes);
    includeWithCpf(kCpfDigits);

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Existe um cliente cadastrado com este CPF/CNPJ! Deseja cancelar "
                             "esta ficha de cadastro e ir até a ficha deste cliente?"));
    // "No" is the default, so a plain Enter on this question does not abandon the new record.
    EXPECT_EQ(m_script.calls()[0].defaultButton, Button::No);
    EXPECT_FALSE(m_window->isEditing());
    EXPECT_EQ(m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000002"));
    // The duplicate is found before a code is taken, so the numbering shows no gap.
    EXPECT_EQ(counter(QStringLiteral("000007")), before);
}

// Covers the answer "No": the number is wiped but the step stays, and an empty field then lets the
// inclusion go on without a document.
TEST_F(ClienteTest, SameCpfAnsweredNoThenEmptyIncludesWithoutDocument)
{
    setAskForCpf(1);
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"), kCpf);
    m_modulo->qrcliente->refresh();
    m_script.answer(Button::No);
    ModalRunner runner;
    // The handler plays two rounds inside the same step. The first Enter raises the question and
    // comes back to an emptied field; the second, on that empty field, closes the step. Without
    // the second one the click on the include button would not return.
    runner.whenShown<Tfrmcliente_inicio>([](Tfrmcliente_inicio &step) {
        auto *field = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
        QTest::keyClicks(field, kCpfDigits);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(step.isVisible());
        QTest::keyClick(field, Qt::Key_Return);
    });
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(runner.called());
    ASSERT_TRUE(m_window->isEditing());
    EXPECT_TRUE(m_modulo->qrcliente->field(QStringLiteral("CPF")).asString().isEmpty());
}

// Both numbers have their check digits replaced by 00, where 25 and 81 would be right, so length
// and digits pass and the check-digit test alone can refuse them.
TEST_F(ClienteTest, InvalidDocumentsKeepTheFirstStepOpen)
{
    const struct
    {
        int kind;
        const char *typed;
        const char *message;
    } cases[] = {{0, "52998224700", "CPF Inválido!"}, {1, "11222333000100", "CNPJ Inválido!"}};
    setAskForCpf(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Calls and answers left from the previous case are dropped, so the count of one message
        // below belongs to this case.
        m_script.clear();
        m_script.answer(Button::Ok);
        ModalRunner runner;
        // Taking c by reference is sound because the handler runs during the click below, within
        // the same turn of the loop.
        runner.whenShown<Tfrmcliente_inicio>([&c](Tfrmcliente_inicio &step) {
            step.findChild<QComboBox *>(QStringLiteral("combo_pessoa"))->setCurrentIndex(c.kind);
            auto *field = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            step.confirmar();
            EXPECT_TRUE(step.isVisible());
            // The refused number stays in the field as typed, in contrast to a duplicate, which
            // empties it.
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
            // The step stays open after the refusal, so it has to be rejected here; otherwise its
            // modal loop, and the click that started it, would not end.
            step.reject();
        });
        child<QPushButton>(QStringLiteral("bincluir"))->click();
        ASSERT_TRUE(runner.called());
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(c.message));
        // Leaving the step by rejection starts no inclusion, so the next case can press the button
        // again.
        EXPECT_FALSE(m_window->isEditing());
    }
}

// A number typed with its punctuation is accepted as it stands, and the choice of a company
// carries over from the first step to the captions and fields of the register.
TEST_F(ClienteTest, ValidCnpjWithPunctuationPassesUnchangedAndSetsTheCompanyLayout)
{
    setAskForCpf(1);
    includeWithCpf(QStringLiteral("11.222.333/0001-81"), 1);
    ASSERT_TRUE(m_window->isEditing());
    EXPECT_EQ(m_window->cpfInicio(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("etipo"))->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>(QStringLiteral("lcpf"))->text(), QStringLiteral("CNPJ:"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("lapelido"))->text(), QStringLiteral("Fantasia:"));
    // isEnabledTo looks at the field and its parents up to the window and leaves out the window's
    // own state, so the answer concerns the company layout alone.
    EXPECT_FALSE(child<QLineEdit>(QStringLiteral("efiliacao"))->isEnabledTo(m_window.get()));
}

// Tries the three states of the setting: NULL and 1 show the document step, 0 goes straight to the
// record.
TEST_F(ClienteTest, AskForCpfSettingDecidesTheFirstStep)
{
    const struct
    {
        const char *name;
        QVariant setting;
        bool asks;
    } cases[] = {{"empty", QVariant(), true}, {"0", 0, false}, {"1", 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setAskForCpf(c.setting);
        // Read again in each case, so a code taken or given back by an earlier case does not
        // disturb the comparison.
        const int before = counter(QStringLiteral("000007"));
        ModalRunner runner;
        runner.whenShown<Tfrmcliente_inicio>([](Tfrmcliente_inicio &step) { step.reject(); }, 400);
        child<QPushButton>(QStringLiteral("bincluir"))->click();
        // With the setting at 0 the step does not appear and the handler is still waiting, so the
        // runner is stopped before it is asked whether it was called.
        runner.stop();
        EXPECT_EQ(runner.called(), c.asks);
        // A cancelled first step takes no code; going straight in starts a person row.
        EXPECT_EQ(m_window->isEditing(), !c.asks);
        if (!c.asks) {
            // Going straight in takes one code at once, though nothing has been saved yet.
            EXPECT_EQ(counter(QStringLiteral("000007")), before + 1);
            EXPECT_TRUE(m_modulo->qrcliente->field(QStringLiteral("CPF")).asString().isEmpty());
            EXPECT_EQ(child<QComboBox>(QStringLiteral("etipo"))->currentIndex(), 0);
            EXPECT_EQ(child<QLabel>(QStringLiteral("lcpf"))->text(), QStringLiteral("CPF"));
            // Ends the editing, so that the next case finds the window ready for another
            // inclusion.
            child<QPushButton>(QStringLiteral("bcancelar"))->click();
        } else {
            EXPECT_EQ(counter(QStringLiteral("000007")), before);
        }
    }
}

// An inclusion holds its pictures and buyers in memory until the save. Cancelling it therefore has
// to clear the lists on screen, leave the tables untouched and return the code that was taken.
TEST_F(ClienteTest, CancelledInclusionLeavesNoPicturesOrBuyersAndGivesTheCodeBack)
{
    setAskForCpf(0);
    const QString picture = pictureFile();

    child<QPushButton>(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(m_window->isEditing());
    // Kept from before the cancel: the tables are searched for it afterwards, and the next
    // inclusion has to receive the same one.
    const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    // Puts a function in the place of the file dialog, so the button's own path runs without a
    // window that would wait for a choice.
    m_window->setPictureChooser([picture] { return picture; });
    child<QPushButton>(QStringLiteral("barquivo"))->click();
    EXPECT_EQ(child<QListWidget>(QStringLiteral("lista_fotos"))->count(), 1);

    addBuyer(QStringLiteral("pedro"), QStringLiteral("COLEGA TRABALHO"));
    // The buyer shows as it will be stored, and nothing is written before the save.
    QAbstractItemModel *buyers = child<QTableView>(QStringLiteral("gautorizados"))->model();
    // The relationship is cut to ten characters as soon as it is entered: "COLEGA" is six, the
    // blank makes seven and "TRA" makes ten.
    EXPECT_EQ(buyers->index(0, 1).data().toString(), QStringLiteral("COLEGA TRA"));
    EXPECT_EQ(buyers->index(0, 0).data().toString(), QStringLiteral("PEDRO"));
    // The customer is still being edited, so neither the buyer nor the picture may have reached
    // its table yet.
    EXPECT_EQ(rows(QStringLiteral("c000070"), QStringLiteral("codcliente"), code), 0);
    EXPECT_EQ(rows(QStringLiteral("c000140"), QStringLiteral("codref"), code), 0);

    child<QPushButton>(QStringLiteral("bcancelar"))->click();
    EXPECT_FALSE(m_window->isEditing());
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000140 where codref = ?"), {code}).toInt(), 0);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000070 where codcliente = ?"), {code}).toInt(),
        0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    EXPECT_EQ(child<QListWidget>(QStringLiteral("lista_fotos"))->count(), 0);

    child<QPushButton>(QStringLiteral("bincluir"))->click();
    // The second inclusion gets the same code, which shows that the cancel put the counter back
    // and did not leave a hole in the numbering.
    EXPECT_EQ(m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString(), code);
    // The buyers of the cancelled record must not turn up in the next one, which works under the
    // same code and would store them as its own.
    EXPECT_EQ(buyers->rowCount(), 0);
    child<QPushButton>(QStringLiteral("bcancelar"))->click();
}

// The counterpart of the cancelled inclusion: the save writes the customer, the pictures and the
// buyers together under one code.
TEST_F(ClienteTest, SavedInclusionStoresItsPicturesAndBuyersWithTheRow)
{
    setAskForCpf(0);
    const QString picture = pictureFile();
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    type(QStringLiteral("enome"), QStringLiteral("ana"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    // The picture is handed over directly, without the button and its chooser, which the cancelled
    // inclusion already goes through.
    m_window->adicionarFoto(picture);
    addBuyer(QStringLiteral("pedro"), QStringLiteral("COLEGA TRABALHO"));
    // A row with a relationship but no name; the count below has to leave it out.
    addBuyer(QString(), QStringLiteral("PAI"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());

    EXPECT_EQ(value(QStringLiteral("select parentesco from c000070 where codcliente = ? and "
                                   "nome = 'PEDRO'"),
                    {code})
                  .toString(),
              QStringLiteral("COLEGA TRA"));
    // A row left without a name is no buyer.
    EXPECT_EQ(rows(QStringLiteral("c000070"), QStringLiteral("codcliente"), code), 1);
    // The code alone does not say whose picture it is, so the table number is matched too, and the
    // image has to hold data.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000140 where codref = ? and tabela = "
                                   "'000007' and img is not null"),
                    {code})
                  .toInt(),
              1);
    // The list on screen still shows the picture once, so the save neither lost it nor loaded it a
    // second time.
    EXPECT_EQ(child<QListWidget>(QStringLiteral("lista_fotos"))->count(), 1);
}

// Removals made while changing a customer are held back like additions: the rows stay in their
// tables until the save.
TEST_F(ClienteTest, RemovedBuyerAndPictureGoOnlyWithTheSave)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    sql(QStringLiteral("insert into c000070 (codcliente, nome, parentesco, endereco) values "
                       "('000001', 'JOAO', 'PAI', 'RUA 1')"));
    sql(QStringLiteral("insert into c000070 (codcliente, nome, parentesco) values "
                       "('000001', 'ZECA', 'TIO(A)')"));
    sql(QStringLiteral("insert into c000140 (codigo, codref, tabela) values "
                       "('000001', '000001', '000007')"));
    // Reopened so that the buyers and the picture just inserted by SQL are loaded into the window.
    open();
    m_window->mostrarPagina(2);
    auto *grid = child<QTableView>(QStringLiteral("gautorizados"));
    ASSERT_EQ(grid->model()->rowCount(), 2);

    child<QPushButton>(QStringLiteral("balterar"))->click();
    // The removal acts on the grid's current row, so row 1, ZECA, is chosen first. Row 0, JOAO,
    // stays and is the one changed afterwards.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // Taking a buyer out asks for confirmation, so the answer is queued before the call.
    m_script.answer(Button::Yes);
    m_window->excluirAutorizado();
    // Column 2 is the telephone. Changing the buyer who stays lets the save show a removal and an
    // update in the same run.
    grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("(82)3333-4444"));
    child<QListWidget>(QStringLiteral("lista_fotos"))->setCurrentRow(0);
    m_window->removerFoto();
    const QString maria = QStringLiteral("000001");
    // Both tables still hold what they held, even though the window no longer shows ZECA or the
    // picture.
    EXPECT_EQ(rows(QStringLiteral("c000070"), QStringLiteral("codcliente"), maria), 2);
    EXPECT_EQ(rows(QStringLiteral("c000140"), QStringLiteral("codref"), maria), 1);

    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(rows(QStringLiteral("c000070"), QStringLiteral("codcliente"), maria), 1);
    EXPECT_EQ(rows(QStringLiteral("c000140"), QStringLiteral("codref"), maria), 0);
    // The buyer kept is changed in place: what the window does not edit stays.
    QSqlQuery kept = kd::db::exec(m_modulo->Conexao,
                                  QStringLiteral("select nome, telefone, endereco from c000070"));
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("JOAO"));
    EXPECT_EQ(kept.value(1).toString(), QStringLiteral("(82)3333-4444"));
    EXPECT_EQ(kept.value(2).toString(), QStringLiteral("RUA 1"));
}

// A customer registered from inside another action (a sale closing) joins its unit of
// work: the register commits nothing, and the caller's rollback takes it all back.
TEST_F(ClienteTest, InsideACallersUnitOfWorkTheCallersRollbackLeavesNothing)
{
    // Without the document step the inclusion below can be driven by clicks alone.
    setAskForCpf(0);
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    sql(QStringLiteral("insert into c000070 (codcliente, nome, parentesco, telefone) values "
                       "('000001', 'JOAO', 'PAI', '1111')"));
    const QString picture = pictureFile();
    const struct
    {
        const char *name;
        bool inclusion;
    } cases[] = {{"a new customer", true}, {"a change", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the outer transaction begins, so they are the state the rollback has to
        // restore.
        const int buyersBefore = value(QStringLiteral("select count(*) from c000070")).toInt();
        const int auditsBefore = value(QStringLiteral("select count(*) from c000101")).toInt();
        {
            // Opened on the connection the register itself uses, and before the window is, so the
            // loading and the saving both happen inside it.
            kd::db::Transaction caller(m_modulo->Conexao);
            open();
            if (c.inclusion) {
                child<QPushButton>(QStringLiteral("bincluir"))->click();
                type(QStringLiteral("enome"), QStringLiteral("jose"));
                child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
                addBuyer(QStringLiteral("pedro"), QStringLiteral("IRMA(O)"));
            } else {
                // The first case rolled back its inclusion, so the existing customer is sought by
                // code and not taken to be the current row.
                ASSERT_TRUE(m_modulo->qrcliente->locate(QStringLiteral("CODIGO"),
                                                        QStringLiteral("000001")));
                child<QPushButton>(QStringLiteral("balterar"))->click();
                m_window->mostrarPagina(2);
                QAbstractItemModel *buyers
                    = child<QTableView>(QStringLiteral("gautorizados"))->model();
                // Changes JOAO's telephone from 1111 to 2222, a value looked for again after the
                // rollback.
                buyers->setData(buyers->index(0, 2), QStringLiteral("2222"));
            }
            m_window->adicionarFoto(picture);
            child<QPushButton>(QStringLiteral("bgravar"))->click();
            ASSERT_FALSE(m_window->isEditing());
            // Written inside the caller's work, which is still open and still good.
            EXPECT_TRUE(m_modulo->Conexao.inTransaction());
            // A rollback-only transaction could no longer be committed, so this shows that the
            // save left the decision to the caller.
            EXPECT_FALSE(m_modulo->Conexao.isRollbackOnly());
            // Seen from the same connection the picture is there. The count is 1 in both cases,
            // because the first case's picture went with its rollback.
            EXPECT_EQ(value(QStringLiteral("select count(*) from c000140")).toInt(), 1);
            caller.rollback();
        }
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000140")).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000070")).toInt(), buyersBefore);
        // Looks for both traces at once: PEDRO from the new customer and 2222 from the change. The
        // plain row count above would miss a changed telephone.
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000070 where nome = 'PEDRO' or "
                                       "telefone = '2222'"))
                      .toInt(),
                  0);
        // MARIA, inserted before the loop, is the one customer who remains in either case.
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);
        // Nothing is told of work the caller took back.
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000101")).toInt(), auditsBefore);
    }
}

// The audit row of a nested save becomes visible to others at the caller's commit, together with
// the customer it speaks of.
TEST_F(ClienteTest, InsideACallersUnitOfWorkTheAuditRowWaitsForTheCallersCommit)
{
    setAskForCpf(0);
    kd::db::Transaction caller(m_modulo->Conexao);
    open();
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    type(QStringLiteral("enome"), QStringLiteral("jose"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    const QString audits = QStringLiteral("select count(*) from c000101 where funcao = "
                                          "'INCLUIU' and tabela = 'CLIENTE'");
    // Another workstation sees the audit row only with the customer, at the caller's commit.
    const auto elsewhere = [this, &audits] {
        // Reads over a second connection, which does not see the first one's uncommitted work.
        // Asking on Conexao would find the row at once and prove nothing.
        return kd::db::scalar(m_modulo->econexao2, audits).toInt();
    };
    // The window has finished its save, yet from outside there is no audit row, so it was not
    // committed on its own.
    EXPECT_EQ(elsewhere(), 0);
    caller.commit();
    EXPECT_EQ(elsewhere(), 1);
}

// Cancelling an inclusion inside somebody else's transaction must undo the register's own work
// without spoiling the caller's.
TEST_F(ClienteTest, CancelledInsideACallersUnitOfWorkLeavesTheCallerFreeToCommit)
{
    setAskForCpf(0);
    kd::db::Transaction caller(m_modulo->Conexao);
    open();
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    addBuyer(QStringLiteral("pedro"), QStringLiteral("PAI"));
    child<QPushButton>(QStringLiteral("bcancelar"))->click();
    // The transaction is still running and still fit for a commit; a cancel done by rolling back
    // the connection would fail here.
    EXPECT_TRUE(m_modulo->Conexao.inTransaction());
    EXPECT_FALSE(m_modulo->Conexao.isRollbackOnly());
    // Unrelated work by the caller after the cancel. It has to survive the commit, while the
    // cancelled buyer has to be absent.
    kd::db::exec(m_modulo->Conexao,
                 QStringLiteral("insert into c000005 (codigo, regiao) values ('000001', 'SUL')"));
    caller.commit();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000005")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000070")).toInt(), 0);
}

// The history is a multi-line text that follows the dataset's current row and is saved with the
// other fields.
TEST_F(ClienteTest, HistoryIsSavedWithTheRecordAndFollowsTheCurrentCustomer)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("ANA"));
    addCustomer(QStringLiteral("000002"), QStringLiteral("BIA"));
    sql(QStringLiteral("update c000007 set historico = 'PAGA EM DIA' where codigo = '000002'"));
    open();
    auto *historico = child<QPlainTextEdit>(QStringLiteral("ehistorico"));
    EXPECT_TRUE(historico->toPlainText().isEmpty());
    // Moving the dataset, without touching the window, is enough to fill the box: it shows the
    // second customer's text where the first had none.
    m_modulo->qrcliente->next();
    EXPECT_EQ(historico->toPlainText(), QStringLiteral("PAGA EM DIA"));

    // Back to ANA, whose history is empty, so the typed text is the whole of what is stored.
    m_modulo->qrcliente->first();
    child<QPushButton>(QStringLiteral("balterar"))->click();
    QTest::keyClicks(historico, QStringLiteral("Cliente antigo"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    // The mixed case is kept, whereas the name and the district are put into capitals.
    EXPECT_EQ(
        value(QStringLiteral("select historico from c000007 where codigo = '000001'")).toString(),
        QStringLiteral("Cliente antigo"));
}

// Two kinds of movement block a deletion, and the receivables are looked at first: with both
// present, just the message about instalments comes up.
TEST_F(ClienteTest, DeletionIsRefusedWhileAReceivableOrSaleExists)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    // The instalment's current value is 0, and it still blocks: what counts is that the row
    // exists, not that money is owed.
    sql(QStringLiteral("insert into c000049 (codigo, codcliente, situacao, valor_atual) values "
                       "('000001/01', '000001', 2, 0)"));
    sql(QStringLiteral("insert into c000048 (codigo, codcliente, total, hora) values "
                       "('0000000001', '000001', 10, current_timestamp)"));
    m_modulo->qrcliente->refresh();

    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro"));
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Critical);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Este cliente possue movimento de parcelas (contas a "
                             "receber/recebidas) em seu nome! Impossível excluir!"));
    // The authorisation, at level 4, is asked once and before the movements are checked, since it
    // is on record even though the deletion was refused.
    EXPECT_EQ(m_services->authorisations, QStringList{QStringLiteral("Excluir cliente/4")});

    // With the instalment gone the deletion gets one check further and meets the sale.
    sql(QStringLiteral("delete from c000049"));
    m_script.clear();
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Este cliente possue movimento de vendas em seu nome! "
                             "Impossível excluir!"));
    // After two refusals the customer is still there.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);
}

// The same button is pressed twice on a customer without movement, first with the authorisation
// refused and then with it granted.
TEST_F(ClienteTest, DeletionNeedsTheSupervisorAndIsLoggedWhenFree)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    m_modulo->qrcliente->refresh();
    // Makes the test's services refuse the authorisation; the register then answers with a message
    // of its own and deletes nothing.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);

    m_services->authorised = true;
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    // The audit row is searched by the deleted customer's code, which it has to keep although the
    // customer himself is gone.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101 where funcao = 'EXCLUIU' and "
                                   "codregistro = '000001'"))
                  .toInt(),
              1);
    // The customer's name has to be in the entry, so it must be read before the row is deleted. A
    // deletion is logged at level 3, an inclusion at level 1.
    EXPECT_EQ(value(QStringLiteral("select count(*) from UCLog where msg = 'Excluiu Cliente - "
                                   "MARIA' and nivel = 3"))
                  .toInt(),
              1);
}

// Worked case: 100,00 five days late, with 3 days of grace, 1 per cent a day and a fine of 2 per
// cent, gives 5,00 + 2,00 = 7,00. The days of grace count too once they are exceeded; charging two
// days would give 4,00.
TEST_F(ClienteTest, FinancialPageShowsLateInstalmentUnderTheConfiguredRules)
{
    sql(QStringLiteral("update c000001 set contasreceber_carencia = 3, "
                       "contasreceber_taxajuros = 1, contasreceber_multa = 2"));
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    // Due dates are counted from today, so the lateness is the same whenever the test runs. An
    // empty QTime with a valid date stands for midnight.
    const QDateTime due(QDate::currentDate().addDays(-5), QTime());
    sql(QStringLiteral("insert into c000049 (codigo, codcliente, situacao, data_vencimento, "
                       "valor_original, valor_pago, valor_atual, documento) values "
                       "('000001/01', '000001', 1, ?, 100, 0, 100, 'DOC1')"),
        {due});
    // Three days late is exactly the grace, so this instalment is still free of charges. It fixes
    // the limit: charging starts after the third day, not on it.
    sql(QStringLiteral("insert into c000049 (codigo, codcliente, situacao, data_vencimento, "
                       "valor_original, valor_pago, valor_atual, documento) values "
                       "('000001/02', '000001', 1, ?, 100, 0, 100, 'DOC2')"),
        {QDateTime(QDate::currentDate().addDays(-3), QTime())});
    sql(QStringLiteral("insert into c000048 (codigo, codcliente, total, data, hora) "
                       "values ('0000000001', '000001', 200, ?, current_timestamp)"),
        {QDateTime(QDate::currentDate(), QTime(10, 0))});
    // The rules and the rows were written after SetUp had opened the window, hence the fresh one.
    open();
    m_window->mostrarPagina(1);

    auto *grid = child<kd::ui::DataGrid>(QStringLiteral("greceber"));
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->rowCount(), 2);
    // Finds the column by its title, so the checks do not depend on the order of the columns. A
    // missing title yields a text of its own, since an empty one would pass for the empty interest
    // cell expected below.
    auto cell = [model](int row, const QString &title) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == title)
                return model->data(model->index(row, c)).toString();
        }
        return QStringLiteral("<no column %1>").arg(title);
    };
    EXPECT_EQ(cell(0, QStringLiteral("DIAS")), QStringLiteral("5"));
    EXPECT_EQ(cell(0, QStringLiteral("JUROS")), QStringLiteral("7,00"));
    EXPECT_EQ(cell(0, QStringLiteral("RESTANTE")), QStringLiteral("107,00"));
    EXPECT_EQ(cell(0, QStringLiteral("?")), QStringLiteral("3"));
    EXPECT_EQ(cell(1, QStringLiteral("DIAS")), QStringLiteral("3"));
    // No charge is shown as an empty cell and not as 0,00, although the days late are still
    // displayed.
    EXPECT_EQ(cell(1, QStringLiteral("JUROS")), QString());
    EXPECT_EQ(cell(1, QStringLiteral("RESTANTE")), QStringLiteral("100,00"));
    // The totals add up both instalments: 100 + 100 original, 7 + 0 interest, and so 207,00 to
    // receive.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_original"))->text(), QStringLiteral("200,00"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_juros"))->text(), QStringLiteral("7,00"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_receber"))->text(), QStringLiteral("207,00"));
    // Comes from the sale of 200 inserted above, not from the instalments, which happen to add up
    // to the same amount.
    EXPECT_EQ(child<QLabel>(QStringLiteral("ltotal_compras"))->text(), QStringLiteral("200,00"));
}

// State and name are both empty at the first try, and a single message comes up: the checks stop
// at the first one that fails, and the state comes before the name.
TEST_F(ClienteTest, RequiredStateAndNameStopTheSave)
{
    setAskForCpf(0);
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Favor informar um Estado válido para este cliente!"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    // The messages are not cleared between the tries, so the second one is at index 1.
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[1].text,
              QStringLiteral("Favor informar um nome válido para este cliente!"));
    // A refused save leaves the record open for mending and writes nothing.
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    child<QPushButton>(QStringLiteral("bcancelar"))->click();
}

// Shows when the mask is applied: eleven bare digits receive it, while a text that already has
// punctuation is stored as typed, even if the punctuation is incomplete.
TEST_F(ClienteTest, CpfFieldStoresTheMaskUnlessAlreadyPunctuated)
{
    setAskForCpf(0);
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    const struct
    {
        const char *typed;
        const char *stored;
    } cases[] = {{"52998224725", "529.982.247-25"}, {"529982247-25", "529982247-25"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *cpf = child<QLineEdit>(QStringLiteral("ecpf"));
        cpf->setText(QString::fromLatin1(c.typed));
        // Calls the field's leaving step directly, so no focus or active window is needed. Both
        // cases run in one inclusion, the second overwriting the first.
        EXPECT_TRUE(m_window->sairCpf());
        EXPECT_EQ(m_modulo->qrcliente->field(QStringLiteral("CPF")).asString(),
                  QString::fromLatin1(c.stored));
    }
    child<QPushButton>(QStringLiteral("bcancelar"))->click();
}

// A namesake is allowed after a question; "No" ends the inclusion altogether and does not merely
// return to the name.
TEST_F(ClienteTest, SameNameAnsweredNoCancelsTheInclusion)
{
    setAskForCpf(0);
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    m_modulo->qrcliente->refresh();
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    // Typed in small letters, and still found as the namesake of MARIA.
    type(QStringLiteral("enome"), QStringLiteral("maria"));
    m_script.answer(Button::No);
    EXPECT_FALSE(m_window->sairNome());
    ASSERT_EQ(m_script.calls().size(), 1);
    // The parts of the message are separated by a carriage return alone. The address is the one
    // the fixture gives its customers, so a change there has to be followed here.
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Existe um cliente cadastrado com este nome!\r000001 - MARIA\r"
                             "Endereço: RUA DAS FLORES, 10!\rDeseja prosseguir?"));
    EXPECT_FALSE(m_window->isEditing());

    // The customer's own row is not a namesake.
    m_modulo->qrcliente->first();
    child<QPushButton>(QStringLiteral("balterar"))->click();
    EXPECT_TRUE(m_window->sairNome());
    // The count stays at the one earlier question: leaving the name of MARIA's own record raised
    // no second one.
    EXPECT_EQ(m_script.calls().size(), 1);
    child<QPushButton>(QStringLiteral("bcancelar"))->click();
}

// Covers the search opened from the register: the chosen customer becomes the current row, and the
// search offers no way to open the register again.
TEST_F(ClienteTest, LocateMovesToTheChosenCustomerWithoutOfferingTheRegister)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("ANA"));
    addCustomer(QStringLiteral("000002"), QStringLiteral("MARIA SOUZA"));
    m_modulo->qrcliente->refresh();
    m_modulo->qrcliente->first();
    // Left over on purpose, to show that the register does not leave an old query in the shared
    // data module after the search.
    m_modulo->loc_sql = QStringLiteral("select * from c000007");
    ModalRunner runner;
    runner.whenShown<kd::lookups::Tfrmxloc_cliente>([](kd::lookups::Tfrmxloc_cliente &search) {
        // The register is already open behind this window, so its button for registering a
        // customer has to be disabled.
        EXPECT_FALSE(search.findChild<QPushButton *>(QStringLiteral("bcadastrar"))->isEnabled());
        // "SOUZA" is not how the name begins, so this also shows that the search finds a word
        // inside it.
        search.searchEdit()->setText(QStringLiteral("SOUZA"));
        search.search();
        search.chooseCurrent();
    });
    child<QPushButton>(QStringLiteral("blocalizar"))->click();
    ASSERT_TRUE(runner.called());
    EXPECT_TRUE(m_modulo->loc_sql.isEmpty());
    EXPECT_EQ(m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000002"));
}

// The credit fields stay locked during an ordinary change until an authorisation is given, and the
// permission ends with the save.
TEST_F(ClienteTest, AChangeUnlocksTheCreditGroupAfterAnAuthorisationAndStoresTheNewLimit)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"), kCpf);
    m_modulo->qrcliente->refresh();
    child<QPushButton>(QStringLiteral("balterar"))->click();
    ASSERT_TRUE(m_window->isEditing());
    auto *unlock = child<QPushButton>(QStringLiteral("bcad"));
    auto *limit = child<QLineEdit>(QStringLiteral("elimite"));
    // The unlock button works while editing, and the limit it guards does not.
    EXPECT_TRUE(unlock->isEnabled());
    EXPECT_FALSE(limit->isEnabled());

    m_services->authorised = false;
    m_script.answer(Button::Ok);
    unlock->click();
    ASSERT_FALSE(m_script.calls().isEmpty());
    // The last message is read, so the check does not depend on how many came before it.
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_FALSE(limit->isEnabled());

    m_services->authorised = true;
    unlock->click();
    // The name and level of the request, so unlocking asks for level 4 just as a deletion does.
    EXPECT_EQ(m_services->authorisations.last(), QStringLiteral("Alterar Cadastro/4"));
    ASSERT_TRUE(limit->isEnabled());
    type(QStringLiteral("elimite"), QStringLiteral("250"));
    // A late payer is blocked.
    child<QComboBox>(QStringLiteral("esituacao"))->setCurrentIndex(2);
    // The combo's index 2 is stored as situation 3: the stored value is the index plus one, which
    // fits the 1 a new customer gets.
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select limite from c000007 where codigo = '000001'")).toDouble(),
        250.0);
    EXPECT_EQ(
        value(QStringLiteral("select situacao from c000007 where codigo = '000001'")).toInt(), 3);
    // Saved: locked again for the next change.
    EXPECT_FALSE(limit->isEnabled());
}

// The limit typed "1.500,50" shows as money as it is left, while still editing, and after
// the save: never "1500,5".
TEST_F(ClienteTest, TheLimitShowsAsMoneyWhileEditingAndAfterTheSave)
{
    // The window is shown and activated in this test because the formatting takes place when the
    // field loses the focus, which calls for real focus changes.
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"), kCpf);
    m_modulo->qrcliente->refresh();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    child<QPushButton>(QStringLiteral("balterar"))->click();
    child<QPushButton>(QStringLiteral("bcad"))->click();
    auto *limit = child<QLineEdit>(QStringLiteral("elimite"));
    ASSERT_TRUE(limit->isEnabled());
    limit->setFocus();
    // The new keys replace the old limit instead of being added to it.
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("1.500,50"));
    QTest::keyClick(limit, Qt::Key_Tab);
    // Checked before the save, with the field left but the record still being edited.
    EXPECT_EQ(limit->text(), QStringLiteral("1.500,50"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(limit->text(), QStringLiteral("1.500,50"));
    // The point separates thousands and the comma decimals, so the column holds the number 1500.5
    // while the field goes on showing two decimals.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select limite from c000007 where codigo = '000001'")).toDouble(),
        1500.5);
}

// A save writes several tables in one transaction, and a failure at a late step has to take back
// the earlier ones.
TEST_F(ClienteTest, ASaveThatFailsBeforeItsCommitLeavesNeitherTheRowNorItsAuditOrContact)
{
    setAskForCpf(0);
    // The phone-book row's code is taken already: its insert fails after the customer's row
    // and its audit row were written.
    setCounter(QStringLiteral("000034"), QStringLiteral("AGENDA"), 5);
    // The other contact occupies the code the counter will give out, so the insert meets a
    // duplicate key.
    sql(QStringLiteral("insert into c000034 (codigo, nome) values ('000005', 'OUTRO')"));
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(m_window->isEditing());
    type(QStringLiteral("enome"), QStringLiteral("ana"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    // The error is reported in a message, which needs an answer for the save to return.
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bgravar"))->click();

    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // The failed save has to close its transaction; left open, it would take in whatever is
    // written next on this connection.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101")).toInt(), 0);
    // The one row is OUTRO, inserted above; the new customer's contact is absent.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034")).toInt(), 1);
    // The user log has to be silent as well, so its entry cannot be written before the save has
    // succeeded.
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Cliente - ANA"), 1), 0);
}

// Checks that the audit row of a deletion carries the user who is logged in, besides the
// customer's code.
TEST_F(ClienteTest, ADeletionWritesItsAuditRowWithTheRowsDeletion)
{
    addCustomer(QStringLiteral("000001"), QStringLiteral("MARIA"));
    m_modulo->qrcliente->refresh();
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101 where funcao = 'EXCLUIU' and "
                                   "codregistro = '000001' and codusuario = ?"),
                    {m_modulo->codigo_usuario})
                  .toInt(),
              1);
}

// Three rules for stored forms: a postcode has eight digits and is masked, and an e-mail address
// goes to small letters, whereas names go to capitals.
TEST_F(ClienteTest, PostcodesPhonesAndEmailsAreStoredInTheirForms)
{
    setAskForCpf(0);
    child<QPushButton>(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(m_window->isEditing());
    type(QStringLiteral("enome"), QStringLiteral("ana"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    // Three digits, so the first save is refused; the full postcode is typed into the same open
    // record afterwards.
    type(QStringLiteral("ecep"), QStringLiteral("123"));
    type(QStringLiteral("eemail"), QStringLiteral("Ana.Souza@Loja.COM.br"));
    // A postcode short of its 8 digits is refused, and nothing is written.
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_TRUE(m_window->isEditing());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);

    type(QStringLiteral("ecep"), QStringLiteral("57000000"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    QSqlQuery row = kd::db::exec(m_modulo->Conexao,
                                 QStringLiteral("select cep, email from c000007"));
    ASSERT_TRUE(row.next());
    // A whole postcode is stored in its masked form.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("57000-000"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("ana.souza@loja.com.br"));
}

// A code that does not exist opens the locate window, and the region chosen there replaces what
// was typed.
TEST_F(ClienteTest, ARegionCodeNotFoundTakesTheLocateWindowsRegionNeverTheTypedCode)
{
    setAskForCpf(0);
    sql(QStringLiteral("insert into c000005 (codigo, regiao) values ('000001', 'NORTE')"));
    sql(QStringLiteral("insert into c000005 (codigo, regiao) values ('000002', 'SUL')"));
    // Counts how often the locate window is run, so that a second opening would be noticed.
    int located = 0;
    // Registers a plain dialog under the name the region field asks for. The register finds it by
    // that name, so the text has to match exactly.
    m_forms.add(QStringLiteral("Tfrmloc_regiao"),
                [](QWidget *owner) { return new QDialog(owner); });
    // Replaces the modal loop: instead of waiting for a user it moves the region dataset and
    // returns at once. The register takes its code from the dataset's current row after an
    // accepted dialog, so moving that row is the choice.
    m_forms.setModalRunner([this, &located](QDialog &) {
        ++located;
        // The clerk picks "SUL" in the locate window.
        m_modulo->dataset(QStringLiteral("qrregiao"))
            .locate(QStringLiteral("CODIGO"), QStringLiteral("000002"));
        return int(QDialog::Accepted);
    });
    ASSERT_NO_FATAL_FAILURE(includeAnaInAnActiveWindow(&m_forms));
    auto *region = child<QLineEdit>(QStringLiteral("ecodregiao"));
    region->setFocus();
    // No region has this code; the two that exist are 000001 and 000002.
    QTest::keyClicks(region, QStringLiteral("987"));
    m_script.answer(Button::Ok); // "Registro não encontrado!!"
    QTest::keyClick(region, Qt::Key_Return);
    EXPECT_EQ(located, 1);
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    // Had the typed code been kept, the customer would point to a region that does not exist.
    EXPECT_EQ(value(QStringLiteral("select codregiao from c000007")).toString(),
              QStringLiteral("000002"));
}

// A new shop has no regions: leaving the empty "Região:" opens no empty look-up that would
// take the keys typed next; they reach the next field and the customer is saved without one.
TEST_F(ClienteTest, WithoutRegionsTheEmptyRegionFieldLetsTheNextKeysThrough)
{
    setAskForCpf(0);
    // With the table empty there is nothing to choose from, which is the case this test is about.
    sql(QStringLiteral("delete from c000005"));
    int located = 0;
    m_forms.add(QStringLiteral("Tfrmloc_regiao"),
                [](QWidget *owner) { return new QDialog(owner); });
    m_forms.setModalRunner([&located](QDialog &) {
        ++located;
        // Were the window to open after all, it would be refused and counted, and the test would
        // fail on the count instead of hanging.
        return int(QDialog::Rejected);
    });
    ASSERT_NO_FATAL_FAILURE(includeAnaInAnActiveWindow(&m_forms));
    auto *region = child<QLineEdit>(QStringLiteral("ecodregiao"));
    region->setFocus();
    QTest::keyClick(region, Qt::Key_Tab);
    EXPECT_EQ(located, 0);
    EXPECT_TRUE(region->text().isEmpty());
    // The widget that would receive the next keys. It has to exist, differ from the region field
    // and lie in the register itself, since a look-up holding the focus would swallow what the
    // clerk types.
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, region);
    EXPECT_EQ(next->window(), m_window.get());
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    // The column is null, not an empty text.
    EXPECT_TRUE(value(QStringLiteral("select codregiao from c000007")).isNull());
}

// A cashier of level 1 given the register's command, through the frame's own services: the
// real rights and the real authorisation prompt.
TEST_F(ClienteTest, ACashierWithTheRegisterIncludesButIsRefusedADeletionAndCancellingEndsNothing)
{
    setAskForCpf(0);
    // The last value is the user's level, 1, which is below the 4 a deletion asks for.
    const int caixa = m_access->addUser(
        {0, QStringLiteral("Caixa"), QStringLiteral("caixa"), {}, false, 1}, QStringLiteral("c1"));
    // Grants the one command that opens the register; the log-in that follows is what makes these
    // rights current.
    m_access->setActionRights(caixa, {QStringLiteral("Action9")});
    ASSERT_TRUE(m_access->logIn(QStringLiteral("caixa"), QStringLiteral("c1")));
    // Declared before the permissions, whose factory keeps a reference to it and builds a log-in
    // form from it whenever a prompt is needed.
    kd::frame::TfrmsenhaSetup setup;
    kd::frame::Permissions permissions(*m_access, [this, &setup](kd::frame::Tfrmsenha::Mode mode) {
        return std::make_unique<kd::frame::Tfrmsenha>(*m_access, setup, mode);
    });
    kd::frame::FrameRegisterServices services(*m_modulo, permissions, *m_userLog, *m_access);
    // The window SetUp opened uses the test's own services, so it is replaced by one that asks the
    // real ones.
    m_driver.reset();
    m_window = std::make_unique<Tfrmcliente>(*m_modulo, services);
    m_window->start();
    m_driver = std::make_unique<kd::testing::WindowDriver>(*m_window, &m_script);
    // The buttons a level-1 user has to find enabled once the command has been granted.
    for (const char *name : {"bincluir", "balterar", "blocalizar", "bfechar"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(child<QPushButton>(QString::fromLatin1(name))->isEnabled());
    }

    child<QPushButton>(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(m_window->isEditing());
    type(QStringLiteral("enome"), QStringLiteral("ana"));
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);
    // The customer carries who included him.
    EXPECT_EQ(value(QStringLiteral("select codusuario from c000007")).toString(),
              m_modulo->codigo_usuario);

    // The deletion asks a level-4 log-in: the cashier's own is refused...
    permissions.setRunner([](kd::frame::Tfrmsenha &form) {
        // Fills in and confirms the prompt the way a user would. The password is right, so the
        // refusal below comes from the cashier's level.
        form.show();
        form.findChild<QLineEdit *>(QStringLiteral("editUsuario"))
            ->setText(QStringLiteral("caixa"));
        form.findChild<QLineEdit *>(QStringLiteral("editSenha"))->setText(QStringLiteral("c1"));
        form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);

    // ...and "CANCELAR" refuses the deletion alone: the program and its user carry on.
    permissions.setRunner([](kd::frame::Tfrmsenha &form) {
        // Presses the cancel button without filling anything in.
        form.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    m_script.answer(Button::Ok);
    child<QPushButton>(QStringLiteral("bexcluir"))->click();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    // The same log-in form can also lead to the program's end, so its cancel button has to be
    // shown to stop the deletion and nothing more.
    EXPECT_FALSE(permissions.programEndRequested());
    // The cashier is still the user logged in, and below the register goes on offering its
    // buttons.
    EXPECT_EQ(m_access->currentUser().login, QStringLiteral("caixa"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 1);
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("bincluir"))->isEnabled());
}

// The clerk types a wrong CPF, reads "CPF Inválido!" in a real message box, corrects the
// number key by key and goes on with Enter: the number is stored with its mask.
TEST_F(ClienteTest, ACpfCorrectedAfterItsInvalidMessageIsStoredWithItsMask)
{
    setAskForCpf(0);
    ASSERT_NO_FATAL_FAILURE(includeAnaInAnActiveWindow());
    auto *cpf = child<QLineEdit>(QStringLiteral("ecpf"));
    cpf->setFocus();
    QTest::keyClicks(cpf, QStringLiteral("52998224700"));

    // Takes the scripted answers out, so a real QMessageBox appears and really takes the focus,
    // which the script would not do. The previous backend is kept for putting back.
    kd::dialogs::DialogBackend *script = kd::dialogs::setBackend(nullptr);
    QString shown;
    ModalRunner runner;
    // Armed before Enter is pressed in the field, since that key press does not return while the
    // box is open. The box is itself closed by Enter, as the clerk would do.
    runner.whenShown<QMessageBox>([&shown](QMessageBox &box) {
        shown = box.text();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::keyClick(cpf, Qt::Key_Return);
    // The window manager gives the register back its activation.
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(shown, QStringLiteral("CPF Inválido!"));
    // The focus is back in the field whose number was refused, so the corrections below land
    // there.
    EXPECT_EQ(QApplication::focusWidget(), cpf);

    // Two steps back remove the wrong ending 00 and leave 529982247; typing 25 completes the valid
    // number. This works only if the return of the focus neither selected nor cleared the text.
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClicks(cpf, QStringLiteral("25"));
    QTest::keyClick(cpf, Qt::Key_Return);
    QApplication::processEvents();
    // The script is put back before the save, so later messages are recorded again and do not wait
    // for a user.
    kd::dialogs::setBackend(script);
    EXPECT_EQ(cpf->text(), kCpf);
    EXPECT_EQ(m_modulo->qrcliente->field(QStringLiteral("CPF")).asString(), kCpf);
    child<QPushButton>(QStringLiteral("bgravar"))->click();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select cpf from c000007")).toString(), kCpf);
}

// What the rights tree lists of the register before anybody opened it.
TEST_F(ClienteTest, TheRegistersControlsAreKnownByTheirCaptionsBeforeItIsOpened)
{
    // Built but neither started nor shown, so the captions have to be known from construction
    // alone.
    const Tfrmcliente unopened(*m_modulo, *m_services);
    QHash<QString, QString> captions;
    for (const auto &control : unopened.controlCatalogue())
        captions.insert(control.name, control.caption);
    const struct
    {
        const char *name;
        const char *caption;
    } expected[] = {{"bincluir", "F2 | Incluir"},
                    {"bexcluir", "Del | Excluir"},
                    {"enome", "Nome"},
                    {"ecpf", "CPF"},
                    {"bcad", "Liberar para edição"}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        // The captions are read as UTF-8, because one of them has accented letters. A name missing
        // from the catalogue gives an empty caption and fails here.
        EXPECT_EQ(captions.value(QString::fromLatin1(e.name)), QString::fromUtf8(e.caption));
    }
}

// At a shop's 1366x768 (less the task bar and title) the first page shows every field
// without scrolling, wide enough for the values a clerk types.
TEST_F(ClienteTest, TheFirstPageFitsAShopScreenWithoutScrollingAndItsFieldsShowTheirValues)
{
    m_driver.reset();
    m_window = std::make_unique<Tfrmcliente>(*m_modulo, *m_services);
    m_driver = std::make_unique<kd::testing::WindowDriver>(*m_window, &m_script);
    m_window->show();
    // Leaves 1346 x 698 pixels for the window's contents: 20 off the width, and 40 and 30 off the
    // height.
    m_window->resize(1366 - 20, 768 - 40 - 30);
    // The layout is worked out when events are handled, so sizes read before this would be out of
    // date; the same holds after the change of page.
    QApplication::processEvents();
    m_window->mostrarPagina(0, 0);
    QApplication::processEvents();
    for (QScrollArea *area : m_window->findChildren<QScrollArea *>()) {
        // Several pages may have a scroll area, so the one holding the name field is picked out. A
        // scroll bar whose maximum is 0 has nowhere to go, which means that everything fits.
        if (area->widget() && area->widget()->isAncestorOf(child(QStringLiteral("enome")))) {
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the record scrolls";
        }
    }
    const QRect inSight = m_window->rect();
    for (const char *name : {"esexo", "emoradia", "gconvenio", "ecodconvenio", "bmenu",
                             "eestadocivil", "econjuge", "ecpf", "bcad", "bfechar"}) {
        SCOPED_TRACE(name);
        QWidget *widget = child(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        // Brings the control's rectangle into the window's coordinates, so that controls nested at
        // different depths can be compared with one frame. The whole rectangle has to lie inside,
        // not just its corner.
        const QRect at(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(inSight.contains(at)) << at.x() << "," << at.y();
    }
    const struct
    {
        const char *field;
        const char *value;
    } values[] = {{"eendereco", "RUA PROFESSOR JOAQUIM NABUCO DE ALBUQUERQUE, 1234 APTO 1201"},
                  {"ecomplemento", "CONDOMINIO RESIDENCIAL DAS PALMEIRAS BLOCO C"},
                  {"ebairro", "JARDIM DAS ACACIAS DO NORTE"},
                  {"ecpf", "12.345.678/0001-95"},
                  {"eemail", "atendimento.loja@exemplo.com.br"},
                  {"ecelular", "(82)99999-8888"}};
    for (const auto &v : values) {
        SCOPED_TRACE(v.field);
        auto *edit = child<QLineEdit>(QString::fromLatin1(v.field));
        ASSERT_NE(edit, nullptr);
        // Measures the sample text in the field's own font and asks for 8 pixels more than that. A
        // text 200 pixels wide would need a field with at least 208 inside its frame.
        EXPECT_GE(edit->contentsRect().width(),
                  edit->fontMetrics().horizontalAdvance(QString::fromLatin1(v.value)) + 8)
            << edit->width();
    }
}

// The customer search shows whole documents, a CNPJ being the longest.
TEST_F(ClienteTest, TheCustomerSearchShowsWholeCpfsAndCnpjs)
{
    // One document of each length, 18 characters for the CNPJ and 14 for the CPF, and two names
    // beginning with M so that one search finds both.
    addCustomer(QStringLiteral("000001"), QStringLiteral("MERCADO BOA VISTA"),
                QStringLiteral("12.345.678/0001-95"));
    addCustomer(QStringLiteral("000002"), QStringLiteral("MARIA"), kCpf);
    kd::lookups::Tfrmxloc_cliente search(*m_modulo);
    search.show();
    QTest::keyClicks(search.searchEdit(), QStringLiteral("M"));
    QTest::keyClick(search.searchEdit(), Qt::Key_Return);
    QTableView *grid = search.grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Stays -1 if no column has the title, and the assertion below then stops the test before the
    // value is used as an index.
    int column = -1;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        if (grid->model()->headerData(i, Qt::Horizontal).toString() == QLatin1String("CPF/CNPJ"))
            column = i;
    ASSERT_GE(column, 0);
    for (int row = 0; row < 2; ++row) {
        const QString text = grid->model()->index(row, column).data().toString();
        SCOPED_TRACE(text.toStdString());
        // The cell's text margins come off the column's width.
        EXPECT_GE(grid->columnWidth(column),
                  grid->fontMetrics().horizontalAdvance(text)
                      + 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1));
    }
    // ...and opens wide enough to show the column without scrolling, where the screen
    // has the room.
    if (search.screen()->availableGeometry().width() >= 1366) {
        // The column's right edge must not pass the visible part of the grid.
        EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column),
                  grid->viewport()->width());
    }
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // Gives the window time to finish painting before the picture is taken.
        QTest::qWait(200);
        QDir().mkpath(folder);
        search.grab().save(folder + QStringLiteral("/customer-search.png"));
    }
}

// Produces pictures for a person to look at, and so runs only when the environment names a folder.
// It also checks that the whole window fits on the screen.
TEST_F(ClienteTest, ScreenshotOfASavedCustomer)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENSHOTS names no folder";
    sql(QStringLiteral("update c000001 set cliente_pede_cpf = 0"));
    addCustomer(QStringLiteral("000001"), QStringLiteral("JOSÉ DA SILVA"), kCpf);
    // Fills fields the fixture leaves out. There is no condition because the customer just added
    // is the one row in the table.
    sql(QStringLiteral("update c000007 set bairro = 'CENTRO', cidade = 'MACEIO', cep = "
                       "'57000-000', telefone1 = '(82)3333-4444', celular = '(82)99999-8888', "
                       "limite = 1500, email = 'jose@exemplo.com.br', apelido = 'ZE'"));
    m_driver.reset();
    m_window.reset();
    m_window = std::make_unique<Tfrmcliente>(*m_modulo, *m_services);
    m_window->show();
    // A window has to be exposed before it is painted; the pause that follows lets the rest of the
    // drawing settle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::qWait(300);
    QDir().mkpath(folder);
    EXPECT_TRUE(m_window->grab().save(folder + QStringLiteral("/customer-register.png")));
    // Under a display of a shop's size the whole window, frame included, is on the screen.
    const QRect room = m_window->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, which the window's own size leaves
    // out, and is compared with the screen less the space its panels take.
    EXPECT_TRUE(room.contains(m_window->frameGeometry()))
        << m_window->frameGeometry().width() << "x" << m_window->frameGeometry().height();
    // Window id 0 stands for the whole screen, so this second picture shows the register in its
    // surroundings, unlike the grab of the window alone.
    EXPECT_TRUE(
        m_window->screen()->grabWindow(0).save(folder + QStringLiteral("/customer-screen.png")));
}

} // namespace
