/*
 * Checks the cash book and the totals of the cash report against rows written straight into the
 * test database. Each test books movements with addMovement(), then reads them back through
 * CashBook (summary, rows, statement) or through CashReportTotals::compute(), so the expected
 * figures can be worked out by hand from the rows above them. Code 000099 is the general book:
 * CashBook sums the other registers into it, while the report's register filter takes it as one
 * register like the others. Movements booked without a date fall on kNextDay, the day that nearly
 * all the queries ask for.
 */
#include "treasury/cash/cashbook.h"
#include "treasury/cash/cashreporttotals.h"

#include "cashdayfixture.h"

#include <QFile>

#include <tuple>

using kd::cash::CashBook;
using kd::cash::CashReportFilter;
using kd::cash::CashReportTotals;

namespace {

// Adds a small chart of accounts to the shared cash-day fixture: two accounts of kind 1 (revenue)
// and one of kind 2 (expense). The kind is the same number that statementAccounts() takes as its
// last argument. A test that counts accounts or compares the statement depends on exactly these
// three, so a new account belongs in the test that needs it.
class CashBookTest : public kd::testing::CashDayFixture
{
protected:
    void SetUp() override
    {
        CashDayFixture::SetUp();
        addAccount(QStringLiteral("000101"), QStringLiteral("VENDAS A VISTA"), 1,
                   QStringLiteral("1.01.001"));
        // At 40 characters this is the longest of the three names. It puts the statement's layout
        // under strain, since its lines must still come out 67 characters wide.
        addAccount(QStringLiteral("000102"),
                   QStringLiteral("PRESTACAO DE SERVICOS E MANUTENCAO GERAL"), 1,
                   QStringLiteral("1.01.002"));
        addAccount(QStringLiteral("000201"), QStringLiteral("DESPESAS GERAIS"), 2,
                   QStringLiteral("2.01.001"));
    }

    QHash<QString, QVariant> totals(const CashReportFilter &filter)
    {
        return CashReportTotals::compute(m_modulo->Conexao, filter);
    }

    CashReportFilter day() const
    {
        // Start and end are the same date, so the totals have to treat both ends of the period as
        // included; with an open end nothing would be found.
        CashReportFilter f;
        f.start = kNextDay;
        f.end = kNextDay;
        return f;
    }
};

// Splitting at the line feed leaves an empty last element when the text ends with one, and that
// element is dropped so the count equals the real lines. Blank lines inside the text stay.
QStringList fixtureLines(const QString &name)
{
    QFile file(QStringLiteral(KARDOMIR_FIXTURES "/treasury/") + name);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. If the
    // file can't be opened, the text is empty, the list comes back empty and the caller's size
    // check stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST_F(CashBookTest, StatementOfADayWithTwoRevenueAccountsAndOneExpenseMatchesTheFile)
{
    const QString g = QStringLiteral("000099");
    // Account 000101 gets 1234,50 here and 40,00 from the next row, 1274,50 together, although
    // they belong to different registers. The second row has no entrada, only a valor, so a
    // statement that summed entrada would lose it.
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 1234.5, 0, 1234.5,
                QStringLiteral("Venda"), kNextDay, QStringLiteral("000101"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 7, 0, 0, 40.0,
                QStringLiteral("Venda"), kNextDay, QStringLiteral("000101"));
    addMovement(g, g, 1, 150000.0, 0, 150000.0, QStringLiteral("Servico"), kNextDay,
                QStringLiteral("000102"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 2, 0, 75.25, -75.25,
                QStringLiteral("Despesa"), kNextDay, QStringLiteral("000201"));
    // Another day and a row without account stay out.
    addMovement(g, g, 1, 99.0, 0, 99.0, QStringLiteral("Ontem"), kDay, QStringLiteral("000101"));
    addMovement(g, g, 1, 9.0, 0, 9.0, QStringLiteral("Sem conta"));

    CashBook book(m_modulo->Conexao);
    const QStringList lines = CashBook::statement(book.statementAccounts(g, kNextDay, 1),
                                                  book.statementAccounts(g, kNextDay, 2));
    const QStringList expected = fixtureLines(QStringLiteral("cash_statement.txt"));
    // Fatal on purpose: the loop below indexes both lists with the same i, so their sizes must
    // agree first.
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(lines[i], expected[i]);
        EXPECT_EQ(lines[i].size(), 67);
    }

    // One register's statement: its own rows only.
    const auto own = book.statementAccounts(QStringLiteral("000004"), kNextDay, 1);
    // Register 000004 has one row of kind 1, the 40,00 on account 000101. The 1234,50 that
    // register 000003 booked on the same account must not leak in.
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].total, 40.0);
}

TEST_F(CashBookTest, ADayWithoutRowsGivesZerosAndAStatementWithoutAccounts)
{
    CashBook book(m_modulo->Conexao);
    const kd::cash::BookSummary s = book.summary(QStringLiteral("000099"), kNextDay);
    EXPECT_EQ(s.entrada, 0.0);
    EXPECT_EQ(s.saldo(), 0.0);
    EXPECT_EQ(s.sales(), 0.0);
    EXPECT_EQ(s.dailyBalance(), 0.0);
    const QStringList lines = CashBook::statement({}, {});
    // With no accounts on either side the frame alone is left, 13 lines. Both totals are still
    // printed as 0,00, the revenue one at index 5 and the expense one at the end.
    EXPECT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[5],
              QStringLiteral("TOTAL DAS RECEITAS....................................:        "
                             "0,00"));
    EXPECT_EQ(lines.last(),
              QStringLiteral("TOTAL DAS DESPESAS....................................:   "
                             "     0,00"));
}

TEST_F(CashBookTest, TheGeneralBookSumsEveryRegisterAndCancellationsLowerTheKinds)
{
    // The eight rows cover three books. The sale of 25,00 is cancelled by a counter-row of -25,00
    // in saida, not by removing it, so both rows still count in the gross sums.
    const QString g = QStringLiteral("000099");
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 60.0, 0, 60.0,
                QStringLiteral("Venda No. 1"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 7, 0, 0, 40.0,
                QStringLiteral("Venda No. 1"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 3, 25.0, 0, 25.0,
                QStringLiteral("Venda No. 2"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 3, 0, 25.0, -25.0,
                QStringLiteral("CANCELAMENTO Venda No. 2"), kNextDay, {}, 2);
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 18, 10.0, 0, 10.0,
                QStringLiteral("O.S. No. 1"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 26, 0, 0, -15.0,
                QStringLiteral("Pagto"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 9, 12.0, 0, 12.0,
                QStringLiteral("Recebto"));
    addMovement(g, QString(), 2, 0, 5.0, -5.0, QStringLiteral("Saida"));

    CashBook book(m_modulo->Conexao);
    const kd::cash::BookSummary general = book.summary(g, kNextDay);
    // Entrada is 60 + 25 + 10 + 12 = 107. Saida is 25 for the cancellation and 5 for the exit, 30.
    // The sale of kind 7 is in neither, as its amount is only in valor.
    EXPECT_EQ(general.entrada, 107.0);
    EXPECT_EQ(general.saida, 30.0);
    // Kinds are summed over valor: 60 + 25 - 25 = 60 for kind 3. Sales add the 40 of kind 7 and
    // reach 100.
    EXPECT_EQ(general.kind(3), 60.0);
    EXPECT_EQ(general.sales(), 100.0);
    EXPECT_EQ(general.serviceOrders(), 10.0);
    EXPECT_EQ(general.payments(), -15.0);
    EXPECT_EQ(general.receipts(), 12.0);
    // Sales 100 + orders 10 + other entries 0; payments -15 + other exits -5.
    EXPECT_EQ(general.dailyEntries(), 110.0);
    EXPECT_EQ(general.dailyExits(), -20.0);
    // 110 - 20 = 90. The receipts of 12 are not part of the daily entries, so this balance differs
    // from entrada less saida, which is 107 - 30 = 77.
    EXPECT_EQ(general.dailyBalance(), 90.0);
    EXPECT_EQ(book.rows(g, kNextDay).size(), 8);

    const kd::cash::BookSummary three = book.summary(QStringLiteral("000003"), kNextDay);
    EXPECT_EQ(three.saldo(), 60.0);
    EXPECT_EQ(three.sales(), 100.0);
    EXPECT_EQ(book.rows(QStringLiteral("000003"), kNextDay).size(), 2);
}

TEST_F(CashBookTest, ReportTotalsCountACancelledRowOnlyInTheOverallSums)
{
    addMovement(QStringLiteral("000099"), QStringLiteral("000099"), 0, 150.0, 0, 150.0,
                QStringLiteral("S A L D O   A N T E R I O R"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 60.0, 0, 60.0,
                QStringLiteral("Venda"), kNextDay, QStringLiteral("000011"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 7, 0, 0, 40.0,
                QStringLiteral("Venda"), kNextDay, QStringLiteral("000012"));
    // The cancelled one: a cash sale of 20,00 marked as such by the point of sale.
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 20.0, 0, 20.0,
                QStringLiteral("Venda cancelada"), kNextDay, QStringLiteral("000011"), 2);
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 41, 0, 0, 7.0,
                QStringLiteral("Vidalink"));
    // This row has the text of a bleed but no account, and VALOR50 below stays at the terminal's
    // 12,50. The text alone therefore doesn't make a row count as a bleed of the forms.
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 2, 0, 30.0, -30.0,
                QStringLiteral("Retirada de Caixa"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 9, 15.0, 0, 15.0,
                QStringLiteral("Recebto"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 25, 0, 0, -8.0,
                QStringLiteral("Pagto"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 60, 0, 0, 4.0,
                QStringLiteral("Vale"));
    // The event of kDay carries 100,00 so that a missing date condition would show at once as
    // 112,50 in VALOR50. The amounts are all written as doubles because the list needs one tuple
    // type; a plain 3 would not compile.
    for (const auto &[code, date, tipo, valor] :
         {std::tuple{"1", kNextDay, 29, 12.5}, {"2", kNextDay, 30, 3.0}, {"3", kDay, 29, 100.0}})
        exec(QStringLiteral("INSERT INTO C000144 (CODIGO, DATA, CAIXA, TIPO, VALOR) VALUES "
                            "(?, ?, 9, ?, ?)"),
             {QString::fromLatin1(code), date, tipo, valor});
    exec(QStringLiteral("INSERT INTO C000048 (CODIGO, DATA, HORA, DESCONTO, ACRESCIMO, SITUACAO) "
                        "VALUES ('000001', ?, ?, 2.5, 1, 1)"),
         {kNextDay.startOfDay(), kNextDay.startOfDay()});
    // The second sale has situation 2, and its 9 and 9 must stay out: VALOR36 and VALOR37 show
    // only the 2,50 and 1,00 of the first.
    exec(QStringLiteral("INSERT INTO C000048 (CODIGO, DATA, HORA, DESCONTO, ACRESCIMO, SITUACAO) "
                        "VALUES ('000002', ?, ?, 9, 9, 2)"),
         {kNextDay.startOfDay(), kNextDay.startOfDay()});

    struct Expected
    {
        const char *column;
        QVariant value;
    };
    // VALOR1 is 150 + 60 + 40 + 20 + 7 - 30 + 15 - 8 + 4 = 258. VALOR34 holds the cancelled 20 by
    // itself, and VALOR4 stays at 60 without it. VALOR10 is 60 + 40 + 4 = 104, so the 7 of kind 41
    // isn't in it.
    const QHash<QString, QVariant> v = totals(day());
    // VALOR1 takes every VALOR, the cancelled row included; VALOR3 is 225 in and 30 out
    // over the valid rows; VALOR10 holds the voucher with the two sales.
    const Expected all[] = {
        {"VALOR1", 258.0},  {"VALOR2", 30.0},  {"VALOR34", 20.0},  {"VALOR3", 195.0},
        {"VALOR4", 60.0},   {"VALOR8", 40.0},  {"VALOR10", 104.0}, {"VALOR11", 15.0},
        {"VALOR18", 15.0},  {"VALOR19", -8.0}, {"VALOR22", -8.0},  {"VALOR23", -30.0},
        {"VALOR25", -30.0}, {"VALOR32", 0.0},  {"VALOR35", 0.0},   {"VALOR36", 2.5},
        {"VALOR37", 1.0},   {"VALOR39", 4.0},  {"VALOR50", 12.5},  {"VALOR51", 3.0},
    };
    for (const Expected &e : all) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(v.value(QString::fromLatin1(e.column)), e.value);
    }

    // Nothing of the period: every total 0.
    CashReportFilter empty = day();
    empty.start = empty.end = kNextDay.addDays(5);
    const QHash<QString, QVariant> none = totals(empty);
    for (auto it = none.cbegin(); it != none.cend(); ++it)
        EXPECT_EQ(it.value().toDouble(), 0.0) << it.key().toStdString();

    // A register filter keeps the terminals' events; unticked boxes leave their sums out.
    CashReportFilter narrowed = day();
    // VALOR1 drops from 258 to 150, the one row booked on 000099 itself. The terminal's events
    // were stored for CAIXA 9 and still count, so VALOR50 keeps its 12,50.
    narrowed.registerCode = QStringLiteral("000099");
    narrowed.receivables = false;
    narrowed.payables = false;
    const QHash<QString, QVariant> general = totals(narrowed);
    EXPECT_EQ(general.value(QStringLiteral("VALOR1")).toDouble(), 150.0);
    EXPECT_EQ(general.value(QStringLiteral("VALOR50")).toDouble(), 12.5);
    EXPECT_TRUE(general.value(QStringLiteral("VALOR11")).isNull());
    EXPECT_TRUE(general.value(QStringLiteral("VALOR18")).isNull());
    EXPECT_TRUE(general.value(QStringLiteral("VALOR22")).isNull());
    EXPECT_FALSE(general.value(QStringLiteral("VALOR23")).isNull());

    EXPECT_EQ(CashReportTotals::movementName(41), QStringLiteral("VENDA CONVÊNIO VIDALINK"));
    // A kind without a name gives an empty string.
    EXPECT_EQ(CashReportTotals::movementName(24), QString());
}

TEST_F(CashBookTest, BookRowsNameTheirAccountsAndAnAccountWithoutRowsStaysOutOfTheStatement)
{
    const QString g = QStringLiteral("000099");
    addAccount(QStringLiteral("000103"), QStringLiteral("ALUGUEIS"), 1,
               QStringLiteral("1.01.003"));
    addMovement(g, g, 1, 10.0, 0, 10.0, QStringLiteral("Com conta"), kNextDay,
                QStringLiteral("000102"));
    // No account 000999 was added to the chart. The book still lists the row with its code and an
    // empty name, while the statement, which starts from the chart, leaves it out.
    addMovement(g, g, 1, 5.0, 0, 5.0, QStringLiteral("Conta fora do plano"), kNextDay,
                QStringLiteral("000999"));
    addMovement(g, g, 1, 9.0, 0, 9.0, QStringLiteral("Sem conta"));

    CashBook book(m_modulo->Conexao);
    QStringList named;
    for (const kd::cash::BookRow &row : book.rows(g, kNextDay))
        named << row.history + QLatin1Char('=') + row.account + QLatin1Char('/') + row.accountName;
    EXPECT_EQ(named, QStringList({QStringLiteral("Com conta=000102/PRESTACAO DE SERVICOS E "
                                                 "MANUTENCAO GERAL"),
                                  QStringLiteral("Conta fora do plano=000999/"),
                                  QStringLiteral("Sem conta=/")}));

    // Only the chart's accounts of the kind with rows, in code order.
    const auto revenues = book.statementAccounts(g, kNextDay, 1);
    // Three revenue accounts exist, but 000101 and 000103 have no rows on the day, so only 000102
    // is returned. The 5,00 outside the chart and the 9,00 without account reach no total here.
    ASSERT_EQ(revenues.size(), 1);
    EXPECT_EQ(revenues[0].code, QStringLiteral("000102"));
    EXPECT_EQ(revenues[0].total, 10.0);
    EXPECT_TRUE(book.statementAccounts(g, kNextDay, 2).isEmpty());
}

TEST_F(CashBookTest, TheSheetsBleedAndSupplyCountTheDrawersFormsBesideTheTerminals)
{
    // The forms' rows of register 000003, one cancelled, a typed exit of the same text on
    // another account, and a terminal's bleed.
    addMovement(QStringLiteral("000003"), {}, 2, 0, 100.0, -100.0,
                QStringLiteral("Retirada de Caixa"), kNextDay, QStringLiteral("299999"));
    addMovement(QStringLiteral("000003"), {}, 1, 45.0, 0, 45.0,
                QStringLiteral("Suprimento de Caixa"), kNextDay, QStringLiteral("199999"));
    addMovement(QStringLiteral("000003"), {}, 1, 5.0, 0, 5.0,
                QStringLiteral("Suprimento de Caixa"), kNextDay, QStringLiteral("199999"), 2);
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 2, 0, 9.0, -9.0,
                QStringLiteral("Retirada de Caixa"), kNextDay, QStringLiteral("000201"));
    addMovement(QStringLiteral("000004"), {}, 2, 0, 20.0, -20.0,
                QStringLiteral("Retirada de Caixa"), kNextDay, QStringLiteral("299999"));
    exec(QStringLiteral("INSERT INTO C000144 (CODIGO, DATA, CAIXA, TIPO, VALOR) VALUES "
                        "('1', ?, 9, 29, 12.5)"),
         {kNextDay});

    const struct
    {
        // The trailing underscore is needed because register is a reserved word in C++.
        const char *register_;
        double bleeds, supplies;
    } cases[] = {
        {"", 132.5, 45.0},
        {"000003", 112.5, 45.0},
        {"000004", 32.5, 0.0},
    };
    // An empty code means no register filter. Bleeds are then 100 + 20 + 12,50 = 132,50; with
    // 000003 they are 100 + 12,50, with 000004 they are 20 + 12,50. The terminal's 12,50 comes
    // back in each case because the filter doesn't touch it. The typed 9,00 on account 000201 and
    // the cancelled supply of 5,00 appear in none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.register_);
        CashReportFilter f = day();
        f.registerCode = QString::fromLatin1(c.register_);
        const QHash<QString, QVariant> v = totals(f);
        EXPECT_DOUBLE_EQ(v.value(QStringLiteral("VALOR50")).toDouble(), c.bleeds);
        EXPECT_DOUBLE_EQ(v.value(QStringLiteral("VALOR51")).toDouble(), c.supplies);
    }
}
