/*
 * Tests the life of a customer's cheque against a workstation database: capture, listing, change
 * of state, bank movements and reports. Tests mostly seed rows in C000040, drive a form through
 * its own fields and methods, then read back what was committed. Dialog answers are queued in
 * m_script before the call that opens the dialog, and forms opened modally from inside a call are
 * handled by a ModalRunner set up beforehand. Reading through committed and rows matters, because
 * several tests check that nothing shows until the outermost transaction commits.
 */
#include "treasury/bank/chequefields.h"
#include "treasury/bank/chequeportfolio.h"
#include "treasury/bank/chequestates.h"
#include "treasury/bank/tfrmcheque.h"
#include "treasury/bank/tfrmcheque_avulso.h"
#include "treasury/bank/tfrmcheque_baixa.h"
#include "treasury/bank/tfrmcheque_conta.h"
#include "treasury/bank/tfrmcheque_menu.h"
#include "treasury/bank/tfrmcontacorrente_lancamento2.h"
#include "treasury/bank/tfrmlista_cheque2.h"

#include "bankfixture.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/reportwindow.h"
#include "support/typeddates.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace kd::bank;
using kd::dialogs::Button;

namespace {

// Stands in for the services the forms ask of the application. Authorisation is granted without
// asking and no form is ever opened through it, so a test depends only on the form it built
// itself.
class ChequeServices : public kd::lookups::ReportServices
{
public:
    // The folder comes from the source tree, so the forms find their runtime files whatever
    // directory the tests are started from.
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    // Kind and text are joined into one string, so a test can check both at once: a deletion
    // logged with kind 3 reads "3:Excluiu Cheque - ...", an inclusion starts with "1:".
    void writeUserLog(const QString &text, int kind) override
    {
        log << QStringLiteral("%1:%2").arg(kind).arg(text);
    }
    bool authorise(const QString &, int) override { return true; }
    bool openForm(const QString &, QWidget *) override { return false; }
    QStringList log;
};

// Workstation with one bank, one current account and one customer. The account 12345-6 has the
// code 000001 and starts at 500, which is the base of each balance checked below: 500 + 1000 - 30
// = 1470 after a discount, 500 - 40 = 460 after a debit.
class ChequesTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the inserts below need the database it prepares.
        BankWorkstation::SetUp();
        addBank(QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL"));
        addBankAccount(QStringLiteral("000001"), QStringLiteral("12345-6"), 500);
        exec(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME) VALUES ('000005', 'MARIA')"));
        setCounter(QStringLiteral("000040"), QStringLiteral("CHEQUES"), 100);
    }

    // Inserts a cheque directly, without going through a form, so any state can be set up in one
    // step. The dates don't follow the state: even a cheque in state 1 gets a first deposit, a
    // first return and a settlement date. That lets a test see whether a state change empties
    // them. The second deposit and second return stay null.
    void cheque(const QString &code, int state, double valor)
    {
        // The bank, account and branch literals are the ones the entry form test later expects to
        // be offered for this customer.
        exec(QStringLiteral("INSERT INTO C000040 (CODIGO, CODCLIENTE, NUMERO, VENCIMENTO, VALOR, "
                            "SITUACAO, DATA_DEPOSITO1, DATA_DEVOLUCAO1, DATA_BAIXA, CODBANCO, "
                            "CONTA, AGENCIA) VALUES (?, '000005', ?, ?, ?, ?, ?, ?, ?, '237', "
                            "'555-1', '0101')"),
             {code, QStringLiteral("CH") + code, QDate(2026, 4, 1).startOfDay(), valor, state,
              QDate(2026, 3, 1).startOfDay(), QDate(2026, 3, 2).startOfDay(),
              QDate(2026, 3, 2).startOfDay()});
    }

    // Returns five dates in a fixed order: first deposit, second deposit, first return, second
    // return, settlement. Nulls become "-", because in SQL a null operand would turn the whole
    // concatenation into null. A freshly seeded cheque reads
    // "2026-03-01|-|2026-03-02|-|2026-03-02".
    QString dates(const QString &code)
    {
        return committed(
                   QStringLiteral(
                       "SELECT COALESCE(CAST(CAST(DATA_DEPOSITO1 AS DATE) AS VARCHAR(10)),'-')"
                       " || '|' || COALESCE(CAST(CAST(DATA_DEPOSITO2 AS DATE) AS VARCHAR(10)),'-')"
                       " || '|' || COALESCE(CAST(CAST(DATA_DEVOLUCAO1 AS DATE) AS "
                       "VARCHAR(10)),'-')"
                       " || '|' || COALESCE(CAST(CAST(DATA_DEVOLUCAO2 AS DATE) AS "
                       "VARCHAR(10)),'-')"
                       " || '|' || COALESCE(CAST(CAST(DATA_BAIXA AS DATE) AS VARCHAR(10)),'-')"
                       " FROM C000040 WHERE CODIGO = ?"),
                   {code})
            .toString();
    }

    // Forms receive this object by pointer or reference, so it lives in the fixture and outlasts
    // the forms declared in the test bodies.
    ChequeServices m_reports;
};

} // namespace

// Pins the table of options barred in each state. Options count from 0 and states from 1, and in
// the changes saved below option n leads to state n + 1: option 3 gives state 4 and option 7 gives
// state 8.
TEST(ChequeStates, EachStateDisablesItsOptions)
{
    // Position state - 1 holds the options barred in that state, so state 1 bars only the undo (0)
    // and state 6 leaves just 0 and 7. The list needs one entry for each state: raising
    // kChequeStates without extending it would read past its end.
    const QList<int> expected[] = {{0}, {1, 2, 5}, {1, 2, 4}, {3}, {1, 4, 5}, {1, 2, 3, 4, 5, 6},
                                   {6}, {7},       {8}};
    for (int state = 1; state <= kChequeStates; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(disabledOptions(state), expected[state - 1]);
    }
    EXPECT_EQ(chequeStateText(4), QStringLiteral("Descontado"));
    EXPECT_EQ(chequePortfolioText(1), QStringLiteral("Ativo"));
    // The portfolio has a coarser wording than the state: state 1 is "Ativo", while a state such
    // as 9 is "Baixado".
    EXPECT_EQ(chequePortfolioText(9), QStringLiteral("Baixado"));
}

TEST_F(ChequesTest, TheStateChangeFormDisablesTheOptionsOfTheState)
{
    // State 2 bars options 1, 2 and 5, and the labels compared below must be exactly those, in
    // option order.
    cheque(QStringLiteral("000010"), 2, 500);
    Tfrmcheque_baixa form(*m_modulo, &m_reports, QStringLiteral("000010"));
    QStringList disabled;
    for (int n = 0; n < kChequeOptions; ++n)
        if (!form.option(n)->isEnabled())
            disabled << form.option(n)->text();
    EXPECT_EQ(disabled,
              (QStringList{"&1 - 1º Deposito", "&2 - 2º Depósito", "&5 - 2ª Devolução"}));
    form.choose(3);
    // The form is never shown, so isVisible would be false for its panels in any case. isHidden
    // tells whether the form itself hid the panel.
    EXPECT_FALSE(form.pconta()->isHidden());
    EXPECT_FALSE(form.pdesconto()->isHidden());
    form.choose(6);
    EXPECT_TRUE(form.pconta()->isHidden());
}

// Option 3 writes two bank movements, a credit of the full value and a debit of the discount. The
// confirmation is replaced by a callback, so no modal form opens and the test can write each
// movement itself.
TEST_F(ChequesTest, ADiscountWithBothMovementsConfirmedMovesTheBalanceByTheNet)
{
    cheque(QStringLiteral("000010"), 1, 1000);
    Tfrmcheque_baixa form(*m_modulo, &m_reports, QStringLiteral("000010"));
    int confirmed = 0;
    form.setConfirmation([&](const BankMovement &m) {
        ++confirmed;
        // A transaction opened here must join the one the state change already holds. If it were
        // the outer one, the movement would be committed apart from the cheque and could survive a
        // failed change.
        kd::db::Transaction joined(m_modulo->Conexao);
        EXPECT_FALSE(joined.isOuter());
        BankMovementWriter(*m_modulo).write(joined, m);
        joined.commit();
        return true;
    });
    form.choose(3);
    form.DATA_BAIXA()->setDate(QDate(2026, 3, 20));
    form.edit("CODCONTA")->setText(QStringLiteral("12345-6"));
    // Setting text from code doesn't leave the field, so the leave handlers are called by hand.
    // This one resolves the typed number 12345-6 to the account code 000001 seen in the saved row.
    form.leaveAccount();
    form.edit("DESCONTO")->setText(QStringLiteral("30,00"));
    // Leaving the discount recalculates the net value: 1000,00 less 30,00 gives 970,00.
    form.leaveDiscount();
    EXPECT_EQ(form.edit("LIQUIDO")->text(), QStringLiteral("970,00"));
    m_script.answer(Button::Yes);
    ASSERT_TRUE(form.gravar());
    EXPECT_EQ(confirmed, 2);
    // Movement codes are generated, so they are read back instead of fixed: the credit has the
    // lower code because it is written first. The debit is stored with a negative amount as well
    // as the letter D, and both carry the cheque's number as their document.
    EXPECT_EQ(bankRows(), (QStringList{committed("SELECT MIN(CODIGO) FROM C000042").toString()
                                           + "|000001|1000|C|DEPOSITO EM CHEQUE|CH000010",
                                       committed("SELECT MAX(CODIGO) FROM C000042").toString()
                                           + "|000001|-30|D|DESCONTO DE CHEQUE|CH000010"}));
    // 500 + 1000 - 30.
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 1470);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT SITUACAO || '|' || CAST(LIQUIDO AS NUMERIC(15,2)) "
                                 "|| '|' || CODCONTA_CORRENTE || '|' || CODCONTA FROM C000040"))
            .toString(),
        QStringLiteral("4|970.00|000001|12345-6"));
}

// Same path as the discount, but with the real confirmation form. No callback is set, so gravar
// opens it modally and the runner acts on it while that call is still waiting.
TEST_F(ChequesTest, ADepositConfirmedInTheConfirmationFormCommitsWithTheState)
{
    cheque(QStringLiteral("000010"), 1, 500);
    Tfrmcheque_baixa form(*m_modulo, &m_reports, QStringLiteral("000010"));
    form.choose(1);
    form.DATA_BAIXA()->setDate(QDate(2026, 3, 20));
    form.edit("CODCONTA")->setText(QStringLiteral("12345-6"));
    form.leaveAccount();
    m_script.answer(Button::Yes);
    // The runner must be armed before gravar, which doesn't return until the modal form is closed.
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmcontacorrente_lancamento2>([this](Tfrmcontacorrente_lancamento2 &w) {
        EXPECT_EQ(w.edit("HISTORICO")->text(), QStringLiteral("DEPOSITO EM CHEQUE"));
        EXPECT_EQ(w.edit("TIPO")->text(), QStringLiteral("C"));
        // Still inside the state change: nothing is visible to others yet.
        EXPECT_TRUE(w.gravar());
        // The confirmation form has saved, yet its transaction is nested in the state change, so
        // the committed count stays 0 until the outer save ends.
        EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
        w.accept();
    });
    ASSERT_TRUE(form.gravar());
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(rows(QStringLiteral("C000042")), 1);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 1000);
    // A first deposit puts the chosen day in the first deposit and settlement dates and empties
    // the seeded first return, 2026-03-02.
    EXPECT_EQ(dates(QStringLiteral("000010")), QStringLiteral("2026-03-20|-|-|-|2026-03-20"));
    EXPECT_EQ(
        committed(QStringLiteral("SELECT CAST(LIQUIDO AS NUMERIC(15,2)) FROM C000040")).toString(),
        QStringLiteral("500"));
}

// The two extremes of the date handling: option 0 returns the cheque to state 1 with all five
// dates null, and option 7 puts the same day in all five.
TEST_F(ChequesTest, UndoEmptiesEveryDateAndStopFillsAllFour)
{
    cheque(QStringLiteral("000010"), 5, 200);
    {
        // The inner scope destroys this form before the next one loads the cheque, so the second
        // form starts from the state the undo saved.
        Tfrmcheque_baixa undo(*m_modulo, &m_reports, QStringLiteral("000010"));
        undo.choose(0);
        ASSERT_TRUE(undo.gravar());
    }
    EXPECT_EQ(dates(QStringLiteral("000010")), QStringLiteral("-|-|-|-|-"));
    EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt(), 1);
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);

    Tfrmcheque_baixa stop(*m_modulo, &m_reports, QStringLiteral("000010"));
    stop.choose(7);
    stop.DATA_BAIXA()->setDate(QDate(2026, 5, 4));
    // Answering No leaves the save valid: the cheque still goes to state 8.
    m_script.answer(Button::No);
    ASSERT_TRUE(stop.gravar());
    EXPECT_EQ(dates(QStringLiteral("000010")),
              QStringLiteral("2026-05-04|2026-05-04|2026-05-04|2026-05-04|2026-05-04"));
    EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt(), 8);
}

// Separates two cases. Without an option the save is refused, while with an option but no account
// the state change goes through and only the bank movement is left out.
TEST_F(ChequesTest, NoOptionOrAMissingAccountStillWritesNoMovement)
{
    cheque(QStringLiteral("000010"), 1, 200);
    Tfrmcheque_baixa form(*m_modulo, &m_reports, QStringLiteral("000010"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(form.gravar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Selecione uma opção!"));
    form.choose(4);
    // Answers are used in the order queued: Yes accepts the question about the movement, then Ok
    // closes the message that the account wasn't found.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    ASSERT_TRUE(form.gravar());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Conta Corrente não encontrada no sistema!"));
    // gravar returned true and option 4 took the cheque from state 1 to 5, although no movement
    // was written.
    EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt(), 5);
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
}

// The date of a state change is typed: an impossible or a missing one is refused by "Data:",
// keeps what was typed, and neither the cheque's state nor the bank moves.
TEST_F(ChequesTest, AnImpossibleOrMissingDateOfTheChangeIsRefusedAndChangesNothing)
{
    cheque(QStringLiteral("000010"), 1, 200);
    // Read before the loop, so each refused attempt is compared with the starting state. Option 4
    // would have moved it from 1 to 5.
    const int situation = committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt();
    // A day that doesn't exist, a five-digit year and an empty box must all take the same refusal.
    for (const char *typed : {"31/02/2027", "28/12/20262", ""}) {
        SCOPED_TRACE(typed);
        Tfrmcheque_baixa form(*m_modulo, &m_reports, QStringLiteral("000010"));
        form.choose(4);
        form.DATA_BAIXA()->setText(QString::fromLatin1(typed));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(form.gravar());
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("\"Data:\"")))
            << m_script.calls().last().text.toStdString();
        EXPECT_EQ(form.DATA_BAIXA()->text(), QString::fromLatin1(typed));
        EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt(), situation);
        EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    }
}

// Rows exist only for cheques that were saved. Opening the form and closing it at once leaves
// none, and neither does a value typed after the last save.
TEST_F(ChequesTest, TheCaptureFormLeavesExactlyTheSavedCheques)
{
    // Customer and sale reach the form through the module, so both are set before it is built. The
    // saved rows carry them in CODCLIENTE and CODVENDA.
    m_modulo->cheque_codcliente = QStringLiteral("000005");
    m_modulo->cheque_coddocumento = QStringLiteral("000777");
    {
        Tfrmcheque_avulso closedAtOnce(*m_modulo);
        closedAtOnce.reject();
    }
    EXPECT_EQ(rows(QStringLiteral("C000040")), 0);

    Tfrmcheque_avulso form(*m_modulo);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(form.gravar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o valor!"));
    // One form saves several cheques in a row, so each pass fills value and due date again before
    // saving.
    for (const char *value : {"150,00", "80,50"}) {
        form.fields()->edit("VALOR")->setText(QString::fromLatin1(value));
        form.fields()->edit("VENCIMENTO")->setText(QStringLiteral("10/04/2026"));
        ASSERT_TRUE(form.gravar());
    }
    // This third value is never saved, so rejecting the form must leave the count at the two
    // cheques of the loop.
    form.fields()->edit("VALOR")->setText(QStringLiteral("99,00"));
    form.reject();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000040 WHERE CODVENDA = '000777' "
                                       "AND CODCLIENTE = '000005' AND SITUACAO = 1"))
                  .toInt(),
              2);
    EXPECT_EQ(rows(QStringLiteral("C000040")), 2);
}

// Here the caller already holds a transaction, so the form's save must join it: the cheque becomes
// visible with the caller's commit and not before.
TEST_F(ChequesTest, TheCaptureFormInsideTheClosingCommitsWithIt)
{
    m_modulo->cheque_codcliente = QStringLiteral("000005");
    m_modulo->cheque_coddocumento = QStringLiteral("000778");
    {
        kd::db::Transaction closing(m_modulo->Conexao);
        Tfrmcheque_avulso form(*m_modulo);
        // A refused cheque leaves the closing whole.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(form.gravar());
        form.fields()->edit("VALOR")->setText(QStringLiteral("10"));
        form.fields()->edit("VENCIMENTO")->setText(QStringLiteral("10/04/2026"));
        ASSERT_TRUE(form.gravar());
        // The form reported success, but the committed count is still 0 because the closing
        // transaction is open.
        EXPECT_EQ(rows(QStringLiteral("C000040")), 0);
        closing.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("C000040")), 1);
}

// Seeds one cheque for each state, coded 000011 to 000019 with values 10 to 90, so the size of a
// filtered list tells which states it took in.
TEST_F(ChequesTest, ThePortfolioFiltersBySituationAndRefusesDeletingASettledCheque)
{
    for (int state = 1; state <= 9; ++state)
        cheque(QStringLiteral("00001%1").arg(state), state, state * 10);
    Tfrmcheque_menu menu(*m_modulo, m_reports);
    // The initial filter lists only active cheques: one row with a total of 10,00, the value of
    // state 1.
    menu.filtrar();
    ASSERT_EQ(menu.cheques().size(), 1);
    EXPECT_EQ(menu.box("rtotal")->text(), QStringLiteral("10,00"));
    menu.combo_situacao()->setCurrentText(QStringLiteral("Baixados"));
    menu.filtrar();
    // "Baixados" covers states 2 to 9, eight cheques, whereas "Sustado" below picks state 8 alone.
    EXPECT_EQ(menu.cheques().size(), 8);
    EXPECT_EQ(menu.box("rquantidade")->text(), QStringLiteral("8"));
    menu.combo_situacao()->setCurrentText(QStringLiteral("Sustado"));
    menu.filtrar();
    ASSERT_EQ(menu.cheques().size(), 1);
    EXPECT_EQ(menu.cheques().first().state, 8);
    menu.combo_situacao()->setCurrentText(QStringLiteral("Todos"));
    // Leaving the customer box pads the typed 5 to the six-digit code and adds the name.
    menu.ecliente()->setText(QStringLiteral("5"));
    ASSERT_TRUE(menu.customerEntered());
    EXPECT_EQ(menu.ecliente()->text(), QStringLiteral("000005 MARIA"));
    menu.filtrar();
    EXPECT_EQ(menu.cheques().size(), 9);

    // The current row is the first (state 1 due first? all share a date: code order).
    menu.grid()->selectRow(1);
    ASSERT_EQ(menu.current()->state, 2);
    m_script.answer(Button::Ok);
    // The cheque in state 2 is no longer active, so the deletion ends in a message and the row
    // count stays at 9.
    menu.excluir();
    EXPECT_EQ(rows(QStringLiteral("C000040")), 9);
    menu.grid()->selectRow(0);
    // No answer is queued here: the active cheque is deleted without a dialog and the deletion is
    // logged.
    menu.excluir();
    EXPECT_EQ(rows(QStringLiteral("C000040")), 8);
    EXPECT_EQ(m_reports.log.last(),
              QStringLiteral("3:Excluiu Cheque - Nr: CH000011 CodCliente: 000005"));

    menu.ecliente()->setText(QStringLiteral("999"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(menu.customerEntered());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Cliente não encontrado! Favor verificar!"));
}

// The due period typed by keys over a period that lists nothing: a date without separators
// bounds the list; an impossible day or a five-digit year is refused by the box's caption and
// kept to mend, and the list stays as it was instead of coming back with every cheque.
TEST_F(ChequesTest, ThePortfolioPeriodTypedByKeysBoundsTheListOrIsRefused)
{
    cheque(QStringLiteral("000011"), 1, 10);
    // The second cheque falls due in 2028, so the valid typed day, 15/03/2027, lies between the
    // two due dates and must list only 000011.
    exec(QStringLiteral("INSERT INTO C000040 (CODIGO, CODCLIENTE, NUMERO, VENCIMENTO, VALOR, "
                        "SITUACAO) VALUES ('000012', '000005', 'CH000012', ?, 20, 1)"),
         {QDate(2028, 5, 2).startOfDay()});
    Tfrmcheque_menu menu(*m_modulo, m_reports);
    // Focus and key events need a shown, active window, so the form is displayed here, unlike in
    // the tests that only call methods.
    menu.show();
    QApplication::setActiveWindow(&menu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    ASSERT_EQ(menu.cheques().size(), 2);
    auto *ate = menu.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit2"));
    ASSERT_NE(ate, nullptr);
    EXPECT_EQ(ate->text(), QStringLiteral("31/12/2100"));
    auto *filtrar = menu.findChild<QPushButton *>(QStringLiteral("bfiltrar"));
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Starting from a period that lists nothing separates the outcomes: one row means the
        // typed date was applied, no rows means the list was left alone, and two would mean the
        // bound was dropped.
        ate->setDate(QDate(2026, 1, 1));
        menu.filtrar();
        ASSERT_TRUE(menu.cheques().isEmpty());
        m_script.clear();
        ate->setFocus(Qt::TabFocusReason);
        ate->selectAll();
        QTest::keyClicks(ate, QString::fromLatin1(c.typed));
        QTest::keyClick(ate, Qt::Key_Tab);
        // The answer is queued after Tab because this box complains when the filter button is
        // pressed, not when it is left.
        if (!c.read.isValid())
            m_script.answer(Button::Ok);
        QTest::mouseClick(filtrar, Qt::LeftButton);
        if (c.read.isValid()) {
            EXPECT_TRUE(m_script.calls().isEmpty());
            EXPECT_EQ(ate->text(), QStringLiteral("15/03/2027"));
            ASSERT_EQ(menu.cheques().size(), 1);
            EXPECT_EQ(menu.cheques().first().code, QStringLiteral("000011"));
            continue;
        }
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text,
                  QStringLiteral("A data digitada em \"Vencimento:\" não é uma data válida: "
                                 "\"%1\"!")
                      .arg(QString::fromLatin1(c.typed)));
        // The refusal returns the focus to the box with the typed text intact, so the user can
        // correct it at once.
        EXPECT_TRUE(ate->hasFocus());
        EXPECT_EQ(ate->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(menu.cheques().isEmpty());
        EXPECT_EQ(menu.grid()->rowCount(), 0);
    }
    // An emptied end does not bound the period.
    ate->clear();
    menu.filtrar();
    EXPECT_EQ(menu.cheques().size(), 2);
}

// Both report variants must list the same cheques, checked first in the row set and then in the
// text of the exported PDF.
TEST_F(ChequesTest, TheReportsListTheChequesOfCustomersInTheRegisterWithTheirState)
{
    cheque(QStringLiteral("000010"), 1, 100);
    cheque(QStringLiteral("000011"), 5, 40);
    cheque(QStringLiteral("000012"), 1, 60);
    // Customer 000404 isn't in C000007, so this cheque of 60 must be missing from the rows and the
    // total.
    exec(QStringLiteral("UPDATE C000040 SET CODCLIENTE = '000404' WHERE CODIGO = '000012'"));
    // FormShow takes the start of the period from this row, which makes the period begin on the
    // day the seeded cheques fall due. Being an update, it works only if the row is already there.
    exec(QStringLiteral("UPDATE C000045 SET DATA = ? WHERE CODIGO = '000099'"),
         {QDate(2026, 4, 1).startOfDay()});
    kd::bank::Tfrmlista_cheque2 list(*m_modulo, m_reports);
    list.FormShow();
    EXPECT_EQ(list.datai()->date(), QDate(2026, 4, 1));
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name form the folder, which keeps these PDFs apart from those of other tests.
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir().mkpath(folder);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        list.combo_relatorio()->setCurrentIndex(variant);
        const QString pdf = folder + QStringLiteral("/cheques_%1.pdf").arg(variant);
        // The runner takes the place of the preview window. The assertion inside it ends only this
        // lambda, so a failed export doesn't stop the test body at once.
        list.setPreviewRunner([&pdf](kd::report::Report &r) {
            EXPECT_EQ(r.warnings(), QStringList());
            ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        });
        ASSERT_TRUE(list.visualizar());
        // The cheque of a customer missing from the register is left out.
        ASSERT_EQ(list.cheques().rowCount(), 2);
        QStringList states = {list.cheques().at(0, QStringLiteral("SIT")).toString(),
                              list.cheques().at(1, QStringLiteral("SIT")).toString()};
        // Sorted so that the check doesn't depend on the row order of either variant.
        states.sort();
        EXPECT_EQ(states, (QStringList{"ATIVO", "Dev.1a.vez"}));
        QProcess text;
        // The external program pdftotext has to be installed. If it can't start, waitForFinished
        // returns false and the test stops here.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("RELATÓRIO DE CHEQUES"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Dev.1a.vez")));
        // 100 + 40. The cheque of 60 would have made it 200,00.
        EXPECT_TRUE(out.contains(QStringLiteral("140,00")));
    }
    list.combo_situacao()->setCurrentText(QStringLiteral("ATIVO"));
    list.setPreviewRunner([](kd::report::Report &) {});
    ASSERT_TRUE(list.visualizar());
    EXPECT_EQ(list.cheques().rowCount(), 1);
}

// Walks through the entry form as a user would: customer, account picker, dates, refusals, and
// finally a save that is logged.
TEST_F(ChequesTest, TheEntryFormChecksAndLogsEachSave)
{
    exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO) VALUES ('237', 'BRADESCO')"));
    // This earlier cheque gives the customer a known account, 555-1 at bank 237, for the picker to
    // offer.
    cheque(QStringLiteral("000010"), 1, 100);
    kd::bank::Tfrmcheque entry(*m_modulo, m_reports, {});
    kd::bank::ChequeFields *f = entry.fields();
    f->edit("CODCLIENTE")->setText(QStringLiteral("5"));
    kd::ui::ModalRunner picker;
    picker.whenShown<kd::bank::Tfrmcheque_conta>(
        [](kd::bank::Tfrmcheque_conta &w) { w.choose(0); });
    // Leaving the customer opens the picker modally. The runner chooses its first row, which fills
    // account and bank, while the holder comes from the customer's name.
    f->leaveCustomer();
    EXPECT_TRUE(picker.called());
    EXPECT_EQ(f->edit("CODCLIENTE")->text(), QStringLiteral("000005"));
    EXPECT_EQ(f->edit("CONTA")->text(), QStringLiteral("555-1"));
    EXPECT_EQ(f->edit("CODBANCO")->text(), QStringLiteral("237"));
    EXPECT_EQ(f->edit("TITULAR")->text(), QStringLiteral("MARIA"));

    f->edit("EMISSAO")->setText(QStringLiteral("31/02/2026"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(f->leaveDate(f->edit("EMISSAO")));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Data Inválida"));
    // Put right before going on, so the refusals below come from the value and the due date and
    // not from this box.
    f->edit("EMISSAO")->setText(QStringLiteral("10/04/2026"));

    struct Step
    {
        const char *valor;
        const char *vencimento;
        const char *message;
    };
    // Each step breaks a single rule and keeps the other field valid, so the message shows which
    // check refused the save.
    const Step steps[] = {{"0", "10/05/2026", "Favor informar o valor!"},
                          {"75,00", "", "Favor informar a data de vencimento!"}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.message);
        f->edit("VALOR")->setText(QString::fromLatin1(s.valor));
        f->edit("VENCIMENTO")->setText(QString::fromLatin1(s.vencimento));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(entry.gravar());
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(s.message));
    }
    f->edit("VENCIMENTO")->setText(QStringLiteral("10/05/2026"));
    f->edit("NUMERO")->setText(QStringLiteral("850001"));
    ASSERT_TRUE(entry.gravar());
    EXPECT_EQ(m_reports.log.last(),
              QStringLiteral("1:Incluiu Cheque - Nr: 850001 Cliente: MARIA"));
    // The seeded cheque is still in the table, so the new one is looked up by the code the form
    // gave it.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT SITUACAO FROM C000040 WHERE CODIGO = ?"), {entry.code()})
            .toInt(),
        1);
}

// Each date of a new cheque typed by keys and left by Tab, then saved: a date without
// separators is shown with them and saved as that day; an impossible day or a five-digit year
// is refused as it is left ("Data Inválida") and kept to mend, and the save refuses it by its
// caption instead of saving the cheque without it. Entering another date keeps a typed issue.
TEST_F(ChequesTest, TheEntryFormsDatesTypedByKeysAreSavedAsTheyReadOrRefused)
{
    const struct
    {
        const char *box;
        const char *column;
    } dates[] = {
        {"EMISSAO", "EMISSAO"}, {"DATA_CONTA", "DATA_CONTA"}, {"VENCIMENTO", "VENCIMENTO"}};
    for (const auto &date : dates) {
        SCOPED_TRACE(date.box);
        for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
            SCOPED_TRACE(c.typed);
            // Emptied for each case, so the query without a WHERE clause below can only find the
            // cheque just saved.
            exec(QStringLiteral("DELETE FROM C000040"));
            m_script.clear();
            kd::bank::Tfrmcheque entry(*m_modulo, m_reports, {});
            entry.show();
            QApplication::setActiveWindow(&entry);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
            kd::bank::ChequeFields *f = entry.fields();
            f->edit("CODCLIENTE")->setText(QStringLiteral("000005"));
            f->edit("VALOR")->setText(QStringLiteral("75,00"));
            // A valid due date is set first, so the save can't fail for lack of one. When
            // VENCIMENTO is the box under test, the typed text replaces it.
            f->edit("VENCIMENTO")->setText(QStringLiteral("10/05/2026"));
            auto *box = qobject_cast<kd::ui::DateBox *>(f->edit(date.box));
            ASSERT_NE(box, nullptr);
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            // The answer must be waiting before Tab, since these boxes refuse a bad date as they
            // are left. The portfolio's period box does so only on filtering.
            if (!c.read.isValid())
                m_script.answer(Button::Ok);
            QTest::keyClick(box, Qt::Key_Tab);
            if (c.read.isValid()) {
                EXPECT_TRUE(m_script.calls().isEmpty());
                EXPECT_EQ(box->text(), QStringLiteral("15/03/2027"));
                // The next date entered keeps the issue typed.
                f->edit("VENCIMENTO")->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(entry.gravar()) << m_script.problems().join('\n').toStdString();
                EXPECT_EQ(committed(QStringLiteral("SELECT CAST(%1 AS DATE) FROM C000040")
                                        .arg(QString::fromLatin1(date.column)))
                              .toDate(),
                          c.read);
                continue;
            }
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Data Inválida"));
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            // The same text is refused a second time by the save, with a message naming the box
            // and the text, so a second answer is needed.
            m_script.answer(Button::Ok);
            EXPECT_FALSE(entry.gravar());
            ASSERT_EQ(m_script.calls().size(), 2);
            EXPECT_EQ(m_script.calls()[1].text,
                      QStringLiteral("A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                          .arg(box->caption(), QString::fromLatin1(c.typed)));
            EXPECT_EQ(rows(QStringLiteral("C000040")), 0);
        }
    }
}

// The type box accepts D or C in either case: "x" is refused, while "d" is taken and stored as
// "D".
TEST_F(ChequesTest, TheConfirmationFormTakesOnlyDebitOrCredit)
{
    BankMovement m;
    m.account = QStringLiteral("000001");
    // The amount is given without a sign. The direction makes it -40 in the written row and brings
    // the balance to 460.
    m.amount = 40;
    m.history = QStringLiteral("CHEQUE DEVOLVIDO");
    m.direction = Direction::Debit;
    Tfrmcontacorrente_lancamento2 form(*m_modulo, m, &m_reports);
    form.edit("TIPO")->setText(QStringLiteral("x"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(form.gravar());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Favor Digitar \"D\" para Débito ou \"C\" para Crédito"));
    form.edit("TIPO")->setText(QStringLiteral("d"));
    ASSERT_TRUE(form.gravar());
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 460);
    // The row ends with an empty field because this movement was given no document.
    EXPECT_EQ(bankRows(), QStringList{form.written().code + "|000001|-40|D|CHEQUE DEVOLVIDO|"});
}
