/*
 * Runs the list of payables as a user would, from the filters to the printed page. Payables are
 * inserted and one is paid, the window is given a period and a state, and a preview runner takes
 * the place of the preview and exports the report to PDF. The text of that PDF is then checked for
 * its title, period, supplier and totals. A second run checks only the filtered rows and the
 * header.
 */
#include "treasury/payables/tfrmlista_pagar2.h"

#include "payablesfixture.h"
#include "treasury/recordingreportservices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>

namespace {

class PayablesReportTest : public kd::testing::PayablesFixture
{
protected:
    kd::testing::RecordingReportServices m_reports;
};

// Returns an empty text when the tool cannot be started or takes over a minute, so the checks on
// the content then fail. The final "-" sends the text to standard output.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

TEST_F(PayablesReportTest, TheSyntheticListSumsValuePaidAndNetOfThePeriod)
{
    const QString paid = addPayable(100.0, QDate(2026, 3, 5));
    addPayable(50.0, QDate(2026, 3, 8), false, QStringLiteral("000124/1"));
    addPayable(70.0, QDate(2026, 4, 8), false, QStringLiteral("000125/1")); // outside
    exec(QStringLiteral("INSERT INTO C000046 (CODIGO, CODFORNECEDOR, VALOR, SITUACAO, "
                        "DATA_VENCIMENTO) VALUES ('900001', '000777', 5, 1, ?)"),
         {QDate(2026, 3, 6).startOfDay()}); // no such supplier: not listed
    kd::payables::PaymentRequest r;
    // The 100.00 less a discount of 10.00 leaves the 90.00 paid from the safe, and that is the
    // paid total expected below.
    r.payables = {{paid, 10.0, 0}};
    r.date = kPayDay;
    r.safe = 90.0;
    payment().pay(r);

    kd::payables::Tfrmlista_pagar2 list(*m_modulo, m_reports);
    list.FormShow();
    EXPECT_EQ(list.datai()->date(), kPayDay);
    // The dates are set after FormShow(), which puts the pay day into the first one.
    list.datai()->setDate(QDate(2026, 3, 1));
    list.dataf()->setDate(QDate(2026, 3, 31));
    list.combo_situacao()->setCurrentText(QStringLiteral("TODAS"));

    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir().mkpath(folder);
    const QString pdf = folder + QStringLiteral("/contas-a-pagar.pdf");
    list.setPreviewRunner([&pdf](kd::report::Report &report) {
        EXPECT_EQ(report.warnings(), QStringList());
        // ASSERT_TRUE leaves only this lambda, not the test.
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    });
    ASSERT_TRUE(list.visualizar());
    EXPECT_EQ(list.payables().rowCount(), 2);
    const QString out = pdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("PERÍODO DE VENCIMENTO: 01/03/2026 A 31/03/2026")));
    EXPECT_TRUE(out.contains(QStringLiteral("DISTRIBUIDORA NORTE")));
    // Only the text from the grand total on is searched, so that a figure of a single row cannot
    // satisfy the check. 150,00 is 100.00 plus 50.00.
    const QString total = out.mid(out.indexOf(QStringLiteral("TOTAL GERAL:")));
    EXPECT_TRUE(total.contains(QStringLiteral("150,00"))) << total.toStdString();
    EXPECT_TRUE(total.contains(QStringLiteral("90,00"))) << total.toStdString();
    EXPECT_EQ(m_reports.log.last(),
              QStringLiteral("0:Abriu Relatorio Contas a Pagar - RELACAO SINTETICA"));

    // Only the paid ones, by payment date.
    list.combo_situacao()->setCurrentText(QStringLiteral("PAGAS"));
    list.combo_periodo()->setCurrentText(QStringLiteral("DATA DO PAGAMENTO"));
    // The new runner does nothing, as this run is checked through the rows and not on paper.
    list.setPreviewRunner([](kd::report::Report &) {});
    ASSERT_TRUE(list.visualizar());
    ASSERT_EQ(list.payables().rowCount(), 1);
    EXPECT_EQ(list.header().line(6), QStringLiteral("SITUAÇÃO: PAGAS"));
}
