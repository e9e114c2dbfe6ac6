// The trade bills of a pre-sale closing: the text bills on the sale printer after the commit,
// the report rows and their numbering, and the built-in four-copy layout.
#include "presaletest.h"

#include "../platform/report/reporttools.h"
#include "platform/report/report.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/modalrunner.h"
#include "presale/presaletradebills.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "receivables/tfrmprevenda_contasreceber.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

// Gives each test a folder of its own, named suite.test. It must be called while a test is
// running, because the test information is null at other times.
QString artifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                           + QString::fromLatin1(info->name());
    // Creates missing parent folders too, and succeeds when the folder is left from an earlier
    // run.
    QDir().mkpath(folder);
    return folder;
}

// Collects printed bytes in an array owned by the caller, which must outlive the sink. Opening
// does not clear the array, so several sinks on one array add to it in turn.
class BufferSink final : public textprint::PrintSink
{
public:
    explicit BufferSink(QByteArray *bytes)
        : m_bytes(bytes)
    {
    }
    QString path() const override { return QStringLiteral("buffer"); }
    bool open(QString *) override { return true; }
    bool write(QByteArrayView bytes, QString *) override
    {
        m_bytes->append(bytes);
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QByteArray *m_bytes;
};

// Adds nothing to its base, but gives these tests a suite name of their own, which also appears in
// the artifact folder.
class PreSaleBillsTest : public PreSaleTest
{};

TEST_F(PreSaleBillsTest, TextBillsCarryThePreSalesDateAndWholeAmounts)
{
    sql(QStringLiteral("update c000001 set IMPRIME_DUPLICATA = 1"));
    // The amount divides evenly into three instalments of 1234567.89, so the bills carry large
    // amounts without a rounding remainder.
    preSale(QStringLiteral("000030"), 3703703.67)
        .set(QStringLiteral("MEIO_DINHEIRO"), 0)
        .set(QStringLiteral("MEIO_CREDIARIO"), 3703703.67)
        .set(QStringLiteral("OBS"), QStringLiteral("3"))
        .insert(db());
    addItem(QStringLiteral("000301"), QStringLiteral("000030"), QStringLiteral("000030"), 1,
            3703703.67);
    QByteArray printed;
    ui::ModalRunner plan;
    // Set up before the closing starts, because the instalment window opens while confirmar is
    // still running.
    plan.whenShown<receivables::Tfrmprevenda_contasreceber>(
        [](receivables::Tfrmprevenda_contasreceber &w) {
            // The pre-sale's hint stands in the instalment count.
            EXPECT_EQ(w.findChild<QSpinBox *>(QStringLiteral("rqtde"))->value(), 3);
            w.leaveQuantity();
            w.confirm();
        });
    presale::TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    list.localizar(QStringLiteral("30"));
    list.setClosingRunner([&](presale::Tfrmprevenda_fechamento &w) {
        // Each call makes a new sink, but they write to the same array, so the output is complete
        // however many sinks are asked for.
        w.setTradeBillSink(
            [&printed](const QString &) { return std::make_unique<BufferSink>(&printed); });
        // The answer is queued first because the question about printing comes up inside
        // confirmar.
        m_script.answer(dialogs::Button::Yes);
        w.confirmar();
        EXPECT_EQ(w.outcome(), presale::Tfrmprevenda_fechamento::Outcome::Written);
    });
    list.fechamento();
    ASSERT_TRUE(plan.called());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Deseja imprimir as duplicatas?"));

    // The output is saved before the comparison, so a mismatch, or a fixture that cannot be
    // opened, still leaves a file to look at.
    QFile copy(artifactFolder() + QStringLiteral("/duplicatas.txt"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(printed);
    copy.close();
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/printing/presale_tradebills.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "see " << copy.fileName().toStdString();
    EXPECT_EQ(printed, golden.readAll()) << "see " << copy.fileName().toStdString();
    // Three forms of 91 lines.
    EXPECT_EQ(printed.count("\r\n"), 3 * 91);
}

// Checks the row builder alone, without a database or a window. The number is the order padded to
// six digits, the two-digit year of the cash date and a letter: 15 in 2024 gives 000015/24 and
// then A, B, C.
TEST(PreSaleBillRows, AreNumberedByTheOrderTheRegistersYearAndTheirLetter)
{
    presale::PreSaleBills bills;
    bills.cashDate = QDate(2024, 3, 5);
    bills.faturaOrdem = 15;
    bills.faturaNumero = QStringLiteral("000044");
    bills.faturaValor = 300;
    // The instalments go in as 3, 1, 2 to show that the rows are put in instalment order before
    // the letters are given. Instalment n falls due in month 3 + n, so the first is 5 April.
    for (int n : {3, 1, 2})
        bills.rows << receivables::PlanRow{n, QDate(2024, 3 + n, 5), 100, QString(),
                                           QStringLiteral("CARTEIRA")};
    bills.customer.nome = QStringLiteral("JOSE");
    bills.customer.endereco = QStringLiteral("RUA A");
    bills.customer.bairro = QStringLiteral("CENTRO");
    report::RowSet rows = presale::preSaleBillRows(bills);
    ASSERT_EQ(rows.rowCount(), 3);
    QStringList numbers, due;
    for (int i = 0; i < rows.rowCount(); ++i) {
        numbers << rows.at(i, QStringLiteral("duplicata_numero")).toString();
        due << rows.at(i, QStringLiteral("data_vencimento")).toString();
    }
    EXPECT_EQ(numbers, (QStringList{"000015/24A", "000015/24B", "000015/24C"}));
    EXPECT_EQ(due, (QStringList{"05/04/2024", "05/05/2024", "05/06/2024"}));
    EXPECT_EQ(rows.at(0, QStringLiteral("fatura_valor")).toString(), QStringLiteral("300,00"));
    // The street and the district are joined by one space into a single address.
    EXPECT_EQ(rows.at(0, QStringLiteral("sacado_endereco")).toString(),
              QStringLiteral("RUA A CENTRO"));
    EXPECT_EQ(rows.at(0, QStringLiteral("extenso")).toString(), QStringLiteral("CEM REAIS."));
    // The letters run out at 26, after which the number is added to the Z.
    EXPECT_EQ(presale::billLetter(26), QStringLiteral("Z"));
    EXPECT_EQ(presale::billLetter(27), QStringLiteral("Z27"));
}

TEST(PreSaleBillRows, WithoutATemplateFourCopiesOf210By140AreBuiltIn)
{
    presale::PreSaleBills bills;
    bills.cashDate = QDate(2026, 12, 17);
    bills.faturaOrdem = 1;
    bills.rows << receivables::PlanRow{1, QDate(2027, 1, 17), 100, QString(), QString()};
    report::RowSet rows = presale::preSaleBillRows(bills);
    report::Report bill;
    // An empty folder holds no template, which leads prepareBills to the built-in layout. The
    // folder is deleted when the test ends.
    QTemporaryDir empty;
    ASSERT_TRUE(presale::prepareBills(bill, rows, empty.path()))
        << bill.errorString().toStdString();
    const QString pdf = artifactFolder() + QStringLiteral("/duplicatas.pdf");
    ASSERT_TRUE(bill.exportPdf(pdf)) << bill.errorString().toStdString();
    const QStringList pages = report::testing::pdfPages(pdf);
    // A single bill gives four pages, one for each copy.
    ASSERT_EQ(pages.size(), 4);
    const char *captions[] = {"VIA 1 - EMPRESA", "VIA 2 - CLIENTE",
                              "VIA 3 - CONTABILIDADE/FATURAMENTO",
                              "VIA 4 - CONTABILIDADE/RECEBIMENTO"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pages[i].contains(QString::fromLatin1(captions[i]))) << i;
        // The year in the number is that of the cash date, 2026, although the bill falls due in
        // 2027.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("000001/26A"))) << i;
    }
    const QString info = report::testing::run(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo gives sizes in points: 210 mm is about 595.3 and 140 mm about 396.9, so both 396 and
    // 397 are accepted to allow for rounding.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("595(\\.\\d+)? x 39[67]"))))
        << info.toStdString();
}

} // namespace
} // namespace kd::testing
