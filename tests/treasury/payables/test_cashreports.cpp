/*
 * Checks the cash flow and the income statement at two levels: the figures computed from the
 * database, and the text of the PDF that each window's preview produces. Tests write rows straight
 * into the tables with chosen states and dates, so amounts just inside and just outside March 2026
 * show where the period ends. The preview runner is replaced by one that exports the report to a
 * file, whose text is then searched. Expected totals depend on every row of a test, so adding one
 * row usually changes several of them.
 */
#include "treasury/payables/cashflow.h"
#include "treasury/payables/incomestatement.h"
#include "treasury/payables/tfrmdre.h"
#include "treasury/payables/tfrmfluxo_caixa.h"

#include "frame/datamodule.h"
#include "platform/report/report.h"
#include "treasury/recordingreportservices.h"
#include "treasury/treasuryworkstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>

using namespace kd::payables;

namespace {

// The shop's money rows of March 2026, written straight into their tables.
class CashReportsTest : public kd::testing::TreasuryWorkstation
{
protected:
    static inline const QDate kStart{2026, 3, 1};
    static inline const QDate kEnd{2026, 3, 31};

    // Rows carry a time of day, so a row on the last day of a period falls after that day's
    // midnight and still has to be counted.
    QDateTime at(const QDate &day, int hour = 10) { return QDateTime(day, QTime(hour, 0)); }

    // Without a paid date DATA_PAGAMENTO is NULL. The default sale text, AVULSO, matches no sale
    // row in these tests, so such a receivable counts as income of its own.
    void receivable(const QString &code, int situacao, const QDate &due, double original,
                    double atual, double pago = 0, const QDate &paid = {},
                    const QString &sale = QStringLiteral("AVULSO"))
    {
        exec(QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, SITUACAO, DATA_VENCIMENTO, "
                            "VALOR_ORIGINAL, VALOR_ATUAL, VALOR_PAGO, DATA_PAGAMENTO) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, sale, situacao, at(due), original, atual, pago,
              paid.isValid() ? QVariant(at(paid, 15)) : QVariant()});
    }

    // Follows the same pattern as receivable(): a missing paid date is stored as NULL, and a given
    // one at 15:00, later in the day than the due time.
    void payable(const QString &code, int situacao, const QDate &due, double valor, double liquido,
                 double pago = 0, const QDate &paid = {})
    {
        exec(QStringLiteral(
                 "INSERT INTO C000046 (CODIGO, SITUACAO, DATA_VENCIMENTO, VALOR, LIQUIDO, "
                 "VALORPAGO, DATA_PAGAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, situacao, at(due), valor, liquido, pago,
              paid.isValid() ? QVariant(at(paid, 15)) : QVariant()});
    }

    void bankMovement(const QString &code, const QString &account, const QDate &day, double v)
    {
        exec(QStringLiteral("INSERT INTO C000042 (CODIGO, CODCONTACORRENTE, DATA, VALOR) "
                            "VALUES (?, ?, ?, ?)"),
             {code, account, at(day), v});
    }

    // "TIPO|dd/MM|HISTORICO|COMPLEMENTO|VALOR" of each line.
    static QStringList describe(const kd::report::RowSet &lines)
    {
        QStringList out;
        for (int r = 0; r < lines.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(lines.at(r, QStringLiteral("TIPO")).toInt())
                       .arg(lines.at(r, QStringLiteral("DATA"))
                                .toDate()
                                .toString(QStringLiteral("dd/MM")))
                       .arg(lines.at(r, QStringLiteral("HISTORICO")).toString().trimmed(),
                            lines.at(r, QStringLiteral("COMPLEMENTO")).toString().trimmed())
                       .arg(lines.at(r, QStringLiteral("VALOR")).toDouble(), 0, 'f', 2);
        return out;
    }

    // Shared by all windows of one test; its log shows what they recorded when opened.
    kd::testing::RecordingReportServices m_services;
};

} // namespace

TEST_F(CashReportsTest, TheCashFlowHoldsEachKindOfLineInDateOrder)
{
    // R1 and R2 are received within the month and give one line of 100 + 55 = 155. R2 shows that
    // the paid amount counts, not the original 50, and that a payment at 15:00 on the last day is
    // included.
    receivable(QStringLiteral("R1"), 2, kStart.addDays(5), 100, 0, 100, kStart.addDays(9));
    receivable(QStringLiteral("R2"), 2, kStart.addDays(20), 50, 0, 55, kEnd);
    // The overdue line shows the current value 72.50, not the original 70.
    receivable(QStringLiteral("R3"), 1, kStart.addDays(-3), 70, 72.5); // overdue at the start
    receivable(QStringLiteral("R4"), 1, kStart.addDays(14), 200, 200);
    // Paid on 3 March, yet the total of paid accounts is dated on the first day of the period,
    // like that of received ones.
    payable(QStringLiteral("P1"), 2, kStart.addDays(2), 40, 40, 40, kStart.addDays(2));
    payable(QStringLiteral("P2"), 1, kStart.addDays(-1), 30, 30); // overdue
    // Two payables due one day give one line with their sum.
    payable(QStringLiteral("P3"), 1, kStart.addDays(14), 1000, 1000);
    payable(QStringLiteral("P4"), 1, kStart.addDays(14), 234.56, 234.56);
    payable(QStringLiteral("P5"), 1, kEnd.addDays(1), 99, 99); // after the period
    const QString cheque = QStringLiteral(
        "INSERT INTO C000040 (CODIGO, VENCIMENTO, VALOR, SITUACAO) "
        "VALUES (?, ?, ?, ?)");
    // Due on 19 February and still in state 1, so it goes to the overdue cheques, dated at the
    // start.
    exec(cheque, {QStringLiteral("C1"), at(kStart.addDays(-10)), 80, 1});
    exec(cheque, {QStringLiteral("C2"), at(kStart.addDays(7)), 25, 1});
    // Same day as C2 but in state 2, so it is left out: the line for 8 March shows 25, not 85.
    exec(cheque, {QStringLiteral("C3"), at(kStart.addDays(7)), 60, 2});
    const QString cash = QStringLiteral(
        "INSERT INTO C000044 (CODIGO, DATA, VALOR, SITUACAO) VALUES (?, ?, ?, 1)");
    // M1 and M2 fall on one day at different hours and are netted to 300 - 20 = 280; M3 on the
    // next day has its own line.
    exec(cash, {QStringLiteral("M1"), at(kStart.addDays(3), 9), 300});
    exec(cash, {QStringLiteral("M2"), at(kStart.addDays(3), 18), -20});
    exec(cash, {QStringLiteral("M3"), at(kStart.addDays(4)), 15});
    const QString account = QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, TITULAR, SALDO) "
                                           "VALUES (?, ?, ?, 0)");
    exec(account, {QStringLiteral("000001"), QStringLiteral("12345-6"), QStringLiteral("LOJA")});
    exec(account, {QStringLiteral("000002"), QStringLiteral("999-0"), QStringLiteral("SOCIO")});
    // Each account's balance at the start, up to and including its day, in one line.
    bankMovement(QStringLiteral("B1"), QStringLiteral("000001"), kStart.addYears(-2), 500);
    // Falls on the first day and is part of the opening balance: 500 - 100 = 400. B4, a day later,
    // is not.
    bankMovement(QStringLiteral("B2"), QStringLiteral("000001"), kStart, -100);
    bankMovement(QStringLiteral("B3"), QStringLiteral("000002"), kStart.addDays(-40), 42);
    bankMovement(QStringLiteral("B4"), QStringLiteral("000001"), kStart.addDays(1), 1000);

    // Empty braces take the default options, which give all kinds of line. Within one date the
    // lines follow TIPO, as the seven lines of 01/03 show. Joining the lists into one text makes a
    // failure print both sides in full.
    EXPECT_EQ(describe(cashFlowLines(m_modulo->Conexao, kStart, kEnd, {})).join(QLatin1Char('\n')),
              (QStringList{
                   QStringLiteral("0|01/03|Contas a Receber vencidas||72.50"),
                   QStringLiteral("1|01/03|Contas a Pagar Vencidas||-30.00"),
                   QStringLiteral("2|01/03|Cheques a receber vencidos||80.00"),
                   QStringLiteral("4|01/03|Saldo da Conta|12345-6 - LOJA|400.00"),
                   QStringLiteral("4|01/03|Saldo da Conta|999-0 - SOCIO|42.00"),
                   QStringLiteral("8|01/03|Contas Recebidas||155.00"),
                   QStringLiteral("9|01/03|Contas Pagas||-40.00"),
                   QStringLiteral("3|04/03|Saldo do Caixa||280.00"),
                   QStringLiteral("3|05/03|Saldo do Caixa||15.00"),
                   QStringLiteral("6|08/03|Cheque a Receber||25.00"),
                   QStringLiteral("5|15/03|Contas a Receber||200.00"),
                   QStringLiteral("7|15/03|Contas a Pagar||-1234.56"),
               })
                  .join(QLatin1Char('\n')));

    // With every option off the received, paid, receivable and payable lines stay.
    CashFlowOptions none;
    // The flags cover overdue items, cheques, bank balances and cash; none of them governs types
    // 5, 7, 8 and 9.
    none.overdueReceivables = none.overduePayables = none.cheques = none.overdueCheques
        = none.bankBalances = none.cashBalance = false;
    EXPECT_EQ(
        describe(cashFlowLines(m_modulo->Conexao, kStart, kEnd, none)).join(QLatin1Char('\n')),
        (QStringList{
             QStringLiteral("8|01/03|Contas Recebidas||155.00"),
             QStringLiteral("9|01/03|Contas Pagas||-40.00"),
             QStringLiteral("5|15/03|Contas a Receber||200.00"),
             QStringLiteral("7|15/03|Contas a Pagar||-1234.56"),
         })
            .join(QLatin1Char('\n')));

    // The window's preview: values signed C and D, the day's total and the final value.
    TfrmFluxo_Caixa w(*m_modulo, m_services);
    w.datai()->setDate(kStart);
    w.dataf()->setDate(kEnd);
    const QString pdf = kd::testing::testArtifactFolder() + QStringLiteral("/fluxo.pdf");
    // The runner receives the finished report in place of a preview on screen. It keeps a
    // reference to pdf, so pdf must live until visualizar() has returned. A failed ASSERT leaves
    // only the lambda.
    w.setPreviewRunner([&pdf](kd::report::Report &report) {
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    });
    ASSERT_TRUE(w.visualizar());
    EXPECT_EQ(w.header().line(2), QStringLiteral("PERÍODO: 01/03/2026 A 31/03/2026"));
    // Comparing the whole log also proves that opening and previewing record a single entry.
    EXPECT_EQ(m_services.log, QStringList{QStringLiteral("0:Abriu Relatorio Fluxo de Caixa")});
    // Collapsing white space lets a label and its amount be searched as one phrase, however far
    // apart the report sets them.
    const QString text = kd::testing::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Contas a Pagar 1.234,56 D"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Contas a Receber 200,00 C")));
    EXPECT_TRUE(text.contains(QStringLiteral("Saldo da Conta - 12345-6 - LOJA 400,00 C")));
    EXPECT_TRUE(text.contains(QStringLiteral("Data: 15/03/2026")));
    // 200,00 received less 1.234,56 to pay on 15 March leaves 1.034,56 on the debit side.
    EXPECT_TRUE(text.contains(QStringLiteral("Total da data: 1.034,56 D")));
    // 72,5 - 30 + 80 + 400 + 42 + 155 - 40 + 280 + 15 + 25 + 200 - 1234,56
    EXPECT_TRUE(text.contains(QStringLiteral("VALOR FINAL: 35,06 D")));
}

TEST_F(CashReportsTest, AnEmptyPeriodGivesAZeroFinalValue)
{
    TfrmFluxo_Caixa w(*m_modulo, m_services);
    w.datai()->setDate(kStart);
    w.dataf()->setDate(kEnd);
    const QString pdf = kd::testing::testArtifactFolder() + QStringLiteral("/vazio.pdf");
    w.setPreviewRunner([&pdf](kd::report::Report &report) {
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    });
    ASSERT_TRUE(w.visualizar());
    // With no rows at all, the report is still produced and prints its final value.
    EXPECT_EQ(w.lines().rowCount(), 0);
    EXPECT_TRUE(
        kd::testing::pdfText(pdf).simplified().contains(QStringLiteral("VALOR FINAL: 0,00")));
}

TEST_F(CashReportsTest, TheIncomeStatementCountsACreditSaleOnceAndActiveVouchersOnly)
{
    // Payables count by due date whether open (P1) or paid (P2), and both ends of the period are
    // included. P3, due a day later, would add 999 if the end were taken too far.
    payable(QStringLiteral("P1"), 1, kStart, 100, 100);
    payable(QStringLiteral("P2"), 2, kEnd, 200, 200, 200, kEnd); // due on the last day
    payable(QStringLiteral("P3"), 1, kEnd.addDays(1), 999, 999); // the next day
    const QString voucher = QStringLiteral(
        "INSERT INTO C000135 (CODIGO, CODFUNC, VALOR, TIPO, "
        "DATA_EMISSAO, ATIVO) VALUES (?, '1', ?, 'Vale', ?, ?)");
    // The active voucher brings expenses to 100 + 200 + 100 = 400; the inactive one of 50 must not
    // show up.
    exec(voucher, {QStringLiteral("000001/VL"), 100, at(kStart.addDays(3)), 1});
    exec(voucher, {QStringLiteral("000002/VL"), 50, at(kStart.addDays(3)), 0});
    // Two sales, one of them on credit with its own receivables; a cancelled one.
    const QString sale = QStringLiteral("INSERT INTO C000048 (CODIGO, DATA, HORA, TOTAL, "
                                        "SITUACAO) VALUES (?, ?, ?, ?, ?)");
    const QTime hour(10, 0);
    exec(sale, {QStringLiteral("000010"), at(kStart.addDays(3)), hour, 120, 1});
    exec(sale, {QStringLiteral("000011"), at(kStart.addDays(4)), hour, 80, 1});
    exec(sale, {QStringLiteral("000012"), at(kStart.addDays(4)), hour, 500, 2});
    // Both instalments are due on 31 March, inside the period, so their dates do not keep them
    // out. They are skipped because sale 000011 already counts with its full 80.
    receivable(QStringLiteral("000011/01"), 1, kStart.addDays(30), 40, 40, 0, {},
               QStringLiteral("000011"));
    receivable(QStringLiteral("000011/02"), 1, kStart.addDays(30), 40, 40, 0, {},
               QStringLiteral("000011"));
    receivable(QStringLiteral("R1"), 1, kStart.addDays(10), 300, 300);
    // Nothing is left to receive, but the receivable still counts with 200: income here does not
    // shrink as it is paid.
    receivable(QStringLiteral("R2"), 2, kStart.addDays(11), 200, 0, 200, kStart.addDays(11));

    const IncomeFigures f = incomeFigures(m_modulo->Conexao, kStart, kEnd);
    // Income is 120 + 80 from sales and 300 + 200 from loose receivables, 700 in all. The profit
    // is 700 - 400 = 300, which is 75 % of the expenses, not of the income.
    EXPECT_DOUBLE_EQ(f.despesas(), 400);
    EXPECT_DOUBLE_EQ(f.receitas(), 700);
    EXPECT_DOUBLE_EQ(f.lucro(), 300);
    // The percentage can be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(f.lucroPercent());
    EXPECT_DOUBLE_EQ(*f.lucroPercent(), 75);

    const QString folder = kd::testing::testArtifactFolder();
    // Opens a new window for each report kind, picked by combo index: 0 is the simplified report
    // and 1 the detailed one. It returns the text of the PDF.
    auto run = [&](int method, const QString &file) {
        TfrmDRE w(*m_modulo, m_services);
        w.datai()->setDate(kStart);
        w.dataf()->setDate(kEnd);
        w.combo_relatorio()->setCurrentIndex(method);
        const QString pdf = folder + file;
        w.setPreviewRunner([&pdf](kd::report::Report &report) {
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
        });
        // ASSERT needs a function returning void, and this lambda returns the text, so EXPECT is
        // used here.
        EXPECT_TRUE(w.visualizar());
        EXPECT_EQ(w.header().line(2), QStringLiteral("PERÍODO : 01/03/2026 A 31/03/2026"));
        return kd::testing::pdfText(pdf).simplified();
    };
    const QString simple = run(0, QStringLiteral("/simplificado.pdf"));
    EXPECT_TRUE(simple.contains(QStringLiteral("DRE - Simplificado")));
    EXPECT_TRUE(simple.contains(QStringLiteral("Despesas - 400,00"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("Receitas - 700,00")));
    EXPECT_TRUE(simple.contains(QStringLiteral("Lucro 300,00 75 %")));
    const QString detailed = run(1, QStringLiteral("/detalhado.pdf"));
    EXPECT_TRUE(detailed.contains(QStringLiteral("DRE - Detalhado")));
    // The detailed report lists amounts by day; the voucher alone appears here, under its issue
    // date.
    EXPECT_TRUE(detailed.contains(
        QStringLiteral("DESPESAS - Depesas Funcionarios Data Total 04/03/2026 100,00")))
        << detailed.toStdString();
    // Sales are grouped by day as well, and the cancelled 500 is not added to the 80 of 05/03.
    EXPECT_TRUE(detailed.contains(
        QStringLiteral("RECEITAS - Vendas Data Total 04/03/2026 120,00 05/03/2026 80,00")));
    EXPECT_TRUE(detailed.contains(QStringLiteral("Receitas - 700,00")));

    // Without expenses the percentage is empty.
    const IncomeFigures later = incomeFigures(m_modulo->Conexao, kStart.addDays(3),
                                              kStart.addDays(4));
    // On 4 and 5 March only the active voucher falls due, since the payables are dated on the
    // first and last days of the month.
    EXPECT_DOUBLE_EQ(later.despesas(), 100);
    // On 11 and 12 March R1 and R2 give 500 of income against no expenses. A percentage of zero
    // has no value, so the optional is empty and the report row carries an empty text instead of a
    // number.
    const IncomeFigures quiet = incomeFigures(m_modulo->Conexao, kStart.addDays(10),
                                              kStart.addDays(11));
    EXPECT_DOUBLE_EQ(quiet.receitas(), 500);
    EXPECT_FALSE(quiet.lucroPercent());
    EXPECT_EQ(incomeRow(quiet).at(0, QStringLiteral("LUCRO_PERCENTUAL")).toString(), QString());
}

TEST_F(CashReportsTest, TheIncomeStatementCountsARenegotiatedSaleOnce)
{
    const QString sale = QStringLiteral("INSERT INTO C000048 (CODIGO, DATA, HORA, TOTAL, "
                                        "SITUACAO) VALUES (?, ?, ?, ?, ?)");
    // This active sale of 300 is the base of every expected total below; the one of 900 is
    // cancelled and must add nothing, even through its receivables.
    exec(sale, {QStringLiteral("000020"), at(kStart.addDays(4)), QTime(10, 0), 300, 1});
    exec(sale, {QStringLiteral("000021"), at(kStart.addDays(4)), QTime(11, 0), 900, 2});
    // An empty original stands for NULL, the state of a receivable that was never renegotiated or
    // has no sale behind it.
    struct Row
    {
        const char *codigo, *codvenda, *original;
        double valor;
    };
    struct Case
    {
        const char *name;
        QList<Row> receivables;
        double receitas;
    };
    // A renegotiation re-codes the plan under a sale number that has no sale row.
    const Case cases[] = {
        {"the sale's own instalments",
         {{"000020/01", "000020", "", 150}, {"000020/02", "000020", "", 150}},
         300},
        {"a renegotiated sale",
         {{"000500/01", "000500", "000020", 160}, {"000500/02", "000500", "000020", 160}},
         300},
        {"part renegotiated",
         {{"000020/01", "000020", "", 150}, {"000501/01", "000501", "000020", 155}},
         300},
        {"a renegotiated receivable of no sale", {{"000502/01", "000502", "", 70}}, 370},
        {"a renegotiated cancelled sale", {{"000503/01", "000503", "000021", 900}}, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share the two sales but not the receivables, so those of the previous case are
        // removed first.
        exec(QStringLiteral("DELETE FROM C000049"));
        for (const Row &r : c.receivables)
            exec(QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, COD_VENDA_ORIGINAL, "
                                "SITUACAO, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL) "
                                "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                 {QString::fromLatin1(r.codigo), QString::fromLatin1(r.codvenda),
                  *r.original ? QVariant(QString::fromLatin1(r.original)) : QVariant(),
                  at(kStart.addDays(20)), r.valor, r.valor});
        // All receivables are due on 21 March, inside the period, so one that is missing from the
        // total was left out because of its sale and not its date.
        EXPECT_DOUBLE_EQ(incomeFigures(m_modulo->Conexao, kStart, kEnd).receitas(), c.receitas);
        // The split by day comes from a separate call and has to leave out the same receivables;
        // otherwise the detailed report would not add up to the totals of the simplified one.
        double byDay = 0;
        const IncomeByDay days = incomeByDay(m_modulo->Conexao, kStart, kEnd);
        for (const kd::report::RowSet *part : {&days.receivables, &days.sales})
            for (int r = 0; r < part->rowCount(); ++r)
                byDay += part->at(r, QStringLiteral("TOTAL")).toDouble();
        EXPECT_DOUBLE_EQ(byDay, c.receitas);
    }
}
