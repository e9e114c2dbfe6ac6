/*
 * Checks the printing of a service order from its text blocks up to the print window. The gauge,
 * the service rows and the billing block are called directly on small data; PrintTest first closes
 * an order through the closing window and then opens Tfrmos_impressao on it. Laser pages are
 * caught by a preview that exports a PDF and reads its text back, and text jobs by a KeptBytes
 * printer. The window takes its settings, order data and printer when it is built, so each test
 * prepares these first. Several outputs are also kept as files in a folder of the test.
 */
#include "../../platform/report/reporttools.h"
#include "../closing/closingtest.h"

#include "platform/report/report.h"
#include "platform/textprint/printsink.h"
#include "platform/textprint/textdocument.h"
#include "serviceorders/printing/tfrmos_impressao.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>

using kd::dialogs::Button;
using kd::serviceorders::OsPrintData;
using kd::serviceorders::Tfrmos_impressao;

namespace {

// The path comes from the running test, so keep() and the PDF preview have to be called from
// within one. Writing the same name twice in a test leaves the later file.
QString artifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                           + QString::fromLatin1(info->name());
    QDir().mkpath(folder);
    return folder;
}

// A printer that keeps what it receives.
class KeptBytes final : public kd::textprint::PrintSink
{
public:
    // The buffer stays the caller's and must outlive this printer, which is handed over in a
    // unique_ptr and may be gone when the test reads the bytes.
    explicit KeptBytes(QByteArray *out)
        : m_out(out)
    {
    }
    QString path() const override { return QStringLiteral("keep"); }
    bool open(QString *) override { return true; }
    // Appends, so a job sent in pieces, or several jobs to one buffer, end up in order.
    bool write(QByteArrayView bytes, QString *) override
    {
        m_out->append(bytes);
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QByteArray *m_out;
};

// ASSERT_TRUE leaves this function only: when the file cannot be opened the test is marked as
// failed but goes on.
void keep(const QString &name, const QByteArray &bytes)
{
    QFile copy(artifactFolder() + u'/' + name);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
}

TEST(OsTextFrame, GaugeMarksTheLevelAndShowsNothingItCannotPlace)
{
    // Four quarters of four dashes between five bars. 25, 50, 75 and 100 put the X on a bar, and
    // 26 is already the first dash of the second quarter. Level 0 gives the gauge without an X,
    // while 97 and -5 give no text at all.
    const QList<std::pair<int, const char *>> table = {
        {0, "|----|----|----|----|"},   {1, "|X---|----|----|----|"},
        {3, "|X---|----|----|----|"},   {6, "|-X--|----|----|----|"},
        {25, "|----X----|----|----|"},  {26, "|----|X---|----|----|"},
        {50, "|----|----X----|----|"},  {75, "|----|----|----X----|"},
        {95, "|----|----|----|---X|"},  {97, ""},
        {100, "|----|----|----|----X"}, {-5, ""}};
    for (const auto &[level, gauge] : table)
        EXPECT_EQ(kd::serviceorders::fuelGauge(level), QString::fromLatin1(gauge)) << level;
}

TEST(OsTextFrame, BlocksFillTheirRowsAndTakeTheInstalmentsFromTheRightPlace)
{
    using kd::serviceorders::oscodes::c;
    kd::textprint::TextDocument services;
    // One service has to fill three rows, so two are blank. Code 100 and technician 7 are filled
    // with zeros to six places.
    kd::serviceorders::serviceRows(services,
                                   {{QStringLiteral("100"),
                                     QStringLiteral("REVISÃO"),
                                     {},
                                     QStringLiteral("7"),
                                     QStringLiteral("JOAO"),
                                     1234.5}},
                                   3);
    ASSERT_EQ(services.lines().size(), 3);
    EXPECT_EQ(services.lines().at(0),
              c
                  + "000100 | REVISAO                                  | "
                    "                                         |     1.234,50 | 000007 JOAO"
                    "                \r\n");
    // 4 bytes of control sequence, 137 columns and 2 bytes of CR LF.
    EXPECT_EQ(services.lines().at(2).size(), 4 + 137 + 2); // as wide as a service line

    OsPrintData data;
    data.order.setValue(QStringLiteral("MEIO_CREDIARIO"), 100.0);
    data.grid = {
        {1, QDate(2026, 4, 9), 60.0, QStringLiteral("000123s1"), QStringLiteral("CARTEIRA")},
        {2, QDate(2026, 5, 9), 40.0, QStringLiteral("000123s2"), QStringLiteral("CARTEIRA")}};
    // No current amount is set, so the 50,00 expected below comes from valorOriginal: the block
    // shows what an instalment was worth, not what is still owed.
    kd::receivables::Instalment paid;
    paid.dataVencimento = QDate(2026, 3, 9);
    paid.documento = QStringLiteral("ENTRADA");
    paid.tipo = QStringLiteral("CARTEIRA");
    paid.valorOriginal = 50.0;
    data.receivables = {paid};
    kd::textprint::TextDocument fromGrid, fromReceivables, cashOnly;
    // Two lines come before the instalments: 2 + 2 from the grid, 2 + 1 from the receivables. The
    // cash case has none of them, and its three lines each start with the P given here.
    kd::serviceorders::billingBlock(fromGrid, data, "H", "P");
    data.closedForm = true;
    kd::serviceorders::billingBlock(fromReceivables, data, "H", "P");
    data.order.setValue(QStringLiteral("MEIO_CREDIARIO"), 0.0);
    data.order.setValue(QStringLiteral("MEIO_DINHEIRO"), 10.0);
    kd::serviceorders::billingBlock(cashOnly, data, "H", "P");
    EXPECT_EQ(fromGrid.lines().size(), 4);
    EXPECT_EQ(fromGrid.lines().at(3),
              c + "002  09/05/2026   000123s2      CARTEIRA       40,00 |\r\n");
    EXPECT_EQ(fromReceivables.lines().size(), 3);
    EXPECT_EQ(fromReceivables.lines().at(2),
              c + "001  09/03/2026   ENTRADA       CARTEIRA       50,00 |\r\n");
    EXPECT_EQ(cashOnly.bytes(), QByteArray("PDinheiro.....:        10,00\r\n"
                                           "PCheque.......:         0,00\r\n"
                                           "PCartao.......:         0,00\r\n"));
    keep(QStringLiteral("blocos.txt"),
         services.bytes() + fromGrid.bytes() + fromReceivables.bytes() + cashOnly.bytes());
}

TEST(OsPrintWindow, TheConfiguredLayoutIsPreselectedWithinTheFormsFamily)
{
    struct Case
    {
        int tipoNota, ramo, st, entry;
    };
    for (const Case &k :
         {Case{4, 1, 2, 4}, Case{5, 1, 4, 5}, Case{3, 3, 4, 3}, Case{3, 3, 2, 4},
          Case{10, 3, 4, -1}, Case{10, 3, 2, 9}, Case{12, 1, 2, -1}, Case{-1, 1, 2, -1}})
        EXPECT_EQ(Tfrmos_impressao::preselected(k.tipoNota, k.ramo, k.st), k.entry)
            << k.tipoNota << ' ' << k.ramo << ' ' << k.st;
}

class PrintTest : public kd::testing::ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        m_modulo->ramo_loja = 1;
        m_order->setValue(QStringLiteral("MARCA"), QStringLiteral("BOSCH"));
        m_order->setValue(QStringLiteral("DEFEITO"), QStringLiteral("NAO LIGA"));
        // Answers the credit plan with two instalments, and must be in place before w->confirmar()
        // closes the order.
        instalments = [](kd::serviceorders::Tfrmos_contasreceber &plan) {
            plan.gerarParcelas(2);
            plan.confirmar();
        };
        auto w = closing();
        // 50,00 in cash and 100,00 on credit make the 150,00 that the A4 page must show, with the
        // down payment 000123s00 and the instalments s01 and s02.
        typeAmount(*w, "rdinheiro", QStringLiteral("50"));
        typeAmount(*w, "rcrediario", QStringLiteral("100"));
        w->confirmar();
        ASSERT_TRUE(m_form->osFinalizada());
    }

    // Stores the configured layout and copies first, because the window shows them as soon as it
    // is built. The order's data and m_sink are also taken here, so a later change to them does
    // not reach this window.
    std::unique_ptr<Tfrmos_impressao> window(int tipoNota, int vias)
    {
        sql(QStringLiteral("update c000001 set OS_TIPONOTA = ?, OS_QTDE_VIAS_NOTA = ?"),
            {tipoNota, vias});
        kd::serviceorders::OsPrintServices services{*m_modulo};
        services.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // A failed export leaves only this callback, with pages as they were; tests that print
        // more than once therefore clear pages before each print.
        services.preview = [this](kd::report::Report &report) {
            const QString pdf = artifactFolder() + QStringLiteral("/os.pdf");
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
            pages = kd::report::testing::pdfPages(pdf);
        };
        // When this is empty the window opens the configured port, which the test of the missing
        // device depends on.
        services.sink = m_sink;
        return std::make_unique<Tfrmos_impressao>(
            services, kd::serviceorders::printDataOf(*m_modulo, *m_order, {}, true),
            Tfrmos_impressao::Family::General);
    }

    QStringList pages;
    std::function<std::unique_ptr<kd::textprint::PrintSink>(const QString &)> m_sink;
};

TEST_F(PrintTest, TheA4PageHoldsTheOrderItsCustomerServicesAndEveryInstalment)
{
    auto w = window(4, 2);
    // Entries count from 0 and labels from 01, so the configured 4 is "05".
    EXPECT_EQ(w->combo_modelo()->currentText(), QStringLiteral("05 - A4"));
    EXPECT_EQ(w->evias()->value(), 2);
    EXPECT_LE(w->sizeHint().width(), 1366);
    EXPECT_LE(w->sizeHint().height(), 768);
    w->imprimir();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Two copies were asked for, but they do not become pages of the report.
    ASSERT_EQ(pages.size(), 1);
    for (const char *shown : {"O.S. No. 000123", "JOSE CLIENTE", "REVISAO GERAL", "BOSCH",
                              "NAO LIGA", "000123s00", "000123s02", "150,00"})
        EXPECT_TRUE(pages.at(0).contains(QString::fromUtf8(shown))) << shown;
}

TEST_F(PrintTest, TheLedgerPageListsOnlyOpenInstalments)
{
    auto w = window(5, 1);
    EXPECT_EQ(w->combo_modelo()->currentText(), QStringLiteral("06 - Razão (Laser)"));
    w->imprimir();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("000123s01")));
    // The down payment is already paid and so is left out, though the A4 page lists it.
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("000123s00")));

    // The workshop's templates, the A4 one with every instalment.
    m_modulo->ramo_loja = 3;
    for (int entry : {Tfrmos_impressao::A4, Tfrmos_impressao::RazaoLaser}) {
        pages.clear();
        auto workshop = window(entry, 1);
        // Chosen outright, since in a workshop the preselected entry can differ from the
        // configured number: 3 can give 4, as in the table above.
        workshop->combo_modelo()->setCurrentIndex(entry);
        workshop->imprimir();
        ASSERT_EQ(pages.size(), 1) << entry;
        EXPECT_TRUE(pages.at(0).contains(QStringLiteral("OFICINA"))) << entry;
        EXPECT_TRUE(pages.at(0).contains(QStringLiteral("O.S. No. 000123"))) << entry;
    }

    // Another line of business shows nothing; an entry of the other family is not offered.
    m_modulo->ramo_loja = 2;
    pages.clear();
    auto other = window(4, 1);
    other->imprimir();
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_FALSE(window(1, 1)->offered(1));
    EXPECT_EQ(window(1, 1)->combo_modelo()->currentIndex(), -1);
}

// A sale of the same number moved stock too: the workshop's pages list the order's own part
// only, with the car it names and the customer's mobile when there is no other phone.
TEST_F(PrintTest, TheWorkshopPagesListTheOrdersOwnPartsItsCarAndTheMobile)
{
    m_modulo->ramo_loja = 3;
    // Both movements carry number 000123, so the number alone cannot pick the order's parts.
    // MOVIMENTO separates them: 2 must stay off the page and 9 must be on it.
    sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, "
                       "UNITARIO, TOTAL) values ('900001', '000123', '000020', 2, -1, 300, 300)"));
    sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, "
                       "UNITARIO, TOTAL) values ('900002', '000123', '000010', 9, -2, 25, 50)"));
    sql(QStringLiteral("update c000007 set TELEFONE1 = null, TELEFONE2 = null, CELULAR = "
                       "'(79) 99812-3456' where CODIGO = '000007'"));
    m_order->setKind(kd::serviceorders::OsKind::AutoRepair);
    m_order->setValue(QStringLiteral("MARCA"), QStringLiteral("HILUX CD"));
    m_order->setValue(QStringLiteral("SERIAL"), QStringLiteral("QTZ4B21"));
    m_order->refreshLookups(m_modulo->Conexao);
    for (int entry : {Tfrmos_impressao::A4, Tfrmos_impressao::RazaoLaser}) {
        SCOPED_TRACE(entry);
        pages.clear();
        auto w = window(entry, 1);
        w->combo_modelo()->setCurrentIndex(entry);
        w->imprimir();
        ASSERT_EQ(pages.size(), 1);
        const QString &page = pages.at(0);
        EXPECT_TRUE(page.contains(QStringLiteral("FILTRO DE AR"))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("MODULO ELETRONICO"))) << page.toStdString();
        for (const char *shown : {"Veículo: HILUX CD", "QTZ4B21", "Fone: (79) 99812-3456"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown;
    }
}

TEST_F(PrintTest, ADeviceThatCannotBeOpenedIsShownAndTheWindowStays)
{
    // Puts a layout of one line per copy at entry 0, so the bytes expected are known exactly. It
    // stays registered after this test; the last test uses entries 1, 2, 7 and 8.
    kd::serviceorders::registerTextLayout(0, [](const OsPrintData &data, int copies) {
        kd::textprint::TextDocument document;
        for (int n = 0; n < copies; ++n)
            document.line(kd::serviceorders::oscodes::t, data.order.code());
        return document;
    });
    m_modulo->porta_impressora = QStringLiteral("/no-such-folder/lp0");
    auto w = window(0, 3);
    // Queued beforehand, because the message comes up inside imprimir().
    m_script.answer(Button::Ok);
    w->imprimir();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("/no-such-folder/lp0")));
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(orderRow().section(u'|', 0, 1), QStringLiteral("4|FECHADA"));

    QByteArray printed;
    // The path is ignored, so printing works although the port still names the missing folder. It
    // is set before window(), which copies it.
    m_sink = [&printed](const QString &) {
        return std::unique_ptr<kd::textprint::PrintSink>(new KeptBytes(&printed));
    };
    auto again = window(0, 3);
    again->imprimir();
    EXPECT_EQ(again->result(), QDialog::Accepted);
    // Each of the three x becomes the line of one copy.
    EXPECT_EQ(printed,
              QByteArray(3, 'x').replace("x", kd::serviceorders::oscodes::t + "000123\r\n"));
    keep(QStringLiteral("vias.txt"), printed);
}

} // namespace

namespace {

TEST_F(PrintTest, WorkshopLayoutsOpenNoDeviceForAnotherLineOfBusiness)
{
    int opened = 0;
    QByteArray printed;
    kd::serviceorders::OsPrintServices services{*m_modulo};
    services.sink = [&](const QString &) {
        ++opened;
        return std::unique_ptr<kd::textprint::PrintSink>(new KeptBytes(&printed));
    };
    auto workshop = [&] {
        kd::serviceorders::OsPrintData data = kd::serviceorders::printDataOf(*m_modulo, *m_order,
                                                                             {}, true);
        // A fixed clock keeps the file written at the end the same from run to run.
        data.agora = QDateTime(QDate(2026, 3, 11), QTime(8, 0));
        return std::make_unique<Tfrmos_impressao>(services, data, Tfrmos_impressao::Family::Auto);
    };
    for (int entry : {1, 2, 7, 8}) {
        auto w = workshop();
        w->combo_modelo()->setCurrentIndex(entry);
        w->imprimir();
        // The window closes as accepted even though there was nothing to print.
        EXPECT_EQ(w->result(), QDialog::Accepted) << entry;
    }
    EXPECT_EQ(opened, 0);

    // In a workshop "09" reprints the closed order's receivables as they stand.
    m_modulo->ramo_loja = 3;
    auto w = workshop();
    w->combo_modelo()->setCurrentIndex(8);
    w->evias()->setValue(1);
    w->imprimir();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(printed.contains("001  09/03/2026   ENTRADA"));
    // A third row: the down payment and the two instalments.
    EXPECT_TRUE(printed.contains("003  "));
    EXPECT_TRUE(printed.endsWith("\x0C\r\n"));
    keep(QStringLiteral("os09.prn"), printed);
}

} // namespace
