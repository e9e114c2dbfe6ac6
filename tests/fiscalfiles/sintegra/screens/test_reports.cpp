/*
 * Prints the three entry and the three exit reports and compares their texts with golden files.
 * SetUp replaces both the report window's run and its preview, so nothing waits for a user. A test
 * calls one of the print methods of pages, the runner goes through the variants, and texts ends up
 * with one list of strings per variant. The PDFs and text copies are left in the artifact folder.
 */
#include "screensfixture.h"

#include "platform/report/report.h"
#include "registers/lookups/reportwindow.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using namespace kd::fiscalfiles::sintegra::screens;

namespace {

// The services the report window asks for, with the folder pointing into the source tree. Requests
// for authorisation or for another form are turned down, and log entries are dropped.
class ReportTestServices : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

// Collects the non-empty text items in page order. Positions and fonts are left out, so a golden
// file changes with the wording or the order of items, not with the layout alone.
QStringList reportPageTexts(const kd::report::Report &report)
{
    QStringList out;
    for (const kd::report::PreparedPage &page : report.pages()) {
        for (const kd::report::PageItem &item : page.items) {
            if (item.kind == kd::report::PageItem::Text && !item.text().isEmpty())
                out << item.text();
        }
    }
    return out;
}

class ReportsTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        folder = artifactFolder();
        openWindow(&services);
        // Every report of the window, one after the other; the pages are kept, not shown.
        pages->setReportRunner([this](Tfrmlista_entrada_sintegra &window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("NOTA DE ENTRADA | Relatórios"));
            EXPECT_LE(window.sizeHint().width(), 1366);
            EXPECT_LE(window.sizeHint().height(), 728);
            EXPECT_EQ(window.combo_relatorio()->currentText(),
                      QStringLiteral("RELAÇÃO DE NOTAS FISCAIS - FORNECEDOR"));
            // Has to be set before visualizar(), which hands the prepared report to it. The texts
            // are added first, so size() numbers the files report1.pdf to report3.pdf.
            window.setPreviewRunner([this](kd::report::Report &report) {
                texts << reportPageTexts(report);
                const QString name = QStringLiteral("/report%1.pdf").arg(texts.size());
                EXPECT_TRUE(report.exportPdf(folder + name));
            });
            // The index chosen here is also the place in texts: 0 the list by partner, 1 the list
            // by CFOP, 2 the summary.
            for (int variant = 0; variant < 3; ++variant) {
                window.combo_relatorio()->setCurrentIndex(variant);
                EXPECT_TRUE(window.visualizar());
            }
        });
    }

    // The texts equal the golden file; a copy goes with the test's files.
    void expectGolden(const QStringList &pageTexts, const char *golden)
    {
        const QByteArray text = pageTexts.join('\n').toUtf8() + '\n';
        // The copy is written before the comparison, so after a mismatch there is a file to set
        // against the golden one.
        QFile copy(folder + "/" + golden);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(text);
        copy.close();
        EXPECT_EQ(text, readFile(QStringLiteral(KARDOMIR_SOURCE_DIR
                                                "/tests/fiscalfiles/sintegra/screens/golden/")
                                 + golden))
            << "see " << (folder + "/" + golden).toStdString();
    }

    ReportTestServices services;
    QString folder;
    QList<QStringList> texts;
};

TEST_F(ReportsTest, AfterACfopFilterTheListHasTheFilteredRowsAndTheOthersTheWholeTable)
{
    showRecords(0);
    auto *ecfop = child<QLineEdit>("ECFOP");
    ecfop->setText("1102");
    QTest::keyClick(ecfop, Qt::Key_Return);

    // Runs the three variants through the runner from SetUp before it returns, which is why texts
    // can be read on the next line.
    pages->imprimirEntrada();

    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(
        texts[0].contains(QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA - FORNECEDOR")));
    EXPECT_TRUE(texts[0].contains("PERIODO: 01/12/2024 A 31/12/2024"));
    EXPECT_TRUE(texts[0].contains("000123"));
    // Note 000124 has CFOP 1403, so the 1102 filter keeps it out of the first list. The list by
    // CFOP reads the table afresh and has it.
    EXPECT_FALSE(texts[0].contains("000124"));
    EXPECT_TRUE(texts[0].contains("FORNECEDOR LTDA"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA POR CFOP")));
    EXPECT_TRUE(texts[1].contains("000124"));
    EXPECT_TRUE(texts[2].contains("RESUMO DAS NOTAS FISCAIS DE ENTRADA"));
    expectGolden(texts[0], "entrada_fornecedor.txt");
    expectGolden(texts[1], "entrada_cfop.txt");
    expectGolden(texts[2], "entrada_resumo.txt");
}

TEST_F(ReportsTest, FromTheFreightPageTheExitDocumentsPrintUnderTheEmitidaTitles)
{
    showRecords(1);
    // Uses the same runner as the entry reports. Titles and rows now come from the exit side.
    pages->imprimirTransporte();

    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(
        texts[0].contains(QStringLiteral("RELAÇÃO DE NOTA FISCAL DE EMITIDA - FORNECEDOR")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("RELAÇÃO DE NOTA FISCAL DE EMITIDA POR CFOP")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("RESUMO DAS NOTAS FISCAIS DE SAÍDA")));
    // The customer of the exit notes; partner 99 has no register row and prints nothing.
    EXPECT_TRUE(texts[0].contains("JOAO DA SILVA"));
    // Entries and exits both carry partner number 1. For an exit it is looked up among the
    // customers, so the supplier with that number must not appear.
    EXPECT_FALSE(texts[0].contains("FORNECEDOR LTDA"));
    // Workstation 008's note of 7000,00 is not this workstation's book.
    EXPECT_FALSE(texts[1].join(' ').contains("7.000,00"));
    // The golden names differ from the entry ones, so the two sets can lie side by side in one
    // folder.
    expectGolden(texts[0], "saida_fornecedor.txt");
    expectGolden(texts[1], "saida_cfop.txt");
    expectGolden(texts[2], "saida_resumo.txt");
}

} // namespace
