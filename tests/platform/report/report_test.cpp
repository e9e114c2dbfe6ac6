/*
 * Takes the list and barcode templates from loading through to output, then reads the output back
 * with outside programs or from the prepared pages. The list tests share a fixture that loads one
 * template and binds three row sets to it by address; a test may bind another set, add hooks or
 * change template objects before it prepares. Preparing lays out the pages, and exporting,
 * printing and painting work from those, so the order is load, bind, prepare, output. Files go to
 * scratch folders that are emptied each time they are asked for, so a path has to be taken before
 * its file is written.
 */
#include "platform/report/pagepainter.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include "reporttools.h"
#include "support/golden.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QPrinter>

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

namespace {

// The list report over n customers with its header and issuer rows.
class ListReport : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on a template that
    // did not load. The dataset names are the ones the template's expressions use, and binding a
    // name again replaces its rows.
    void SetUp() override
    {
        ASSERT_TRUE(report.load(fixture("lista.xml"))) << report.errorString().toStdString();
        report.setDataset("fxcliente", &rows);
        report.setDataset("fxrelatorio", &header);
        report.setDataset("fxemitente", &issuer);
    }

    // Reads the laid-out items directly, with no PDF in between, so the result holds the exact
    // strings in item order. Call it after prepare() and with a page below pageCount(), because
    // at() does not accept an index out of range.
    QStringList texts(int page) const
    {
        QStringList out;
        for (const PageItem &item : report.pages().at(page).items) {
            if (item.kind == PageItem::Text)
                out << item.text();
        }
        return out;
    }

    // Members are destroyed in reverse order, so the row sets, declared before the report that was
    // given their addresses, outlive it. With 100 rows the cities fall into runs: 1 to 34 ARACAJU,
    // 35 to 67 BELEM and 68 to 100 CURITIBA.
    RowSet rows = customers(100);
    RowSet header = oneRow({"LINHA1"}, {QStringLiteral("RELAÇÃO DE CLIENTES")});
    RowSet issuer = oneRow({"NOME"}, {QStringLiteral("LOJA EXEMPLO LTDA")});
    Report report;
};

} // namespace

// The "/ 3" has to appear on page 1 already, although the count is known only once the last row is
// laid out.
TEST_F(ListReport, HundredRowsMakeThreePagesNumberedOneOfThree)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("threepages") + "/lista.pdf";
    ASSERT_TRUE(report.exportPdf(pdf, {"Relação", "Kardomir"}))
        << report.errorString().toStdString();

    const QStringList pages = pdfPages(pdf);
    // An ASSERT rather than an EXPECT, since the lines below index the list and a shorter one
    // would stop the whole test program.
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 / 3").arg(i + 1)));
    }
    // The title belongs to the first page alone, while the column titles checked below come back
    // on later pages. The last customer and the summary share page 3.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_TRUE(pages[2].contains("CLIENTE 100"));
    EXPECT_TRUE(pages[2].contains("Total de clientes: 100"));
    EXPECT_TRUE(pages[2].contains("505.000,00"));             // sum of 100 * (1..100)
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CÓDIGO"))); // column titles on every page
}

// Keeps the nine permission bits of the mode, so 0644 compares directly with what chmod would
// take. A file that cannot be examined gives -1, which equals no mode and so fails the comparison.
int modeOf(const QString &path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Reports list customers with their CPF: a PDF is readable by its owner only, also when
// it replaces a file that others could read.
TEST_F(ListReport, AnExportedPdfIsTheOwnersOnly)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("privado") + "/clientes.pdf";
    {
        // The inner scope closes the old file before the export replaces it. Its permissions are
        // set explicitly, so they do not depend on the umask of whoever runs the tests.
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("antigo");
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    // Proves the starting point: without a file that others can read, the 0600 below would not
    // show that replacing it narrows the mode.
    ASSERT_EQ(modeOf(pdf), 0644);
    ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    EXPECT_EQ(modeOf(pdf), 0600);
    EXPECT_FALSE(pdfPages(pdf).isEmpty());

    // Asking for the folder again empties it, so clientes.pdf is gone from here on and had to be
    // checked before this line. The second export therefore creates its file instead of replacing
    // one.
    const QString fresh = scratch("privado") + "/novo.pdf";
    QFile::remove(fresh);
    ASSERT_TRUE(report.exportPdf(fresh));
    EXPECT_EQ(modeOf(fresh), 0600);
}

TEST_F(ListReport, AFolderThatCannotBeWrittenGivesTheSystemsReason)
{
    ASSERT_TRUE(report.prepare());
    // Nobody, not even the administrator, creates files there.
    const QString pdf = QStringLiteral("/sys/kardomir-relatorio.pdf");
    // Only the start of the message is compared, because the system's reason after the colon can
    // differ with the user and the kernel.
    EXPECT_FALSE(report.exportPdf(pdf));
    EXPECT_TRUE(report.errorString().startsWith(
        QStringLiteral("Não foi possível gravar \"/sys/kardomir-relatorio.pdf\": ")))
        << report.errorString().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // The error numbers go straight to the function that words them, so a full or read-only disk
    // can be tested without having one. Each text quotes the path and ends with the reason as a
    // sentence.
    const struct
    {
        int error;
        const char *said;
    } reasons[] = {
        {EACCES, "Não foi possível gravar \"/a/b.pdf\": Permissão negada."},
        {ENOSPC, "Não foi possível gravar \"/a/b.pdf\": Disco cheio."},
        {EROFS, "Não foi possível gravar \"/a/b.pdf\": O disco só permite leitura."},
    };
    for (const auto &row : reasons)
        EXPECT_EQ(Report::writeFailure(QStringLiteral("/a/b.pdf"), row.error),
                  QString::fromUtf8(row.said));
}

// Preparing with true keeps the pages already laid out and adds a second document after them: 3
// pages for 100 customers plus 1 page for 10 make 4. Page numbers and totals count within a
// document, so the fourth sheet reads 1 / 1.
TEST_F(ListReport, AppendedDocumentRestartsThePageNumbers)
{
    ASSERT_TRUE(report.prepare());
    RowSet few = customers(10);
    report.setDataset("fxcliente", &few);
    ASSERT_TRUE(report.prepare(true));
    EXPECT_EQ(report.documentCount(), 2);
    ASSERT_EQ(report.pageCount(), 4);
    // Documents are numbered from 0, so the page at index 3 belongs to the second one.
    EXPECT_EQ(report.pages().at(3).document, 1);

    const QString pdf = scratch("append") + "/dois.pdf";
    ASSERT_TRUE(report.exportPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Página 3 / 3")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Página 1 / 1")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_TRUE(pages[3].contains("Total de clientes: 10"));

    // A fresh prepare replaces what was appended.
    ASSERT_TRUE(report.prepare());
    // The ten-row set is still bound, which is why the new layout has one page and not three.
    EXPECT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.documentCount(), 1);
}

// A hook receives the object just before it is printed and may hide it or change its text. Hiding
// the title band takes the texts inside it along, so both the report title and the issuer's name
// disappear.
TEST_F(ListReport, HooksHideOrFillNamedObjectsAndBands)
{
    int calls = 0;
    report.setBeforePrint("Impresso", [](PrintObject &o) { o.visible = false; });
    report.setBeforePrint("ReportTitle1", [](PrintObject &o) { o.visible = false; });
    report.setBeforePrint("nome", [&calls](PrintObject &o) {
        ++calls;
        o.text = o.text.toLower();
    });
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("hooks") + "/hooks.pdf";
    ASSERT_TRUE(report.exportPdf(pdf));
    // The pages are joined because a given customer may land on any of them.
    const QString all = pdfPages(pdf).join('\n');
    EXPECT_FALSE(all.contains("Kardomir"));
    EXPECT_FALSE(all.contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_FALSE(all.contains("LOJA EXEMPLO"));
    EXPECT_TRUE(all.contains("cliente 42"));
    // A lower bound, because a report that prints its page total is laid out more than once and
    // the hook runs in each pass. An exact 100 would tie the test to the number of passes.
    EXPECT_GE(calls, 100);
}

// Changes the loaded template itself, so it has to happen between load and prepare. The condition
// is worked out for each row: customers 35 to 67 lose their city text, while the others keep
// theirs.
TEST_F(ListReport, ObjectsHiddenInTheTemplateOrByConditionAreLeftOut)
{
    report.findObject("Impresso")->visible = false;
    QString error;
    report.findObject("Cidade")->printIf = Expression::compile("fxcliente.CIDADE <> 'BELEM'",
                                                               &error);
    ASSERT_TRUE(report.prepare());
    // On a list, contains() compares whole entries, so "BELEM" here means a text that is exactly
    // that city.
    QStringList all;
    for (int p = 0; p < report.pageCount(); ++p)
        all += texts(p);
    EXPECT_FALSE(all.contains("Kardomir"));
    EXPECT_FALSE(all.contains("BELEM"));
    EXPECT_TRUE(all.contains("ARACAJU"));
}

TEST_F(ListReport, EveryInformationFieldReachesThePdf)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("info") + "/info.pdf";
    PdfOptions options;
    // Parentheses and backslashes have a meaning of their own inside PDF strings, and the accented
    // letters lie outside ASCII. The title, producer and keywords below bring each of these cases
    // to the writer.
    options.title = QStringLiteral("Relação (de) clientes");
    options.creator = QStringLiteral("Kardomir");
    options.author = QStringLiteral("Loja Exemplo");
    options.producer = QStringLiteral("Kardomir \\ PDF");
    options.subject = QStringLiteral("Clientes por cidade");
    options.keywords = QStringLiteral("clientes, São Paulo");
    ASSERT_TRUE(report.exportPdf(pdf, options)) << report.errorString().toStdString();

    int exitCode = -1;
    const QString info = run("pdfinfo", {pdf}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The spaces match the columns of pdfinfo, which starts its values at the eighteenth
    // character; a change in that padding would fail the test without any change in the PDF.
    for (const QString &line : {QStringLiteral("Title:           Relação (de) clientes"),
                                QStringLiteral("Author:          Loja Exemplo"),
                                QStringLiteral("Creator:         Kardomir"),
                                QStringLiteral("Producer:        Kardomir \\ PDF"),
                                QStringLiteral("Subject:         Clientes por cidade"),
                                QStringLiteral("Keywords:        clientes, São Paulo"),
                                QStringLiteral("Pages:           3")}) {
        EXPECT_TRUE(info.contains(line)) << line.toStdString() << "\n" << info.toStdString();
    }
    // The pages stay readable after the update.
    EXPECT_EQ(pdfPages(pdf).size(), 3);
}

TEST_F(ListReport, FontsAreEmbeddedInThePdf)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("fonts") + "/fontes.pdf";
    ASSERT_TRUE(report.exportPdf(pdf));
    const QStringList lines = run("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before its list. Requiring more than two makes sure that
    // at least one font is there, or the loop would pass without checking anything.
    ASSERT_GT(lines.size(), 2);
    for (const QString &line : lines.mid(2)) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(" yes ")); // the "emb" column
    }
}

// Two copies of 3 pages give 6 sheets in the order 1 2 3 1 2 3, so the sheet at index 3 is page 1
// again. Writing to a PDF lets this run without a real printer.
TEST_F(ListReport, PrintingPaintsEveryPageOfEachCopy)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("print") + "/impresso.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(report.print(printer, 2));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 6);
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Página 1 / 3")));
}

// The EAN is given with 12 digits and the engine adds the check digit. For 789100000001 the odd
// places sum to 16 and the even ones to 10, so 16 + 3 * 10 = 46, and 4 completes it to 50: the
// symbol reads 7891000000014.
TEST(BarcodeReportTest, BarcodesAndQrCodeDecodeToTheirData)
{
    const QString key = "35260412345678000199550010000001231000001239";
    ASSERT_EQ(key.size(), 44);
    const QString url
        = QStringLiteral("https://www.sefaz.example/nfce/qrcode?p=%1|2|1|ação").arg(key);
    RowSet data = oneRow({"Id", "EAN", "ITF", "URL"}, {key, "789100000001", "12345678", url});
    Report report;
    ASSERT_TRUE(report.load(fixture("codigos.xml"))) << report.errorString().toStdString();
    report.setDataset("Identificacao", &data);
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join(';').toStdString();

    const QString png = scratch("barcodes") + "/pagina.png";
    // Painting the page also saves the picture, and the QR check below reads that same file, so
    // this call has to come first.
    const QStringList symbols = decode(PagePainter::render(report.pages().at(0), 300), png);
    EXPECT_TRUE(symbols.contains("CODE-128:" + key)) << symbols.join('\n').toStdString();
    EXPECT_TRUE(symbols.contains("EAN-13:7891000000014")) << symbols.join('\n').toStdString();
    EXPECT_TRUE(symbols.contains("I2/5:12345678")) << symbols.join('\n').toStdString();
    EXPECT_EQ(decodeQrBytes(png), url.toUtf8()); // UTF-8, no byte-order mark
}

// Letters cannot be encoded as EAN or interleaved 2 of 5. Preparing still succeeds, each refused
// object is named in the warnings, and the EAN is left out of the page's items.
TEST(BarcodeReportTest, BadBarcodeDataIsAWarningNotACrash)
{
    RowSet data = oneRow({"Id", "EAN", "ITF", "URL"}, {"x", "ABC", "12A", ""});
    Report report;
    ASSERT_TRUE(report.load(fixture("codigos.xml")));
    report.setDataset("Identificacao", &data);
    ASSERT_TRUE(report.prepare());
    const QString warnings = report.warnings().join('\n');
    EXPECT_TRUE(warnings.contains("Ean")) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains("Itf")) << warnings.toStdString();
    for (const PageItem &item : report.pages().at(0).items)
        EXPECT_NE(item.name, "Ean");
}

TEST_F(ListReport, SpreadsheetExportKeepsRowsColumnsAndPageBreaks)
{
    RowSet few = customers(3);
    report.setDataset("fxcliente", &few);
    ASSERT_TRUE(report.prepare());
    const QString path = scratch("planilha") + "/lista.xlsx";
    ASSERT_TRUE(report.exportSpreadsheet(path));
    const QStringList rows = kd::testing::readWorkbook(path).split('\n');
    ASSERT_GE(rows.size(), 8);
    // Each line of the workbook text is one row, its cells written as column, type and value: S is
    // a text, N a number. An empty cell is left out, which is why the titles go from C to E.
    EXPECT_EQ(rows[0], QStringLiteral("A=S:RELAÇÃO DE CLIENTES"));
    EXPECT_EQ(rows[2], QStringLiteral("A=S:CÓDIGO | B=S:NOME | C=S:CIDADE | E=S:LIMITE"));
    // The first 40 characters end exactly after ARACAJU, which leaves the limit cell to the next
    // check.
    EXPECT_EQ(rows[3].left(40), QStringLiteral("A=S:000001 | B=S:CLIENTE 1 | C=S:ARACAJU"));
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral("E=N:100.0 #,##0.00"))) << rows[3].toStdString();
    EXPECT_TRUE(report.spreadsheetRows().last().isEmpty()); // the break after the page
}

// A cell takes its type from the value its text printed: numbers (integers too) and dates
// with the template's mask; codes, mixed texts and a hook's own text stay texts.
TEST(SpreadsheetTest, CellsAreTypedFromThePrintedValue)
{
    // Each text tries one way of arriving at a cell, and their left positions, 20 apart, make them
    // columns A to I. A mask can come from the format attribute or from a formatting function
    // inside the expression.
    const QByteArray xml = R"(<report name="t">
  <page size="A4">
    <data name="D" dataset="ds" height="5">
      <text left="0" top="0" width="20" height="5">[ds.CODIGO]</text>
      <text left="20" top="0" width="20" height="5">[ds.QTDE]</text>
      <text left="40" top="0" width="20" height="5" format="#,##0.00">[ds.VALOR]</text>
      <text left="60" top="0" width="20" height="5" format="dd/mm/yyyy">[ds.DATA]</text>
      <text left="80" top="0" width="20" height="5">[FormatFloat('#,##0.000', ds.PESO)]</text>
      <text left="100" top="0" width="20" height="5" wrap="false">[FormatDateTime('dd/mm/yyyy hh:nn', ds.HORA)]</text>
      <text left="120" top="0" width="20" height="5">Nota [ds.CODIGO]</text>
      <text name="Mudado" left="140" top="0" width="20" height="5" format="#,##0.00">[ds.VALOR]</text>
      <text left="160" top="0" width="20" height="5" format="###,##0.00 'C';###,##0.00 'D'">[ds.SALDO]</text>
    </data>
  </page>
</report>)";
    Report report;
    ASSERT_TRUE(report.loadFromText(xml)) << report.errorString().toStdString();
    RowSet rows({"CODIGO", "QTDE", "VALOR", "DATA", "PESO", "HORA", "SALDO"});
    // The code is a string, so it must keep its leading zeros and not turn into 123. The negative
    // balance picks the second section of its mask.
    rows.appendRow({QStringLiteral("000123"), 3, 1234.5, QDate(2026, 3, 31), 2.25,
                    QDateTime(QDate(2026, 3, 31), QTime(14, 30)), -7.5});
    report.setDataset("ds", &rows);
    // Replaces the printed 1.234,50. The cell is expected below as the number 9.99 with the mask
    // of the text, so the hook's value wins over the dataset's.
    report.setBeforePrint("Mudado", [](PrintObject &po) { po.text = QStringLiteral("9,99"); });
    ASSERT_TRUE(report.prepare());
    const QString path = scratch("planilha-tipos") + "/tipos.xlsx";
    ASSERT_TRUE(report.exportSpreadsheet(path)) << report.errorString().toStdString();
    // Masks are rewritten for the spreadsheet: minutes go from nn to mm, and quoted letters from
    // single to double quotes. The quantity has no mask and shows none, and "Nota 000123" mixes
    // words with a field and stays a text.
    EXPECT_EQ(kd::testing::readWorkbook(path).split('\n').first(),
              QStringLiteral("A=S:000123 | B=N:3.0 | C=N:1234.5 #,##0.00 | D=D:2026-03-31 "
                             "dd/mm/yyyy | E=N:2.25 #,##0.000 | F=D:2026-03-31T14:30:00 "
                             "dd/mm/yyyy hh:mm | G=S:Nota 000123 | H=N:9.99 #,##0.00 | "
                             "I=N:-7.5 ###,##0.00 \"C\";###,##0.00 \"D\""));
    // The printed texts are what they were.
    const SpreadsheetRow first = report.spreadsheetRows().first();
    ASSERT_EQ(first.size(), 9);
    EXPECT_EQ(first[2].text, QStringLiteral("1.234,50"));
    EXPECT_EQ(first[4].text, QStringLiteral("2,250"));
    EXPECT_EQ(first[5].text, QStringLiteral("31/03/2026 14:30"));
    // The second section prints the amount without a minus sign and with a D, while the cell above
    // keeps -7.5, so sums in the sheet stay right.
    EXPECT_EQ(first[8].text, QStringLiteral("7,50 D"));
}
