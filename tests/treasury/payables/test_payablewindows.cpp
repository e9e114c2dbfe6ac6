/*
 * Drives the windows of the payables through their widgets, found by object name, and then checks
 * the rows they leave in the database. Messages and modal forms block the call that opens them, so
 * a test first queues the answer in m_script or registers a body with closedAfter(), and only then
 * starts the action. The services given to the list record log-in requests and log lines in asked
 * and logged. Expected amounts are traced through the payables, the safe, the bank and the cash
 * rows.
 */
#include "payablesfixture.h"

#include "platform/ui/modalrunner.h"
#include "treasury/payables/tfrmcontaspagar.h"
#include "treasury/payables/tfrmcontaspagar_data.h"
#include "treasury/payables/tfrmcontaspagar_ficha.h"
#include "treasury/payables/tfrmcontaspagar_pgto.h"

#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kd::payables;
using kd::dialogs::Button;

namespace {

// Opens the windows with recording services and holds the helpers that find widgets, select rows
// and answer modal forms.
class PayableWindowsTest : public kd::testing::PayablesFixture
{
protected:
    void TearDown() override
    {
        // Every message of the windows was one the test expected.
        EXPECT_EQ(m_script.problems(), QStringList());
        PayablesFixture::TearDown();
    }

    // The window keeps lambdas that point to this fixture, so it must not outlive the test. The
    // tests hold it in a local pointer, which is gone before TearDown().
    std::unique_ptr<Tfrmcontaspagar> openList()
    {
        PayablesServices s;
        // authorised is read at each call and not when the window is opened, so a test can refuse
        // the log-in halfway through.
        s.autentica = [this](const QString &funcao, int nivel) {
            asked << funcao + QStringLiteral("/") + QString::number(nivel);
            return authorised;
        };
        s.autentica_caixa = [this](QWidget *, const QString &funcao, int) {
            asked << funcao;
            return true; // stays on the general cash
        };
        s.logUC = [this](const QString &text, int) { logged << text; };
        s.forms = &m_forms;
        // A fixed day keeps the results independent of the clock.
        s.today = [] { return kPayDay; };
        auto window = std::make_unique<Tfrmcontaspagar>(*m_modulo, std::move(s));
        window->show();
        return window;
    }

    // The entry is never shown: the tests fill its fields and call its methods directly.
    std::unique_ptr<Tfrmcontaspagar_ficha> openEntry()
    {
        auto entry = std::make_unique<Tfrmcontaspagar_ficha>(
            *m_modulo, &m_forms, [this](const QString &text, int) { logged << text; });
        return entry;
    }

    // Supplier, account, invoice, history and amount typed into the entry.
    static void typeDocument(Tfrmcontaspagar_ficha &entry, const QString &supplier, double amount)
    {
        entry.findChild<kd::ui::DateBox *>(QStringLiteral("edata_emissao"))
            ->setDate(QDate(2026, 1, 31));
        auto *code = entry.findChild<kd::ui::CodeField *>(QStringLiteral("efornecedor"));
        code->setText(supplier);
        // Setting the text alone is not enough: leaving the field completes the code and looks it
        // up, so that "1" finds supplier 000001.
        code->leave();
        auto *account = entry.findChild<kd::ui::CodeField *>(QStringLiteral("econta"));
        account->setText(QStringLiteral("201"));
        account->leave();
        entry.findChild<QLineEdit *>(QStringLiteral("enotafiscal"))
            ->setText(QStringLiteral("123"));
        entry.findChild<QLineEdit *>(QStringLiteral("ehistorico"))
            ->setText(QStringLiteral("MERCADORIAS"));
        entry.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(amount);
    }

    // body acts on the form once shown; a form it leaves open is cancelled, so that a failure
    // never leaves the test waiting on it.
    template<typename T>
    static void closedAfter(kd::ui::ModalRunner &runner, std::function<void(T &)> body)
    {
        // The body is copied into the runner because it runs later, from inside the call that
        // opens the form. A form that saved has already closed itself, hence the test for
        // visibility before it is cancelled.
        runner.whenShown<T>([body](T &form) {
            body(form);
            if (form.isVisible())
                form.reject();
        });
    }

    // The default name is the grid of the list window; the other forms pass their own. The name
    // must exist, because callers use the result without a check.
    static QTableWidget *grid(QWidget &w, const char *name = "wwDBGrid1")
    {
        return w.findChild<QTableWidget *>(QString::fromLatin1(name));
    }

    static QString label(QWidget &w, const char *name)
    {
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    // This toggles, so a second call on the same row would take it out of the selection. Rows
    // selected earlier stay selected.
    static void select(Tfrmcontaspagar &w, int row)
    {
        grid(w)->setCurrentCell(row, 2);
        w.toggleCurrent();
    }

    // The index in list() is also the row in the grid, and callers pass it to setCurrentCell(). It
    // has to be looked up again after anything that filters or sorts, and it is -1 when the code
    // is not listed.
    int rowOf(const Tfrmcontaspagar &w, const QString &code)
    {
        for (int i = 0; i < w.list().rows().size(); ++i)
            if (w.list().rows()[i].payable.code == code)
                return i;
        return -1;
    }

    // Gives an empty text when no message has been shown yet, so that a comparison fails instead
    // of reading an empty list.
    QString lastMessage() const
    {
        return m_script.calls().isEmpty() ? QString() : m_script.calls().last().text;
    }

    int payables() { return count(QStringLiteral("C000046")); }

    // amount must already be net of the discount: 70.00 with a discount of 5.00 is paid with
    // 65.00.
    static PaymentRequest fromTheSafe(const QString &code, double discount, double amount)
    {
        PaymentRequest r;
        r.payables = {{code, discount, 0}};
        r.date = kPayDay;
        r.safe = amount;
        return r;
    }

    bool authorised = true;
    // Both lists grow during a whole test, so a test that expects no log line after an earlier
    // success clears logged first.
    QStringList asked, logged;
};

} // namespace

TEST_F(PayableWindowsTest, EntrySplitsIntoMonthsWithTheRemainderOnTheLast)
{
    auto entry = openEntry();
    typeDocument(*entry, QStringLiteral("1"), 100.0);
    EXPECT_EQ(entry->findChild<QLineEdit *>(QStringLiteral("lefornecedor"))->text(),
              QStringLiteral("DISTRIBUIDORA NORTE"));
    // The number of instalments is typed as text, and the button then fills the grid from the
    // emission of 31 January.
    entry->findChild<QLineEdit *>(QStringLiteral("eqtde"))->setText(QStringLiteral("3"));
    entry->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    const QList<Instalment> rows = entry->instalments();
    ASSERT_EQ(rows.size(), 3);
    const QDate dues[] = {{2026, 2, 28}, {2026, 3, 31}, {2026, 4, 30}};
    const double values[] = {33.33, 33.33, 33.34};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].due, dues[i]);
        EXPECT_DOUBLE_EQ(rows[i].value, values[i]);
        EXPECT_EQ(rows[i].document, QStringLiteral("000123/") + QString::number(i + 1));
    }
    EXPECT_EQ(label(*entry, "ltotal"), QStringLiteral("100,00"));

    // One instalment typed as 33.40: 100.07 is refused and nothing is written.
    grid(*entry, "grid")->item(0, 3)->setData(Qt::EditRole, 33.40);
    EXPECT_EQ(label(*entry, "ltotal"), QStringLiteral("100,07"));
    // The answer is queued first, because gravar() does not return until its message is closed.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(entry->gravar());
    EXPECT_EQ(lastMessage(), QStringLiteral("O valor total das prestação não confere com o valor "
                                            "da Nota Fiscal! Favor verificar!"));
    EXPECT_EQ(payables(), 0);

    // Back at 33.33 the total is 100.00 again, and the same form can be saved after its refusal.
    grid(*entry, "grid")->item(0, 3)->setData(Qt::EditRole, 33.33);
    ASSERT_TRUE(entry->gravar());
    ASSERT_EQ(entry->written().size(), 3);
    EXPECT_EQ(payables(), 3);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000046")), 100.0);
    const QString last = entry->written().last();
    EXPECT_EQ(column(last, QStringLiteral("DOCUMENTO")).toString(), QStringLiteral("000123/3"));
    EXPECT_EQ(column(last, QStringLiteral("NOTAFISCAL")).toString(), QStringLiteral("000123"));
    EXPECT_EQ(column(last, QStringLiteral("CONTA_FIXA")).toInt(), 0);
    // One log line covers the whole entry and names the last document. The refused attempt before
    // it left none.
    EXPECT_EQ(logged, QStringList{QStringLiteral(
                          "Inclui Conta a Pagar Conta Nr: 000123/3 Fornecedor: 000001")});

    // The same invoice, supplier and due date again: the question; No writes nothing.
    auto again = openEntry();
    // The full code gives the same supplier as "1" did, so the two entries collide.
    typeDocument(*again, QStringLiteral("000001"), 100.0);
    again->findChild<QLineEdit *>(QStringLiteral("eqtde"))->setText(QStringLiteral("3"));
    again->gerar();
    m_script.answer(Button::No);
    EXPECT_FALSE(again->gravar());
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Já existe uma NOTA FISCAL Cadastrada")));
    EXPECT_EQ(payables(), 3);
}

TEST_F(PayableWindowsTest, FixedBillsMissingSuppliersAndEmptyGrids)
{
    // "Conta FIXA" of 150.00: one instalment a month later, stored as a fixed bill.
    auto fixed = openEntry();
    typeDocument(*fixed, QStringLiteral("1"), 150.0);
    // Ticking the box creates the single instalment at once, so the amount has to be typed before
    // it. The button that generates instalments is then disabled.
    fixed->findChild<QCheckBox *>(QStringLiteral("cbfixa"))->setChecked(true);
    EXPECT_FALSE(fixed->findChild<QPushButton *>(QStringLiteral("bgerar"))->isEnabled());
    ASSERT_EQ(fixed->instalments().size(), 1);
    EXPECT_EQ(fixed->instalments()[0].due, QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(fixed->instalments()[0].value, 150.0);
    ASSERT_TRUE(fixed->gravar());
    EXPECT_EQ(column(fixed->written()[0], QStringLiteral("CONTA_FIXA")).toInt(), 1);

    // Ticking it with no amount unticks it.
    auto zero = openEntry();
    auto *tick = zero->findChild<QCheckBox *>(QStringLiteral("cbfixa"));
    // A new entry starts without an amount, so the tick is taken back within this call.
    tick->setChecked(true);
    EXPECT_FALSE(tick->isChecked());

    // No supplier: refused, nothing written.
    logged.clear();
    auto nobody = openEntry();
    typeDocument(*nobody, QString(), 50.0);
    nobody->gerar();
    m_script.answer(Button::Ok);
    EXPECT_FALSE(nobody->gravar());
    EXPECT_EQ(lastMessage(), QStringLiteral("Fornecedor não encontrado! Favor verificar!"));
    // The one row is the fixed bill from the start of the test.
    EXPECT_EQ(payables(), 1);

    // An empty grid writes and logs nothing.
    auto empty = openEntry();
    // gerar() is not called, so the grid has no rows. Saving that counts as a success and returns
    // true.
    typeDocument(*empty, QStringLiteral("1"), 0.0);
    EXPECT_TRUE(empty->gravar());
    EXPECT_EQ(payables(), 1);
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(PayableWindowsTest, PaymentFromTheSafeAndABankThroughTheWindows)
{
    const QString first = addPayable(100.0, QDate(2026, 3, 5), false, QStringLiteral("000123/1"));
    const QString second = addPayable(50.0, QDate(2026, 3, 8), false, QStringLiteral("000124/1"));
    auto w = openList();
    ASSERT_EQ(w->list().rows().size(), 2);
    select(*w, 0);
    select(*w, 1);
    EXPECT_EQ(label(*w, "lselecao"), QStringLiteral("150,00"));

    kd::ui::ModalRunner runner;
    // This body runs inside pagamento() below, once the payment form is on screen.
    closedAfter<Tfrmcontaspagar_pgto>(runner, [](Tfrmcontaspagar_pgto &pay) {
        // Column 4 is the discount and row 0 the payable of 100.00. The total to pay drops from
        // 150.00 to 140.00 at once.
        grid(pay, "grid")->item(0, 4)->setData(Qt::EditRole, 10.0); // discount on the 100.00
        EXPECT_EQ(label(pay, "rpago"), QStringLiteral("140,00"));
        // The means must add up to the 140.00 to pay: 100.00 from the safe and 40.00 from the
        // bank.
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ecaixa"))->setValue(100.0);
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ebanco"))->setValue(40.0);
        pay.findChild<QLineEdit *>(QStringLiteral("econta"))->setText(QStringLiteral("12345-6"));
        EXPECT_EQ(label(pay, "lsoma"), QStringLiteral("140,00"));
        EXPECT_TRUE(pay.gravar());
    });
    w->pagamento();
    // If the form never opened, none of the checks in the body would have run and the test could
    // pass without them.
    ASSERT_TRUE(runner.called());

    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), -100.0);
    // Only the bank part appears among the cash rows; the 100.00 from the safe is in C000138
    // alone.
    EXPECT_EQ(cashRows(), QStringList{QStringLiteral("26|0.00|-40.00")});
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000042")), -40.0);
    EXPECT_DOUBLE_EQ(saldo(), -40.0);
    // Two means were used, so both payables carry 99, although the cash row itself carries 26.
    for (const QString &code : {first, second})
        EXPECT_EQ(column(code, QStringLiteral("MOVIMENTO")).toInt(), 99);
    // The discount belongs to the first payable alone: 100.00 less 10.00.
    EXPECT_DOUBLE_EQ(column(first, QStringLiteral("VALORPAGO")).toDouble(), 90.0);
    // The two payables share one log line, which names the first of them.
    EXPECT_EQ(logged,
              QStringList{QStringLiteral(
                  "Pagou Conta a Pagar Conta Nr: 000123/1 Fornecedor: DISTRIBUIDORA NORTE")});
    EXPECT_TRUE(w->list().rows().isEmpty()); // the list was filtered again
    // The paid total counts what was really paid, 150.00 less the discount of 10.00.
    EXPECT_EQ(label(*w, "lpagas"), QStringLiteral("140,00"));
}

TEST_F(PayableWindowsTest, TheSafeAloneAndTheCurrentRowWhenNothingIsSelected)
{
    const QString first = addPayable(100.0, QDate(2026, 3, 5), false, QStringLiteral("000123/1"));
    const QString second = addPayable(50.0, QDate(2026, 3, 8), false, QStringLiteral("000124/1"));
    auto w = openList();
    select(*w, 0);
    select(*w, 1);
    kd::ui::ModalRunner runner;
    closedAfter<Tfrmcontaspagar_pgto>(runner, [](Tfrmcontaspagar_pgto &pay) {
        grid(pay, "grid")->item(0, 4)->setData(Qt::EditRole, 10.0);
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ecaixa"))->setValue(140.0);
        pay.gravar();
    });
    w->pagamento();
    // With the safe as the only means both payables carry 25, not the 99 of a mixed payment.
    EXPECT_EQ(column(first, QStringLiteral("MOVIMENTO")).toInt(), 25);
    EXPECT_EQ(column(second, QStringLiteral("MOVIMENTO")).toInt(), 25);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), -140.0);
    EXPECT_EQ(count(QStringLiteral("C000044")), 0);

    // F4 with nothing selected pays the current row: a fixed bill gets next month's copy.
    const QString fixed = addPayable(80.0, QDate(2026, 1, 31), true, QStringLiteral("ALUGUEL"));
    // The bill was inserted after the list was read, so it has to be filtered again. The two paid
    // ones have dropped out, which leaves this row alone.
    w->filtrar();
    ASSERT_EQ(w->list().rows().size(), 1);
    kd::ui::ModalRunner alone;
    closedAfter<Tfrmcontaspagar_pgto>(alone, [](Tfrmcontaspagar_pgto &pay) {
        // Means that do not add up are refused first.
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ecaixa"))->setValue(70.0);
        EXPECT_FALSE(pay.gravar());
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ecaixa"))->setValue(80.0);
        EXPECT_TRUE(pay.gravar());
    });
    m_script.answer(Button::Ok);
    w->pagamento();
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atençã!"));
    EXPECT_EQ(column(fixed, QStringLiteral("SITUACAO")).toInt(), 2);
    // The original is now in state 2, so the only open fixed bill is the copy.
    const QVariant copy = committed(QStringLiteral("SELECT CODIGO FROM C000046 WHERE SITUACAO = "
                                                   "1 AND CONTA_FIXA = 1"));
    ASSERT_FALSE(copy.isNull());
    // The copy is due a month after 31 January, cut to the last day of February, and starts with
    // nothing paid.
    EXPECT_EQ(column(copy.toString(), QStringLiteral("DATA_VENCIMENTO")).toDateTime().date(),
              QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(column(copy.toString(), QStringLiteral("VALORPAGO")).toDouble(), 0.0);
}

TEST_F(PayableWindowsTest, CustomersChequesChosenInTheSubForm)
{
    const QString code = addPayable(100.0, QDate(2026, 3, 5));
    addCheque(QStringLiteral("000501"), 60.0);
    addCheque(QStringLiteral("000502"), 40.0);
    auto w = openList();
    kd::ui::ModalRunner runner;
    closedAfter<Tfrmcontaspagar_pgto>(runner, [](Tfrmcontaspagar_pgto &pay) {
        // Cancelling the sub-form leaves the amount as it was.
        kd::ui::ModalRunner cancelled;
        closedAfter<Tfrmcontaspagar_cheque>(cancelled, [](Tfrmcontaspagar_cheque &cheques) {
            cheques.toggle(0);
            cheques.reject();
        });
        pay.baixarCheques();
        EXPECT_DOUBLE_EQ(pay.findChild<QDoubleSpinBox *>(QStringLiteral("echeque"))->value(), 0.0);
        kd::ui::ModalRunner chosen;
        closedAfter<Tfrmcontaspagar_cheque>(chosen, [](Tfrmcontaspagar_cheque &cheques) {
            // The sub-form starts again with nothing chosen. Had the cancelled tick been kept,
            // this call would have removed it and the total would be 40,00 instead of 60.00 plus
            // 40.00.
            cheques.toggle(0);
            cheques.toggle(1);
            EXPECT_EQ(label(cheques, "ltotal"), QStringLiteral("100,00"));
            cheques.gravar();
        });
        pay.baixarCheques();
        EXPECT_DOUBLE_EQ(pay.findChild<QDoubleSpinBox *>(QStringLiteral("echeque"))->value(),
                         100.0);
        EXPECT_TRUE(pay.gravar());
    });
    w->pagamento();
    // Cheques alone give the payable the movement 27, and the cash row carries the same number.
    EXPECT_EQ(column(code, QStringLiteral("MOVIMENTO")).toInt(), 27);
    // State 7 marks the cheques handed over; both must have it.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000040 WHERE SITUACAO = 7")).toInt(),
              2);
    EXPECT_EQ(cashRows(), QStringList{QStringLiteral("27|0.00|-100.00")});
}

TEST_F(PayableWindowsTest, APayablePaidElsewhereMeanwhileRollsThePaymentBack)
{
    const QString code = addPayable(100.0, QDate(2026, 3, 5));
    auto w = openList();
    // Two list windows share the one database, as two stations would.
    auto other = openList();
    select(*w, 0);
    // The selections are the windows' own and never reach the table.
    EXPECT_EQ(other->list().selection(), 0.0);
    EXPECT_EQ(column(code, QStringLiteral("FILTRO")).toInt(), 0);

    kd::ui::ModalRunner runner;
    closedAfter<Tfrmcontaspagar_pgto>(runner, [this, code](Tfrmcontaspagar_pgto &pay) {
        // Another station pays it first.
        PaymentRequest r;
        r.payables = {{code, 0, 0}};
        r.date = kPayDay;
        r.safe = 100.0;
        payment().pay(r);
        // The form pays by bank while the other station used the safe. A row left over from the
        // failed payment would therefore show in C000042 or in the balance.
        pay.findChild<QDoubleSpinBox *>(QStringLiteral("ebanco"))->setValue(100.0);
        pay.findChild<QLineEdit *>(QStringLiteral("econta"))->setText(QStringLiteral("12345-6"));
        EXPECT_FALSE(pay.gravar());
        pay.reject();
    });
    m_script.answer(Button::Ok);
    w->pagamento();
    EXPECT_EQ(lastMessage(), QStringLiteral("Esta conta está sendo utilizada em outro terminal! "
                                            "Aguarde..."));
    EXPECT_EQ(count(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(), 0.0);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), -100.0); // the other station's only
    // A payment that was rolled back must not be logged either.
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(PayableWindowsTest, ReversalOfTheSameDayAndOfAnEarlierOne)
{
    const QString safe = addPayable(50.0, QDate(2026, 3, 5), false, QStringLiteral("000050/1"));
    const QString bank = addPayable(90.0, QDate(2026, 3, 6), false, QStringLiteral("000090/1"));
    const QString several = addPayable(40.0, QDate(2026, 3, 7), false, QStringLiteral("000040/1"));
    // One request serves three payments, and what is not set again carries over. The safe is
    // therefore put back to 0 for the second payment, while the third still uses the bank account
    // number of the second.
    PaymentRequest r;
    r.date = kPayDay;
    r.payables = {{safe, 0, 0}};
    r.safe = 50.0;
    payment().pay(r);
    r.payables = {{bank, 0, 0}};
    r.safe = 0;
    r.bank = 90.0;
    r.bankAccountNumber = QStringLiteral("12345-6");
    payment().pay(r);
    r.payables = {{several, 0, 0}};
    r.safe = 10.0;
    r.bank = 30.0;
    payment().pay(r);
    // The two bank parts, 90.00 and 30.00, make the balance of -120.00; the safe does not touch
    // it.
    ASSERT_DOUBLE_EQ(saldo(), -120.0);

    auto w = openList();
    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(1); // Pagas
    w->filtrar();
    ASSERT_EQ(w->list().rows().size(), 3);
    // Kept for comparison: reversing a payment from the safe must not add a cash row.
    const QStringList cashBefore = cashRows();

    // 25: a safe counter-row, nothing in the drawer.
    grid(*w)->setCurrentCell(rowOf(*w, safe), 2);
    w->extornar();
    // The reversal asks for a log-in at level 4 before it does anything.
    EXPECT_TRUE(asked.contains(QStringLiteral("Extornar Conta/4")));
    EXPECT_EQ(column(safe, QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE TIPO_MOVIMENTACAO = "
                                       "'Estorno CP'"))
                  .toInt(),
              1);
    EXPECT_EQ(cashRows(), cashBefore);
    EXPECT_EQ(logged.last(), QStringLiteral("Estornou Conta a Pagar Conta Nr: 000050/1 "
                                            "Fornecedor: DISTRIBUIDORA NORTE"));

    // 26: the drawer gets VALORPAGO back with ENTRADA 0, the bank a credit, SALDO returns.
    grid(*w)->setCurrentCell(rowOf(*w, bank), 2);
    w->extornar();
    EXPECT_EQ(cashRows().last(), QStringLiteral("26|0.00|90.00"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000042 WHERE TIPO = 'C'")).toInt(),
              1);
    // The balance of -120.00 gets the 90.00 back. The 30.00 of the mixed payment stays out.
    EXPECT_DOUBLE_EQ(saldo(), -30.0);

    // 99: the information message, no rows.
    const QStringList cashNow = cashRows();
    const int safeRows = count(QStringLiteral("C000138"));
    grid(*w)->setCurrentCell(rowOf(*w, several), 2);
    m_script.answer(Button::Ok);
    w->extornar();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Esta conta foi paga com várias formas")));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
    // The payable is open again although neither the cash nor the safe got a counter-row; the user
    // is only told about it.
    EXPECT_EQ(column(several, QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_EQ(cashRows(), cashNow);
    EXPECT_EQ(count(QStringLiteral("C000138")), safeRows);

    // An earlier cash day: the question; No changes nothing and logs nothing.
    payment().pay(fromTheSafe(safe, 0, 50.0));
    // The open cash moves on to 11 March, which turns the payment just made on the 10th into one
    // of an earlier day.
    exec(QStringLiteral("UPDATE C000045 SET DATA = ? WHERE CODIGO = '000099'"),
         {kPayDay.addDays(1).startOfDay()});
    // The list still holds the state from before the new payment, so it is read again before the
    // row is chosen.
    w->filtrar();
    grid(*w)->setCurrentCell(rowOf(*w, safe), 2);
    const int logs = int(logged.size());
    m_script.answer(Button::No);
    w->extornar();
    EXPECT_TRUE(lastMessage().startsWith(
        QStringLiteral("O pagamento desta conta foi lançado no caixa do dia: 10/03/2026.")));
    EXPECT_EQ(column(safe, QStringLiteral("SITUACAO")).toInt(), 2);
    EXPECT_EQ(logged.size(), logs);

    // Refused log-in: nothing.
    authorised = false;
    m_script.answer(Button::Ok);
    w->extornar();
    EXPECT_EQ(lastMessage(), QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
}

TEST_F(PayableWindowsTest, FilterFixedBillsTotalsAndSorting)
{
    // The documents run in a different order from the values and the due dates, so that a sort by
    // the wrong column would show.
    const QString march = addPayable(30.0, QDate(2026, 3, 15), false, QStringLiteral("B"));
    const QString may = addPayable(20.0, QDate(2026, 5, 15), false, QStringLiteral("A"));
    const QString fixedMay = addPayable(10.0, QDate(2026, 5, 15), true, QStringLiteral("C"));
    const QString paid = addPayable(70.0, QDate(2026, 3, 20), false, QStringLiteral("D"));
    payment().pay(fromTheSafe(paid, 5.0, 65.0));
    exec(QStringLiteral("INSERT INTO C000009 (CODIGO, NOME) VALUES ('000002', 'OUTRO')"));

    auto w = openList();
    w->findChild<QDateEdit *>(QStringLiteral("data_de"))->setDate(QDate(2026, 3, 1));
    w->findChild<QDateEdit *>(QStringLiteral("data_ate"))->setDate(QDate(2026, 3, 31));
    w->filtrar();
    QStringList codes;
    for (const ListedPayable &r : w->list().rows())
        codes << r.payable.code;
    EXPECT_EQ(codes, (QStringList{march, fixedMay})); // the fixed bill whatever its date
    // The fixed bill of May is listed but lies outside the period, so its 10.00 is not in the
    // total: 30,00 and not 40,00.
    EXPECT_EQ(label(*w, "lapagar"), QStringLiteral("30,00"));
    // The paid total is filled although the paid one is not in this list: 70.00 less the discount
    // of 5.00.
    EXPECT_EQ(label(*w, "lpagas"), QStringLiteral("65,00"));

    // "Todas": the totals still split open and paid.
    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(2);
    w->filtrar();
    // The three are the open one of March, the fixed bill of May and the paid one; the ordinary
    // bill of May stays out.
    EXPECT_EQ(w->list().rows().size(), 3);
    EXPECT_EQ(label(*w, "lapagar"), QStringLiteral("30,00"));

    // Sorting by "Valor - R$" with "Pagas": only the paid one, without the fixed-bill rule.
    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(1);
    // With the period open until December the two bills of May are inside it, so only the state
    // keeps them out.
    w->findChild<QDateEdit *>(QStringLiteral("data_ate"))->setDate(QDate(2026, 12, 31));
    // Sorting reads the list again with the current filters, so filtrar() is not needed after the
    // changes above.
    w->sortByColumn(8);
    ASSERT_EQ(w->list().rows().size(), 1);
    EXPECT_EQ(w->list().rows()[0].payable.code, paid);
    // The buttons follow the state of the current row: a paid payable can be reversed but not
    // changed.
    EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("balterar"))->isEnabled());
    EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("bextornar"))->isEnabled());

    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(0);
    w->sortByColumn(8);
    codes.clear();
    for (const ListedPayable &r : w->list().rows())
        codes << r.payable.code;
    // Rising values: 10.00, 20.00 and 30.00. The due dates would have put March first.
    EXPECT_EQ(codes, (QStringList{fixedMay, may, march}));
    w->sortByColumn(1); // the state icon does not sort
    EXPECT_EQ(w->list().rows().size(), 3);

    // Another supplier: nothing listed, nothing summed.
    w->findChild<QComboBox *>(QStringLiteral("combo_fornecedor"))
        ->setCurrentText(QStringLiteral("OUTRO"));
    w->filtrar();
    EXPECT_TRUE(w->list().rows().isEmpty());
    EXPECT_EQ(label(*w, "lapagar"), QStringLiteral("0,00"));
}

TEST_F(PayableWindowsTest, DeletionChangeAndThePaymentDate)
{
    const QString open = addPayable(30.0, QDate(2026, 3, 15), false, QStringLiteral("000030/1"));
    const QString paid = addPayable(70.0, QDate(2026, 3, 20), false, QStringLiteral("000070/1"));
    payment().pay(fromTheSafe(paid, 0, 70.0));
    auto w = openList();
    // Both states are listed, so that the paid and the open payable can be reached in one window.
    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(2);
    w->filtrar();

    // A paid one is neither deleted nor changed.
    grid(*w)->setCurrentCell(rowOf(*w, paid), 2);
    m_script.answer(Button::Ok);
    w->excluir();
    EXPECT_EQ(lastMessage(), QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
    m_script.answer(Button::Ok);
    w->alterar();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!"));

    // Its payment date moves.
    kd::ui::ModalRunner date;
    // An impossible day is refused by the box's caption and kept as typed; the date then typed
    // without separators is stored.
    closedAfter<Tfrmcontaspagar_data>(date, [this](Tfrmcontaspagar_data &form) {
        // The date is typed key by key, because an impossible day could not be given as a QDate.
        auto *box = form.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("31/02/2026"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(form.gravar());
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("\"Data do Pagamento:\"")))
            << lastMessage().toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("31/02/2026"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("09032026"));
        form.gravar();
    });
    w->alterarData();
    // The payment was made on 10 March; only its date moves, to the 9th.
    EXPECT_EQ(column(paid, QStringLiteral("DATA_PAGAMENTO")).toDateTime().date(),
              QDate(2026, 3, 9));

    // The open one is changed...
    grid(*w)->setCurrentCell(rowOf(*w, open), 2);
    kd::ui::ModalRunner change;
    // The body is registered for the type of the change form, which differs from that of the entry
    // form.
    closedAfter<Tfrmcontaspagar_fichaAlteracao>(change, [](Tfrmcontaspagar_fichaAlteracao &form) {
        form.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(35.0);
        form.findChild<QLineEdit *>(QStringLiteral("ehistorico"))
            ->setText(QStringLiteral("FRETE"));
        form.gravar();
    });
    w->alterar();
    EXPECT_DOUBLE_EQ(column(open, QStringLiteral("VALOR")).toDouble(), 35.0);
    // LIQUIDO has to follow the new value, not only VALOR.
    EXPECT_DOUBLE_EQ(column(open, QStringLiteral("LIQUIDO")).toDouble(), 35.0);
    EXPECT_EQ(logged.last(), QStringLiteral("Aletrou Conta a Pagar Conta Nr: 000030/1 "
                                            "Fornecedor: DISTRIBUIDORA NORTE"));

    // ...and deleted after the question, with its audit row.
    grid(*w)->setCurrentCell(rowOf(*w, open), 2);
    m_script.answer(Button::Yes);
    w->excluir();
    // The question shows 35,00 and not the original 30,00, so the list was read again after the
    // change.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Valor - R$: 35,00")));
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000046 WHERE CODIGO = ?"), {open}).toInt(),
        0);
    // The three columns are joined in the query, so that one comparison covers the audit row.
    // HISTORICO holds the name of the supplier there, not the "FRETE" typed into the payable.
    EXPECT_EQ(committed(QStringLiteral("SELECT TABELA || '|' || FUNCAO || '|' || HISTORICO FROM "
                                       "C000101 WHERE CODREGISTRO = ?"),
                        {open})
                  .toString(),
              QStringLiteral("C.PAGAR|EXCLUIU|DISTRIBUIDORA NORTE"));
    EXPECT_EQ(logged.last(), QStringLiteral("Excluiu Conta a Pagar Conta Nr: 000030/1 "
                                            "Fornecedor: DISTRIBUIDORA NORTE"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Excluir Conta/4")));
}

TEST_F(PayableWindowsTest, ThePurchaseInvoiceBehindAPayable)
{
    // The product, the invoice and its item are linked by their codes: the item points to invoice
    // 000077 and product 000010.
    exec(QStringLiteral(
        "INSERT INTO C000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) VALUES ('000010', "
        "'PARAFUSO', 0)"));
    exec(QStringLiteral("INSERT INTO C000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_EMISSAO, "
                        "TOTAL_NOTA) VALUES ('000077', '004455', '000001', ?, 123.45)"),
         {QDate(2026, 2, 1).startOfDay()});
    exec(QStringLiteral("INSERT INTO C000088 (CODIGO, ITEM, CODNOTA, CODPRODUTO, QTDE, TOTAL) "
                        "VALUES ('000001', 1, '000077', '000010', 5, 123.45)"));
    // Three cases follow: a payable with an existing invoice, one whose CODNOTA matches no
    // invoice, and one without any. The codes are set before the window opens, so its first
    // reading has them.
    const QString linked = addPayable(123.45, QDate(2026, 3, 1));
    exec(QStringLiteral("UPDATE C000046 SET CODNOTA = '000077' WHERE CODIGO = ?"), {linked});
    const QString lost = addPayable(10.0, QDate(2026, 3, 2));
    exec(QStringLiteral("UPDATE C000046 SET CODNOTA = '000999' WHERE CODIGO = ?"), {lost});
    const QString own = addPayable(10.0, QDate(2026, 3, 3));

    auto w = openList();
    auto *nf = w->findChild<QPushButton *>(QStringLiteral("bnf"));
    grid(*w)->setCurrentCell(rowOf(*w, own), 2);
    // The button comes and goes with the current row. isVisible() can only be true because
    // openList() has shown the window.
    EXPECT_FALSE(nf->isVisible());
    grid(*w)->setCurrentCell(rowOf(*w, linked), 2);
    EXPECT_TRUE(nf->isVisible());
    kd::ui::ModalRunner runner;
    closedAfter<Tfrmcontaspagar_nf>(runner, [](Tfrmcontaspagar_nf &view) {
        EXPECT_EQ(label(view, "lnumero"), QStringLiteral("004455"));
        EXPECT_EQ(label(view, "lfornecedor"), QStringLiteral("DISTRIBUIDORA NORTE"));
        EXPECT_EQ(label(view, "ltotal_nota"), QStringLiteral("123,45"));
        auto *items = grid(view, "grid_itens");
        // One item was inserted, and its product code is shown as the name of the product.
        EXPECT_EQ(items->rowCount(), 1);
        EXPECT_EQ(items->item(0, 1)->text(), QStringLiteral("PARAFUSO"));
        view.reject();
    });
    w->notaFiscal();
    EXPECT_TRUE(runner.called());

    // A payable can name an invoice that is not there; the user then gets a message instead of the
    // view.
    grid(*w)->setCurrentCell(rowOf(*w, lost), 2);
    m_script.answer(Button::Ok);
    w->notaFiscal();
    EXPECT_EQ(lastMessage(), QStringLiteral("Nota Fiscal não encontrada! Favor verificar!"));
}

TEST_F(PayableWindowsTest, KeysOfTheListAndOfThePaymentForm)
{
    addPayable(100.0, QDate(2026, 3, 5), false, QStringLiteral("000123/1"));
    addPayable(50.0, QDate(2026, 3, 8), false, QStringLiteral("000124/1"));
    auto w = openList();
    // Keys need an active window with the focus on the grid, so both are set before the first key.
    activate(*w);
    auto *list = grid(*w);
    list->setFocus();
    // Row 1 is the payable of 50.00, as the one due on 5 March comes first.
    list->setCurrentCell(1, 2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(label(*w, "lselecao"), QStringLiteral("50,00"));

    // Enter pays the selection; in the form Enter follows the means up to "Gravar".
    kd::ui::ModalRunner runner;
    // Filled inside the body and compared after the form has closed. Capturing them by reference
    // works because the body runs within the key press below.
    QString afterSafe, afterBank;
    closedAfter<Tfrmcontaspagar_pgto>(runner, [&](Tfrmcontaspagar_pgto &pay) {
        auto focused = [&pay] {
            return pay.focusWidget() ? pay.focusWidget()->objectName() : QString();
        };
        auto *safe = pay.findChild<QDoubleSpinBox *>(QStringLiteral("ecaixa"));
        safe->setFocus();
        // 20.00 does not cover the 50.00, so Enter goes on to the bank.
        safe->setValue(20.0);
        QTest::keyClick(safe, Qt::Key_Return);
        afterSafe = focused();
        auto *bank = pay.findChild<QDoubleSpinBox *>(QStringLiteral("ebanco"));
        // With nothing from the bank the payment is still short, and Enter moves on to the
        // cheques.
        bank->setValue(0);
        QTest::keyClick(bank, Qt::Key_Return);
        afterBank = focused();
        safe->setFocus();
        // Now the safe covers everything, so Enter skips the other means and goes straight to the
        // save button.
        safe->setValue(50.0);
        QTest::keyClick(safe, Qt::Key_Return);
        EXPECT_EQ(focused(), QStringLiteral("bgravar"));
        if (pay.focusWidget())
            QTest::keyClick(pay.focusWidget(), Qt::Key_Space);
        // Checked before closedAfter() cancels an open form, so only a successful save can have
        // closed it.
        EXPECT_FALSE(pay.isVisible()) << "the payment was not saved";
    });
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(afterSafe, QStringLiteral("ebanco"));
    EXPECT_EQ(afterBank, QStringLiteral("bcheques"));
    EXPECT_EQ(count(QStringLiteral("C000138")), 1);
    // Only the selected payable was paid; the one of 100.00 is still listed.
    EXPECT_EQ(w->list().rows().size(), 1);
}
