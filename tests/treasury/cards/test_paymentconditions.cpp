/*
 * Checks how a payment condition is split into instalments, first as a plain calculation and then
 * as rows stored in the database. The calculation goes from GeneratorInput through
 * generateInstalments() to a list that describe() flattens for comparison. The database tests pass
 * a Transaction to PaymentConditions, let it end, and then read the outcome through committed().
 * What they compare therefore depends on whether commit() was called before the Transaction went
 * out of scope.
 */
#include "treasury/cards/paymentconditions.h"

#include "platform/db/transaction.h"
#include "treasury/treasuryworkstation.h"

using kd::cards::GeneratorInput;
using kd::cards::InstalmentRow;

namespace {

// Flattening the list lets one comparison cover the count, order and content of the rows. The
// share is fixed at three decimals, so a row reads 1/30/33.333/CARTEIRA, and an empty list gives
// an empty string.
QString describe(const QList<InstalmentRow> &rows)
{
    QStringList out;
    for (const InstalmentRow &r : rows)
        out << QStringLiteral("%1/%2/%3/%4")
                   .arg(r.numero)
                   .arg(r.dias)
                   .arg(r.percentual, 0, 'f', 3)
                   .arg(r.tipo);
    return out.join(QLatin1Char(' '));
}

class PaymentConditionsTest : public kd::testing::TreasuryWorkstation
{};

} // namespace

TEST(InstalmentGenerator, SharesAddUpToAHundredWithTheRemainderOnTheLastRow)
{
    struct Case
    {
        const char *name;
        int n;
        int days;
        bool down;
        const char *rows;
    };
    // Shares are rounded to three decimals and the last row takes what is left: with six rows, 5 x
    // 16.667 = 83.335, which leaves 16.665. Without a down payment row n falls due after n x days.
    // With one, row 1 is due at day 0 as DINHEIRO and row n after (n - 1) x days. A count of zero
    // or less yields no rows.
    const Case cases[] = {
        {"three, no down payment", 3, 30, false,
         "1/30/33.333/CARTEIRA 2/60/33.333/CARTEIRA 3/90/33.334/CARTEIRA"},
        {"three with a down payment", 3, 30, true,
         "1/0/33.333/DINHEIRO 2/30/33.333/CARTEIRA 3/60/33.334/CARTEIRA"},
        {"one", 1, 15, false, "1/15/100.000/CARTEIRA"},
        {"one, down payment", 1, 15, true, "1/0/100.000/DINHEIRO"},
        {"six", 6, 10, false,
         "1/10/16.667/CARTEIRA 2/20/16.667/CARTEIRA 3/30/16.667/CARTEIRA 4/40/16.667/CARTEIRA "
         "5/50/16.667/CARTEIRA 6/60/16.665/CARTEIRA"},
        {"none", 0, 30, false, ""},
        {"negative", -2, 30, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorInput input;
        input.parcelas = c.n;
        input.diasEntreParcelas = c.days;
        input.possuiEntrada = c.down;
        EXPECT_EQ(describe(kd::cards::generateInstalments(input)), QString::fromLatin1(c.rows));
    }
    // The tolerance absorbs the error of adding doubles but is far below 0.001, so a thousandth
    // lost in rounding would still fail.
    for (int n = 1; n <= 99; ++n) {
        GeneratorInput input;
        input.parcelas = n;
        double sum = 0;
        for (const InstalmentRow &r : kd::cards::generateInstalments(input))
            sum += r.percentual;
        EXPECT_NEAR(sum, 100.0, 1e-9) << n;
    }
}

TEST_F(PaymentConditionsTest, GeneratedRowsReplaceTheOldOnesAndARolledBackEditKeepsThem)
{
    exec(QStringLiteral("INSERT INTO C000015 (CODIGO, CONDPGTO, PARCELAS) VALUES "
                        "('000001', '30/60/90', 3)"));
    kd::cards::PaymentConditions conditions(
        m_modulo->Conexao, [this](const QString &counter) { return m_modulo->codifica(counter); });
    GeneratorInput input;
    input.parcelas = 3;
    {
        // The inner block limits the life of the transaction, so the rows are read after it has
        // ended.
        kd::db::Transaction edit(m_modulo->Conexao);
        conditions.generate(edit, QStringLiteral("000001"), input);
        edit.commit();
    }
    // LIST does not sort by itself, so the inner select puts the rows in order first.
    const QString sql = QStringLiteral(
        "SELECT LIST(NUMERO || '/' || DIAS || '/' || PERCENTUAL || '/' || TIPO, ' ') FROM "
        "(SELECT * FROM C000016 WHERE CODCONDPGTO = '000001' ORDER BY NUMERO)");
    EXPECT_EQ(committed(sql).toString(),
              QStringLiteral("1/30/33.333/CARTEIRA 2/60/33.333/CARTEIRA 3/90/33.334/CARTEIRA"));

    // Cancelling the edit rolls the generated rows back.
    {
        kd::db::Transaction edit(m_modulo->Conexao);
        // Two rows with a down payment differ from the saved three in count, days and kind, so a
        // leak from this edit would show in the comparison.
        input.parcelas = 2;
        input.possuiEntrada = true;
        conditions.generate(edit, QStringLiteral("000001"), input);
    }
    EXPECT_EQ(committed(sql).toString(),
              QStringLiteral("1/30/33.333/CARTEIRA 2/60/33.333/CARTEIRA 3/90/33.334/CARTEIRA"));

    {
        // Removing the condition has to take its instalment rows too. Counting whole tables is
        // enough because this test stored a single condition.
        kd::db::Transaction removal(m_modulo->Conexao);
        conditions.remove(removal, QStringLiteral("000001"));
        removal.commit();
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000016")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000015")).toInt(), 0);
}

TEST_F(PaymentConditionsTest, APaymentFormIsAddedWithItsCodeAndKind)
{
    kd::cards::PaymentConditions conditions(
        m_modulo->Conexao, [this](const QString &counter) { return m_modulo->codifica(counter); });
    kd::cards::PaymentForm form;
    form.name = QStringLiteral("visa");
    form.kind = 2;
    form.txAdmin = 3.5;
    form.diasRec = 30;
    QString code;
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        code = conditions.addPaymentForm(unitOfWork, form);
        unitOfWork.commit();
    }
    EXPECT_EQ(code, QStringLiteral("000001"));
    // The name given as "visa" is expected in upper case, and the cast fixes the fee at two
    // decimals, so 3.5 reads as 3.50.
    EXPECT_EQ(committed(QStringLiteral("SELECT FORMAPGTO || '/' || TIPO || '/' || "
                                       "CAST(TX_ADMIN AS NUMERIC(9,2)) || '/' || DIAS_REC "
                                       "FROM C000014 WHERE CODIGO = ?"),
                        {code})
                  .toString(),
              QStringLiteral("VISA/2/3.50/30"));
    EXPECT_EQ(kd::cards::paymentFormKinds().size(), 11);
    // The kind stored in TIPO is the position in this list: the 2 used for the form above is the
    // credit card entry.
    EXPECT_EQ(kd::cards::paymentFormKinds().at(2), QStringLiteral("Cartão de Crédito"));
}
