/*
 * Checks trade bills from the note that sums up the renegotiated sales to the printed page. Plain
 * tests cover the invoice fields and the order-number prompt; the fixture tests press F12 in the
 * receivables window with rows marked, and a modal runner answers the dialogs that open. The
 * preview hook exports the report to PDF and reads its text back into pages, so the assertions see
 * what a customer would read. Fixture dates are relative to today, which keeps the late charges,
 * and so the amounts, constant.
 */
#include "receivables/documents/tradebills.h"

#include "../../platform/report/reporttools.h"
#include "documentsworkstation.h"
#include "platform/report/report.h"
#include "receivables/documents/tfrmcontasreceber_duplicata.h"
#include "receivables/documents/tfrmcontasreceber_tipoboleto.h"
#include "receivables/documents/tfrmduplicata_impressao.h"
#include "support/golden.h"
#include "support/qtprinters.h"
#include "treasury/payables/incomestatement.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

using kd::receivables::documents::RenegotiatedSale;
using kd::receivables::documents::Tfrmcontasreceber_duplicata;
using kd::receivables::documents::Tfrmcontasreceber_tipoboleto;
using kd::receivables::documents::tradeBillInvoice;

// Two or more entries make the number VARIAS, even when they belong to one sale, and move the
// detail into the notes. A note is the coupon number cut or zero-filled on the right to six
// characters, the amount right-aligned in ten, and a space: 4567890 with 1080.5 gives "456789
// 1.080,50 ".
TEST(TradeBillInvoiceTest, NumberValueAndSalesOfTheRenegotiatedInstalments)
{
    struct Case
    {
        const char *name;
        // Coupon number, amount and sale code, in that order. An empty sale code marks a sale
        // whose row is missing; the amount is then the balance of the instalment instead of the
        // sale's total.
        QList<RenegotiatedSale> sales;
        QString numero, valor, notas;
    };
    // Entries with the same sale code count once, so 150 twice stays 150,00. What remains is
    // merged when number and amount agree: two balances of 50 become one note of 100,00, while 100
    // and 50 stay apart and are listed smallest first.
    const Case cases[] = {
        {"one instalment", {{"123", 150, "000123"}}, "123", "150,00", ""},
        // A sale's total once, however many of its instalments were marked.
        {"two of one sale",
         {{"123", 150, "000123"}, {"123", 150, "000123"}},
         "VARIAS",
         "150,00",
         "123000    150,00 "},
        // The balances of a sale whose row is missing are separate debts.
        {"two of a missing sale",
         {{"000123", 100, ""}, {"000123", 50, ""}},
         "VARIAS",
         "150,00",
         "000123     50,00 000123    100,00 "},
        {"two of a missing sale alike",
         {{"000123", 50, ""}, {"000123", 50, ""}},
         "VARIAS",
         "100,00",
         "000123    100,00 "},
        {"two sales without a coupon number",
         {{"", 150, "000123"}, {"", 150, "000124"}},
         "VARIAS",
         "300,00",
         "000000    300,00 "},
        {"two sales",
         {{"123", 150, "000123"}, {"4567890", 1080.5, "000124"}},
         "VARIAS",
         "1.230,50",
         "123000    150,00 456789  1.080,50 "},
        {"none", {}, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto invoice = tradeBillInvoice(c.sales);
        EXPECT_EQ(invoice.numero, c.numero);
        EXPECT_EQ(invoice.valor, c.valor);
        EXPECT_EQ(invoice.notas, c.notas);
    }
}

TEST(TradeBillPromptTest, OkHandsOnOrderNumberAndValue)
{
    // A QDoubleSpinBox stops at 99.99 by default, so reading 1250.5 back also proves that the form
    // widens the range before it sets the value.
    kd::receivables::documents::TfrmDuplicata_Impressao prompt(QStringLiteral("000321"), 1250.5);
    EXPECT_EQ(prompt.findChild<QDoubleSpinBox *>(QStringLiteral("ed_fatura_valor"))->value(),
              1250.5);
    prompt.findChild<QSpinBox *>(QStringLiteral("ed_ordem"))->setValue(7);
    // The prompt is never executed. click() runs the button's slot at once, and since a new
    // dialog's result is Rejected, Accepted below can come from this click alone.
    prompt.findChild<QPushButton *>(QStringLiteral("bok"))->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.fatura_ordem(), 7);
    EXPECT_EQ(prompt.fatura_numero(), QStringLiteral("000321"));
    EXPECT_EQ(prompt.fatura_valor(), 1250.5);
}

namespace {

// Fixture with one customer's two open instalments of sale 000123 but no row for the sale itself.
// Tests that need the sale's total and coupon call sale() first.
class TradeBillsTest : public kd::testing::DocumentsWorkstation
{
protected:
    kd::receivables::documents::DocumentFormOptions documentOptions() override
    {
        kd::receivables::documents::DocumentFormOptions options;
        options.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // The lambda keeps this, so the options must not be used after the fixture is gone. It
        // fills pages and then calls inspect, which a test has to set before it presses F12.
        options.preview = [this](kd::report::Report &report) {
            const QString folder
                = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                  + QString::fromLatin1(
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
            QDir().mkpath(folder);
            const QString pdf = folder + QStringLiteral("/duplicatas.pdf");
            // ASSERT_TRUE returns from the lambda, not from the test. After a failed export pages
            // stays empty, and the test goes on to fail at its own page count.
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
            pages = kd::report::testing::pdfPages(pdf);
            if (inspect)
                inspect(report);
        };
        return options;
    }

    // A sale of customer 000007 today, under its fiscal coupon; no subtotal, as the bills read
    // the total.
    void sale(const QString &code, double total, const QString &coupon)
    {
        kd::testing::sale(code, QStringLiteral("000007"), total)
            .without(QStringLiteral("SUBTOTAL"))
            .set(QStringLiteral("DATA"), today.startOfDay())
            .set(QStringLiteral("HORA"), QTime(10, 0))
            .set(QStringLiteral("NUMERO_CUPOM_FISCAL"), coupon)
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        // Commits when the insert has left a transaction open, so the sale is stored before the
        // receivables window reads it.
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    void SetUp() override
    {
        DocumentsWorkstation::SetUp();
        m_modulo->emitente_fantasia = QStringLiteral("LOJA DO ZE");
        m_modulo->emitente_nome = QStringLiteral("ZE COMERCIO LTDA");
        m_modulo->emitente_cidade = QStringLiteral("CAMPINAS");
        // Row 0 is twelve days overdue and carries a late charge of 5.96 on its 100; row 1 falls
        // due tomorrow and stays at 50. Changing the 12 changes the amounts the tests expect.
        addInstalment(QStringLiteral("000123/01"), 100, today.addDays(-12));
        addInstalment(QStringLiteral("000123/02"), 50, today.addDays(1));
        // The next sale code is 500, which is why the new bills are numbered 000500/01 onwards.
        setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 500);
    }

    // Acts on the choice, then on the trade-bill renegotiation it opens.
    void onF12(int choice, std::function<void(Tfrmcontasreceber_duplicata &)> act = {})
    {
        // One runner serves both dialogs, told apart by their type. choice and act are captured by
        // value because the runner is called after onF12 has returned.
        m_forms.setModalRunner([choice, act](QDialog &form) {
            if (auto *kind = dynamic_cast<Tfrmcontasreceber_tipoboleto *>(&form)) {
                kind->choose(choice);
                kind->ok();
            } else if (auto *bills = dynamic_cast<Tfrmcontasreceber_duplicata *>(&form)) {
                // Without act the bill form is left untouched and its unchanged result is handed
                // back.
                if (act)
                    act(*bills);
            }
            return form.result();
        });
    }

    QStringList pages;
    // Optional look at the report's datasets, for checks that the PDF text can't express.
    std::function<void(kd::report::Report &)> inspect;
};

} // namespace

TEST_F(TradeBillsTest, RenegotiatingIntoTradeBillsPreviewsOneBillPerNewInstalment)
{
    // With the sale present the notes carry its coupon 123 and total 150, not the two marked
    // balances.
    sale(QStringLiteral("000123"), 150, QStringLiteral("123"));
    auto receivables = openReceivables();
    mark(*receivables, {0, 1});
    bool saved = false;
    onF12(4, [&saved](Tfrmcontasreceber_duplicata &w) {
        // The marked rows come to 155.96 with the late charge. Taking 5.96 off leaves 150, which
        // three instalments split into 50,00 each.
        w.findChild<QDoubleSpinBox *>(QStringLiteral("rdesconto"))->setValue(5.96);
        w.recalcular();
        w.findChild<QSpinBox *>(QStringLiteral("rprestacao"))->setValue(3);
        w.gerar();
        saved = w.gravar();
        EXPECT_EQ(w.invoice().numero, QStringLiteral("VARIAS"));
        EXPECT_EQ(w.invoice().notas, QStringLiteral("123000    150,00 "));
    });
    // The key press returns after both dialogs have run, so saved and pages can be read straight
    // away.
    QTest::keyClick(receivables.get(), Qt::Key_F12);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(m_access.asked.contains(QStringLiteral("Duplicata/3")));
    // Three bills at two to a page need a second page.
    ASSERT_EQ(pages.size(), 2); // two bills to a page
    const QString page = pages.join(QLatin1Char('\n'));
    for (const char *shown :
         {"000500/01", "000500/02", "000500/03", "50,00", "CINQUENTA REAIS", "VARIAS", "123000",
          "150,00", "MARIA DA SILVA", "RUA A, 10 CENTRO", "CAMPINAS"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n"
                                                             << page.toStdString();
    // The new plan is stored as well as printed: one receivable for each of the three bills.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODVENDA = '000500'")).toInt(),
        3);
}

TEST_F(TradeBillsTest, AMissingSaleContributesItsCodeAndBalance)
{
    // No sale() call here, so the invoice falls back on the code of the sale and on what is owed:
    // 100 plus the late charge of 5.96.
    auto receivables = openReceivables();
    mark(*receivables, {0});
    onF12(4, [](Tfrmcontasreceber_duplicata &w) {
        w.gerar();
        EXPECT_TRUE(w.gravar());
        EXPECT_EQ(w.invoice().numero, QStringLiteral("000123"));
        EXPECT_EQ(w.invoice().valor, QStringLiteral("105,96"));
    });
    QTest::keyClick(receivables.get(), Qt::Key_F12);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("CENTO E CINCO REAIS")))
        << pages.first().toStdString();
}

TEST_F(TradeBillsTest, IndividualBillsOfTheMarkedRows)
{
    auto receivables = openReceivables();
    mark(*receivables, {1});
    // Choice 3 prints the marked instalments as they are, so no act is passed.
    onF12(3);
    QTest::keyClick(receivables.get(), Qt::Key_F12);
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages.first();
    EXPECT_TRUE(page.contains(QStringLiteral("000123/02")));
    EXPECT_FALSE(page.contains(QStringLiteral("000123/01")));
    EXPECT_TRUE(page.contains(QStringLiteral("CINQUENTA REAIS"))) << page.toStdString();
    // Both original instalments are still there and none was added: printing individual bills
    // doesn't renegotiate.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 2);
}

TEST_F(TradeBillsTest, ASaleOfThreeInstalmentsIsListedOnceWithItsTotal)
{
    // Clears the fixture's instalments so that rows 0 to 2 are the three added below.
    sql(QStringLiteral("DELETE FROM C000049"));
    sale(QStringLiteral("000321"), 300, QStringLiteral("321"));
    // The due dates fall 1, 31 and 61 days from today. None is overdue, so no late charge disturbs
    // the total of 300.
    for (int i = 1; i <= 3; ++i)
        addInstalment(QStringLiteral("000321/0%1").arg(i), 100, today.addDays(30 * i - 29),
                      QStringLiteral("000321"));
    // The invoice fields of every bill, without the dates of today.
    QByteArray dump;
    // Must be set before F12, as the preview hook calls it during that key press. It writes one
    // line per bill with the cells parted by "|", which is the form of the golden file.
    inspect = [&dump](kd::report::Report &report) {
        auto *bills = static_cast<kd::report::RowSet *>(
            report.dataset(QStringLiteral("fsduplicata")));
        for (int r = 0; r < bills->rowCount(); ++r) {
            QStringList cells;
            for (const char *column : {"duplicata_numero", "duplicata_valor", "fatura_numero",
                                       "fatura_valor", "notas_ficais", "extenso"})
                cells << bills->at(r, QString::fromLatin1(column)).toString();
            dump += cells.join(QLatin1Char('|')).toUtf8() + '\n';
        }
    };
    auto receivables = openReceivables();
    mark(*receivables, {0, 1, 2});
    onF12(4, [](Tfrmcontasreceber_duplicata &w) {
        // Two instalments from three marked ones, so a count taken from the old plan would show up
        // in the dump.
        w.findChild<QSpinBox *>(QStringLiteral("rprestacao"))->setValue(2);
        w.gerar();
        EXPECT_TRUE(w.gravar());
    });
    QTest::keyClick(receivables.get(), Qt::Key_F12);
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An empty string stands for a match; otherwise the text returned appears in the failure
    // message.
    EXPECT_EQ(
        kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/receivables/duplicatas-venda-tres-parcelas.txt"),
            dump, folder),
        QString());
    // The plan is the sale's revenue: the income statement counts the sale alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT CODVENDA, COD_VENDA_ORIGINAL FROM C000049")),
              QStringLiteral("000500|000321"));
    // The period takes in today's sale and the due dates of the new bills. Counting the bills
    // beside the sale would give 600.
    EXPECT_DOUBLE_EQ(
        kd::payables::incomeFigures(m_modulo->Conexao, today.addDays(-1), today.addDays(90))
            .receitas(),
        300);
}
