/*
 * Pays supplier bills and reverses the payments, then reads the tables back to see which rows were
 * written. A payment has to cover the bills' net total with money from the safe, the bank or
 * customers' cheques; it leaves rows in C000138 for the safe, C000042 for the bank and C000044 for
 * the drawer, and marks the bills as paid. A reversal either mirrors those rows or only reopens
 * the bill, depending on the means used and the cash day. The fixture supplies the payment date
 * kPayDay and the count, sum and column helpers.
 */
#include "payablesfixture.h"

#include "platform/db/error.h"

using namespace kd::payables;

namespace {

class PayablePaymentTest : public kd::testing::PayablesFixture
{
protected:
    // Two open bills, 100 due on the 5th and 50 due on the 8th; the first payment test relies on
    // that due-date order.
    void SetUp() override
    {
        PayablesFixture::SetUp();
        m_first = addPayable(100.0, QDate(2026, 3, 5), false, QStringLiteral("000123/1"));
        m_second = addPayable(50.0, QDate(2026, 3, 8), false, QStringLiteral("000124/1"));
    }

    PaymentRequest both(double safe, double bank)
    {
        PaymentRequest r;
        // The later bill is listed first, while the result must come back by due date. The 10 is a
        // discount on m_first, so the net total is 90 + 50 = 140, and safe, bank and any cheques
        // must add up to it.
        r.payables = {{m_second, 0, 0}, {m_first, 10.0, 0}};
        r.date = kPayDay;
        r.history = QStringLiteral("PAGAMENTO");
        r.chartAccount = QStringLiteral("000201");
        r.safe = safe;
        r.bank = bank;
        // Only a request with bank money names an account.
        if (bank != 0)
            r.bankAccountNumber = QStringLiteral("12345-6");
        return r;
    }

    // One bill without discount or surcharge. The safe is the only means set; tests add bank money
    // or cheques themselves.
    PaymentRequest alone(const QString &code, double safe)
    {
        PaymentRequest r;
        r.payables = {{code, 0, 0}};
        r.date = kPayDay;
        r.chartAccount = QStringLiteral("000201");
        r.safe = safe;
        return r;
    }

    // Everything a failed or refused payment must leave as it was.
    void expectNothingWritten()
    {
        // Empty tables are the expected state, so this helper works only in a test with no
        // successful payment before it.
        for (const char *table : {"C000138", "C000044", "C000042"})
            EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
        EXPECT_DOUBLE_EQ(saldo(), 0.0);
        // SITUACAO 1 is open and 2 is paid. The discount is checked because both() asks for 10 on
        // m_first, which a half-done write would leave behind.
        for (const QString &code : {m_first, m_second}) {
            EXPECT_EQ(column(code, QStringLiteral("SITUACAO")).toInt(), 1);
            EXPECT_DOUBLE_EQ(column(code, QStringLiteral("DESCONTO")).toDouble(), 0.0);
        }
    }

    // Stands in for the yes/no question put when the cash day has moved on. asked, when given,
    // receives the date text and must outlive the returned function.
    static std::function<bool(const QString &)> answer(bool yes, QString *asked = nullptr)
    {
        return [yes, asked](const QString &date) {
            if (asked)
                *asked = date;
            return yes;
        };
    }

    // The optional holds a value even for an empty code, so these tests never hand back nullopt.
    static std::function<std::optional<QString>()> identifiedAs(const QString &code)
    {
        return [code]() -> std::optional<QString> { return code; };
    }

    QString m_first, m_second;
};

} // namespace

TEST_F(PayablePaymentTest, SafeAndBankAreSharedOverThePayablesInProportion)
{
    const PaymentResult result = payment().pay(both(100.0, 40.0));
    EXPECT_EQ(result.paid, (QStringList{m_first, m_second})); // due-date order
    // Two means in one payment count as several, which each bill stores as MOVIMENTO 99.
    EXPECT_EQ(result.means, MeioVarios);
    EXPECT_DOUBLE_EQ(result.total, 140.0);

    EXPECT_EQ(count(QStringLiteral("C000138")), 2);
    // One safe row per bill, together the full 100.
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), -100.0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE CODOPERACAO = ? AND "
                                       "CODCAIXA = 'CP' AND TIPO_MOVIMENTACAO = 'Saida CP'"),
                        {m_first})
                  .toInt(),
              1);
    // The drawer gets one row for the bank's whole 40 and none for the safe, whereas the bank
    // table below gets one row per bill.
    EXPECT_EQ(cashRows(), QStringList{QStringLiteral("26|0.00|-40.00")});
    EXPECT_EQ(count(QStringLiteral("C000042")), 2);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000042")), -40.0);
    EXPECT_DOUBLE_EQ(saldo(), -40.0);
    EXPECT_EQ(committed(QStringLiteral("SELECT HISTORICO FROM C000042 WHERE DOCUMENTO = "
                                       "'000124/1'"))
                  .toString(),
              QStringLiteral("DISTRIBUIDORA NORTE - PAGAMENTO"));

    // VALORPAGO is net of the discount, 100 - 10 = 90, and covers what the bill received from both
    // means.
    for (const auto &[code, paid, discount] :
         {std::tuple{m_first, 90.0, 10.0}, std::tuple{m_second, 50.0, 0.0}}) {
        EXPECT_EQ(column(code, QStringLiteral("SITUACAO")).toInt(), 2);
        EXPECT_EQ(column(code, QStringLiteral("MOVIMENTO")).toInt(), 99);
        EXPECT_EQ(column(code, QStringLiteral("FILTRO")).toInt(), 0);
        EXPECT_EQ(column(code, QStringLiteral("CODCAIXA")).toString(), QStringLiteral("000099"));
        EXPECT_DOUBLE_EQ(column(code, QStringLiteral("VALORPAGO")).toDouble(), paid);
        EXPECT_DOUBLE_EQ(column(code, QStringLiteral("DESCONTO")).toDouble(), discount);
        EXPECT_EQ(column(code, QStringLiteral("DATA_PAGAMENTO")).toDateTime().date(), kPayDay);
    }
}

TEST_F(PayablePaymentTest, TheSafeAloneIsMeans25AndWritesNoCashMovement)
{
    EXPECT_EQ(payment().pay(both(140.0, 0)).means, MeioCofre);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), -140.0);
    EXPECT_EQ(count(QStringLiteral("C000044")), 0);
    EXPECT_EQ(count(QStringLiteral("C000042")), 0);
    EXPECT_EQ(column(m_first, QStringLiteral("MOVIMENTO")).toInt(), 25);
    EXPECT_EQ(column(m_second, QStringLiteral("MOVIMENTO")).toInt(), 25);
}

TEST_F(PayablePaymentTest, MeansThatDoNotAddUpOrABankWithoutAccountAreRefused)
{
    // The amounts reach 140 in this request and the next, so only the account can be the reason
    // they fail.
    PaymentRequest noAccount = both(100.0, 40.0);
    noAccount.bankAccountNumber.clear();
    PaymentRequest unknownAccount = both(100.0, 40.0);
    unknownAccount.bankAccountNumber = QStringLiteral("000-0");
    // 100 against a net total of 140.
    EXPECT_THROW(payment().pay(both(100.0, 0)), PayableRefused);
    EXPECT_THROW(payment().pay(noAccount), PayableRefused);
    // For an unknown account the test asks only for the general kd::Error.
    EXPECT_THROW(payment().pay(unknownAccount), kd::Error);
    // Checked after all three attempts, so a row left by one of them would show up here.
    expectNothingWritten();
}

TEST_F(PayablePaymentTest, APaidFixedBillGetsAnOpenCopyNextMonth)
{
    // Due on 31 January: February 2026 has no such day, so the copy falls on the 28th.
    const QString fixed = addPayable(80.0, QDate(2026, 1, 31), true, QStringLiteral("ALUGUEL"));
    PaymentRequest r = alone(fixed, 85.0);
    // 80 plus a surcharge of 5 needs the 85 from the safe. The copy goes back to the plain 80.
    r.payables[0].surcharge = 5.0;
    const PaymentResult result = payment().pay(r);
    ASSERT_EQ(result.fixedCopies.size(), 1);
    const QString copy = result.fixedCopies[0];
    EXPECT_EQ(column(copy, QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_EQ(column(copy, QStringLiteral("CONTA_FIXA")).toInt(), 1);
    EXPECT_EQ(column(copy, QStringLiteral("DATA_VENCIMENTO")).toDateTime().date(),
              QDate(2026, 2, 28));
    EXPECT_TRUE(column(copy, QStringLiteral("DATA_PAGAMENTO")).isNull());
    EXPECT_DOUBLE_EQ(column(copy, QStringLiteral("VALOR")).toDouble(), 80.0);
    // What belongs to the payment must not travel into the copy, or the new bill would look partly
    // paid.
    for (const char *zero : {"VALORPAGO", "DESCONTO", "ACRESCIMO", "MOVIMENTO"})
        EXPECT_DOUBLE_EQ(column(copy, QString::fromLatin1(zero)).toDouble(), 0.0) << zero;
    EXPECT_EQ(column(copy, QStringLiteral("CODCAIXA")).toString(), QString());
    EXPECT_DOUBLE_EQ(column(fixed, QStringLiteral("VALORPAGO")).toDouble(), 85.0);
}

TEST_F(PayablePaymentTest, CustomersChequesArePassedOnAndComeBackOnReversal)
{
    // 60 + 40 pay the bill of 100; the 999 isn't in the request and must stay untouched.
    addCheque(QStringLiteral("000501"), 60.0);
    addCheque(QStringLiteral("000502"), 40.0);
    addCheque(QStringLiteral("000503"), 999.0);
    PaymentRequest r = alone(m_first, 0);
    r.cheques = {QStringLiteral("000501"), QStringLiteral("000502")};
    EXPECT_EQ(payment().pay(r).means, MeioCheques);
    // The two cheques make a single drawer row.
    EXPECT_EQ(cashRows(), QStringList{QStringLiteral("27|0.00|-100.00")});
    // A cheque passed on gets SITUACAO 7 and a destination built from the supplier and the
    // document number.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000040 WHERE SITUACAO = 7 AND "
                                       "DESTINO = 'Pgto. DISTRIBUIDORA NORTE - Docto: 000123/1'"))
                  .toInt(),
              2);

    const ReversalResult back = payment().reverse(m_first, answer(false),
                                                  identifiedAs(QStringLiteral("000099")));
    EXPECT_EQ(back.outcome, ReversalOutcome::ReopenedWithCounterRows);
    // The payment's row stays; the reversal adds its opposite.
    EXPECT_EQ(cashRows(),
              (QStringList{QStringLiteral("27|0.00|-100.00"), QStringLiteral("27|0.00|100.00")}));
    // Both cheques are back in state 1, next to the one that never left it.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000040 WHERE SITUACAO = 1")).toInt(),
              3);
}

TEST_F(PayablePaymentTest, AFaultAfterTheBankRowLeavesEverythingAsItWas)
{
    addCheque(QStringLiteral("000501"), 40.0);
    // The cheques are written after the bank rows: a trigger fails that write.
    exec(QStringLiteral("CREATE EXCEPTION KD_FAULT 'injected fault'"));
    // The trigger fires on update, so the fault comes when the payment marks the cheque, not when
    // the cheque is added.
    exec(QStringLiteral("CREATE TRIGGER KD_FAULT_CHEQUE FOR C000040 BEFORE UPDATE AS BEGIN "
                        "EXCEPTION KD_FAULT; END"));
    // 60 + 40 + the cheque's 40 equals the 140 due, so the payment isn't refused over its total
    // and gets as far as the trigger.
    PaymentRequest r = both(60.0, 40.0);
    r.cheques = {QStringLiteral("000501")};
    EXPECT_THROW(payment().pay(r), kd::db::Error);
    // The bank rows were already written by then, so finding none shows that they were rolled back
    // with the rest.
    expectNothingWritten();
    EXPECT_EQ(committed(QStringLiteral("SELECT SITUACAO FROM C000040")).toInt(), 1);
}

TEST_F(PayablePaymentTest, ReversalOfTheSameDayMirrorsAOneMeansPayment)
{
    // Safe: a counter-row in the safe, none in the drawer.
    payment().pay(alone(m_second, 50.0));
    // One means, the same cash day and the register that paid: together these give counter-rows.
    ReversalResult r = payment().reverse(m_second, answer(false),
                                         identifiedAs(QStringLiteral("000099")));
    EXPECT_EQ(r.outcome, ReversalOutcome::ReopenedWithCounterRows);
    // -50 from the payment and +50 from the reversal.
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000138")), 0.0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE TIPO_MOVIMENTACAO = "
                                       "'Estorno CP'"))
                  .toInt(),
              1);
    EXPECT_EQ(count(QStringLiteral("C000044")), 0);
    EXPECT_EQ(column(m_second, QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_DOUBLE_EQ(column(m_second, QStringLiteral("VALORPAGO")).toDouble(), 0.0);
    EXPECT_TRUE(column(m_second, QStringLiteral("DATA_PAGAMENTO")).isNull());

    // Bank: the drawer and the bank get it back.
    PaymentRequest bank = alone(m_first, 0);
    // 100 less a discount of 10 leaves the 90 taken from the bank.
    bank.payables[0].discount = 10.0;
    bank.bank = 90.0;
    bank.bankAccountNumber = QStringLiteral("12345-6");
    payment().pay(bank);
    ASSERT_DOUBLE_EQ(saldo(), -90.0);
    r = payment().reverse(m_first, answer(false), identifiedAs(QStringLiteral("000099")));
    EXPECT_EQ(r.outcome, ReversalOutcome::ReopenedWithCounterRows);
    EXPECT_EQ(cashRows(),
              (QStringList{QStringLiteral("26|0.00|-90.00"), QStringLiteral("26|0.00|90.00")}));
    // One credit row puts the 90 back, which takes the balance from -90 to 0.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000042 WHERE TIPO = 'C'")).toInt(),
              1);
    EXPECT_DOUBLE_EQ(saldo(), 0.0);

    // Another register paid it: refused.
    payment().pay(alone(m_second, 50.0));
    // m_second was reopened above and so could be paid again. The code 000003 differs from the
    // register 000099 that paid, so the bill stays paid.
    r = payment().reverse(m_second, answer(false), identifiedAs(QStringLiteral("000003")));
    EXPECT_EQ(r.outcome, ReversalOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("Esta conta foi baixada pelo caixa 000099. Apenas ele tem "
                                        "autorização para extorná-la!"));
    EXPECT_EQ(column(m_second, QStringLiteral("SITUACAO")).toInt(), 2);
}

TEST_F(PayablePaymentTest, SeveralMeansOrAnEarlierDayReopenWithoutMovements)
{
    payment().pay(both(100.0, 40.0));
    // Taken after the payment: the reversals below may reopen bills but must not change either of
    // these.
    const QStringList cashBefore = cashRows();
    const int safeBefore = count(QStringLiteral("C000138"));
    // Safe and bank paid together, so no counter-rows are written even on the same day.
    const ReversalResult several = payment().reverse(m_first, answer(false),
                                                     identifiedAs(QStringLiteral("000099")));
    EXPECT_EQ(several.outcome, ReversalOutcome::ReopenedOnly);
    EXPECT_TRUE(
        several.message.startsWith(QStringLiteral("Esta conta foi paga com várias formas")));
    EXPECT_EQ(column(m_first, QStringLiteral("SITUACAO")).toInt(), 1);

    // The cash day moved on: the question; No changes nothing, Yes reopens alone.
    exec(QStringLiteral("UPDATE C000045 SET DATA = ? WHERE CODIGO = '000099'"),
         {kPayDay.addDays(1).startOfDay()});
    QString asked;
    // The answer is No, so the bill remains paid; the date given to the question is kept in asked.
    EXPECT_EQ(payment().reverse(m_second, answer(false, &asked), identifiedAs({})).outcome,
              ReversalOutcome::NotConfirmed);
    EXPECT_EQ(asked, QStringLiteral("10/03/2026"));
    EXPECT_EQ(column(m_second, QStringLiteral("SITUACAO")).toInt(), 2);
    EXPECT_EQ(payment().reverse(m_second, answer(true), identifiedAs({})).outcome,
              ReversalOutcome::ReopenedOnly);
    EXPECT_EQ(column(m_second, QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_EQ(cashRows(), cashBefore);
    EXPECT_EQ(count(QStringLiteral("C000138")), safeBefore);
    // The bill is open by now, so a further reversal stops at this message.
    EXPECT_EQ(payment().reverse(m_second, answer(true), identifiedAs({})).message,
              QStringLiteral("Esta conta não foi paga!"));
}

TEST_F(PayablePaymentTest, AFixedBillsOpenCopyGoesWithTheReversal)
{
    const QString fixed = addPayable(80.0, QDate(2026, 1, 31), true, QStringLiteral("ALUGUEL"));
    // Paying the fixed bill also creates next month's open copy, whose code comes back in
    // fixedCopies.
    const PaymentResult result = payment().pay(alone(fixed, 80.0));
    payment().reverse(fixed, answer(false), identifiedAs(QStringLiteral("000099")));
    // The copy's row is deleted, not just closed; otherwise paying the reopened bill again would
    // leave two copies.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000046 WHERE CODIGO = ?"),
                        {result.fixedCopies[0]})
                  .toInt(),
              0);
}

TEST(PayableShares, TheRemainderGoesToTheLast)
{
    // 40 * 90 / 140 = 25.714, cut to 25.71. The last share is what remains, 40 - 25.71 = 14.29, so
    // the shares add up to the amount.
    EXPECT_EQ(shareOut(40.0, {90.0, 50.0}), (QList<double>{25.71, 14.29}));
    EXPECT_EQ(shareOut(10.0, {1.0, 1.0, 1.0}), (QList<double>{3.33, 3.33, 3.34}));
    EXPECT_EQ(shareOut(0.0, {5.0, 5.0}), (QList<double>{0.0, 0.0}));
    // Floored shares: rounded ones would give 0.01 three times and -0.01 to the last.
    EXPECT_EQ(shareOut(0.02, {1.0, 1.0, 1.0, 1.0}), (QList<double>{0.0, 0.0, 0.0, 0.02}));
    // A single share takes the whole amount, rounded to cents with halves going up. As a double
    // 1.005 lies just below the half, so plainly rounding 100 times the value would give 1.00.
    EXPECT_EQ(shareOut(1.005, {1.0}), (QList<double>{1.01})); // as in receivables
}
