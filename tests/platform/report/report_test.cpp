#include "platform/report/pagepainter.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include "reporttools.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QPrinter>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

namespace {

// The list report over n customers with its header and issuer rows.
class ListReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(report.load(fixture("lista.xml"))) << report.errorString().toStdString();
        report.setDataset("fxcliente", &rows);
        report.setDataset("fxrelatorio", &header);
        report.setDataset("fxemitente", &issuer);
    }

    QStringList texts(int page) const
    {
        QStringList out;
        for (const PageItem &item : report.pages().at(page).items) {
            if (item.kind == PageItem::Text)
                out << item.text();
        }
        return out;
    }

    RowSet rows = customers(100);
    RowSet header = oneRow({"LINHA1"}, {QStringLiteral("RELAÇÃO DE CLIENTES")});
    RowSet issuer = oneRow({"NOME"}, {QStringLiteral("LOJA EXEMPLO LTDA")});
    Report report;
};

} // namespace

TEST_F(ListReport, HundredRowsMakeThreePagesNumberedOneOfThree)
{
    ASSERT_TRUE(report.prepare());
    const QString pdf = scratch("threepages") + "/lista.pdf";
    ASSERT_TRUE(report.exportPdf(pdf, {"Relação", "Kardomir"}))
        << report.errorString().toStdString();

    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 / 3").arg(i + 1)));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_TRUE(pages[2].contains("CLIENTE 100"));
    EXPECT_TRUE(pages[2].contains("Total de clientes: 100"));
    EXPECT_TRUE(pages[2].contains("505.000,00"));             // sum of 100 * (1..100)
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CÓDIGO"))); // column titles on every page
}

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
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("antigo");
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    ASSERT_EQ(modeOf(pdf), 0644);
    ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    EXPECT_EQ(modeOf(pdf), 0600);
    EXPECT_FALSE(pdfPages(pdf).isEmpty());

    const QString fresh = scratch("privado") + "/novo.pdf";
    QFile::remove(fresh);
    ASSERT_TRUE(report.exportPdf(fresh));
    EXPECT_EQ(modeOf(fresh), 0600);
}

TEST_F(ListReport, AppendedDocumentRestartsThePageNumbers)
{
    ASSERT_TRUE(report.prepare());
    RowSet few = customers(10);
    report.setDataset("fxcliente", &few);
    ASSERT_TRUE(report.prepare(true));
    EXPECT_EQ(report.documentCount(), 2);
    ASSERT_EQ(report.pageCount(), 4);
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
    EXPECT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.documentCount(), 1);
}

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
    const QString all = pdfPages(pdf).join('\n');
    EXPECT_FALSE(all.contains("Kardomir"));
    EXPECT_FALSE(all.contains(QStringLiteral("RELAÇÃO DE CLIENTES")));
    EXPECT_FALSE(all.contains("LOJA EXEMPLO"));
    EXPECT_TRUE(all.contains("cliente 42"));
    EXPECT_GE(calls, 100);
}

TEST_F(ListReport, ObjectsHiddenInTheTemplateOrByConditionAreLeftOut)
{
    report.findObject("Impresso")->visible = false;
    QString error;
    report.findObject("Cidade")->printIf = Expression::compile("fxcliente.CIDADE <> 'BELEM'",
                                                               &error);
    ASSERT_TRUE(report.prepare());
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
    ASSERT_GT(lines.size(), 2);
    for (const QString &line : lines.mid(2)) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(" yes ")); // the "emb" column
    }
}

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
    const QStringList symbols = decode(PagePainter::render(report.pages().at(0), 300), png);
    EXPECT_TRUE(symbols.contains("CODE-128:" + key)) << symbols.join('\n').toStdString();
    EXPECT_TRUE(symbols.contains("EAN-13:7891000000014")) << symbols.join('\n').toStdString();
    EXPECT_TRUE(symbols.contains("I2/5:12345678")) << symbols.join('\n').toStdString();
    EXPECT_EQ(decodeQrBytes(png), url.toUtf8()); // UTF-8, no byte-order mark
}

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
    const QString path = scratch("planilha") + "/lista.xls";
    ASSERT_TRUE(report.exportSpreadsheet(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<QStringList> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Row"))
            rows.append(QStringList());
        if (xml.isStartElement() && xml.name() == QLatin1String("Data")) {
            const QString type = xml.attributes().value("ss:Type").toString();
            rows.last() << type.left(1) + ':' + xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_GE(rows.size(), 8);
    EXPECT_EQ(rows[0], QStringList({QStringLiteral("S:RELAÇÃO DE CLIENTES")}));
    EXPECT_EQ(rows[2],
              QStringList({QStringLiteral("S:CÓDIGO"), "S:NOME", "S:CIDADE", "S:LIMITE"}));
    EXPECT_EQ(rows[3], QStringList({"S:000001", "S:CLIENTE 1", "S:ARACAJU", "N:100"}));
    EXPECT_EQ(rows.last(), QStringList()); // the break after the only page
}
