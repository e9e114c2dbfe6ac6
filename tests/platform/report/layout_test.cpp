/*
 * Lays out reports from XML templates and in-memory row sets and compares the prepared pages with
 * what should be printed. The order of calls matters: load the template, set datasets, variables,
 * margins or the hook, call prepare(), then read pages(). The template stays loaded, so data or
 * bands can be changed and prepare() called again, which builds the pages afresh. Row sets are
 * handed over by address and stay alive as locals while the report is prepared. Positions and
 * sizes are in millimetres.
 */
#include "platform/report/barcode.h"
#include "platform/report/displayformat.h"
#include "platform/report/pagepainter.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include "reporttools.h"
#include "support/qtprinters.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

namespace {

// Texts of every page in order, and the items by name.
QStringList allTexts(const Report &report)
{
    QStringList out;
    for (const PreparedPage &page : report.pages()) {
        for (const PageItem &item : page.items) {
            // Text items without lines are left out, as are pictures and shapes, so the lists
            // expected below hold printed text only.
            if (item.kind == PageItem::Text && !item.lines.isEmpty())
                out << item.text();
        }
    }
    return out;
}

// Copies the items in page order, so the result doesn't depend on the report's pages afterwards.
// It is empty when no item has the name; callers that use value(0) then get a default item, which
// fails their check instead of indexing out of range.
QVector<PageItem> itemsNamed(const Report &report, const QString &name)
{
    QVector<PageItem> out;
    for (const PreparedPage &page : report.pages()) {
        for (const PageItem &item : page.items) {
            if (item.name == name)
                out << item;
        }
    }
    return out;
}

} // namespace

TEST(LayoutTest, GroupHeadersAndFootersCountTheirRows)
{
    RowSet rows = customers(7); // ARACAJU 1-3, BELEM 4-5, CURITIBA 6-7
    Report report;
    ASSERT_TRUE(report.load(fixture("grupos.xml"))) << report.errorString().toStdString();
    report.setDataset("fxcliente", &rows);
    ASSERT_TRUE(report.prepare());
    // The row number starts again at 1 in each group. Each footer shows the city it closes and
    // counts only that city's rows, 3 + 2 + 2, while the last line counts all 7.
    const QStringList expected = {"CIDADE: ARACAJU",
                                  "1 CLIENTE 1",
                                  "2 CLIENTE 2",
                                  "3 CLIENTE 3",
                                  "ARACAJU: 3 cliente(s), 600,00",
                                  "CIDADE: BELEM",
                                  "1 CLIENTE 4",
                                  "2 CLIENTE 5",
                                  "BELEM: 2 cliente(s), 900,00",
                                  "CIDADE: CURITIBA",
                                  "1 CLIENTE 6",
                                  "2 CLIENTE 7",
                                  "CURITIBA: 2 cliente(s), 1.300,00",
                                  "Total: 7"};
    EXPECT_EQ(allTexts(report), expected);
}

TEST(LayoutTest, AGroupOfOneRowAndAnEmptyDatasetPrintRight)
{
    RowSet rows = customers(1);
    Report report;
    ASSERT_TRUE(report.load(fixture("grupos.xml")));
    report.setDataset("fxcliente", &rows);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(allTexts(report), QStringList({"CIDADE: ARACAJU", "1 CLIENTE 1",
                                             "ARACAJU: 1 cliente(s), 100,00", "Total: 1"}));
    // Has the columns but no rows: no group is opened, so neither its header nor its footer
    // prints, and only the total is left. Setting the same dataset name again replaces the earlier
    // rows.
    RowSet none({"CODIGO", "NOME", "CIDADE", "LIMITE"});
    report.setDataset("fxcliente", &none);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(allTexts(report), QStringList({"Total: 0"}));
}

TEST(LayoutTest, DetailBandsFollowTheirMasterRowThroughTheLink)
{
    RowSet cities({"CIDADE", "TOTAL"});
    cities.appendRow({"ARACAJU", 3});
    cities.appendRow({"BELEM", 2});
    // No customer has this city, so the detail prints nothing for it, not even its header and
    // footer.
    cities.appendRow({"NATAL", 0});
    RowSet people = customers(7);
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data name="Cidades" dataset="fxcliente2" height="6">
          <text name="c" width="100" height="6">[fxcliente2.CIDADE] ([fxcliente2.TOTAL])</text>
          <detail name="Clientes" dataset="fxcliente" link="CIDADE=fxcliente2.CIDADE" height="5">
            <header height="5"><text width="100" height="5">-- clientes</text></header>
            <text width="100" height="5">[Line#]. [fxcliente.NOME]</text>
            <footer height="5"><text width="100" height="5">-- fim [fxcliente.CIDADE]</text></footer>
          </detail>
        </data></page></report>)"))
        << report.errorString().toStdString();
    report.setDataset("fxcliente2", &cities);
    report.setDataset("fxcliente", &people);
    ASSERT_TRUE(report.prepare());
    // The detail's footer must still read the rows just printed: it says ARACAJU, not BELEM,
    // although the linked rows have run out by then. Line# starts again for each master row.
    EXPECT_EQ(allTexts(report),
              QStringList({"ARACAJU (3)", "-- clientes", "1. CLIENTE 1", "2. CLIENTE 2",
                           "3. CLIENTE 3", "-- fim ARACAJU", "BELEM (2)", "-- clientes",
                           "1. CLIENTE 4", "2. CLIENTE 5", "-- fim BELEM", "NATAL (0)"}));
}

TEST(LayoutTest, StretchedTextWrapsAndPushesTheNextBandDown)
{
    RowSet rows({"OBS"});
    // 60 words of 7 letters with single spaces between them: 479 characters, far more than one 60
    // mm line holds.
    rows.appendRow({QString("palavra ").repeated(60).trimmed()});
    rows.appendRow({"curta"});
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data name="D" dataset="d" height="5">
          <text name="obs" width="60" height="5" stretch="true">[d.OBS]</text>
          <rect name="caixa" left="60" width="10" height="5" fitBand="true"/>
          <text name="cortada" left="70" width="20" height="5" wrap="false">[d.OBS]</text>
        </data></page></report>)"));
    report.setDataset("d", &rows);
    ASSERT_TRUE(report.prepare());
    const QVector<PageItem> obs = itemsNamed(report, "obs");
    ASSERT_EQ(obs.size(), 2);
    EXPECT_GT(obs[0].lines.size(), 5);
    EXPECT_NEAR(obs[0].rect.height(), obs[0].lines.size() * obs[0].lineHeight, 1e-6);
    // The second row begins where the stretched text ends, not at the band's nominal 5 mm.
    EXPECT_NEAR(obs[1].rect.top(), obs[0].rect.bottom(), 1e-6);
    EXPECT_EQ(obs[1].lines, QStringList({"curta"}));
    const QVector<PageItem> box = itemsNamed(report, "caixa");
    // fitBand takes the box from its own 5 mm to the height the text gave the band.
    EXPECT_NEAR(box[0].rect.height(), obs[0].rect.height(), 1e-6);
    const QVector<PageItem> cut = itemsNamed(report, "cortada");
    EXPECT_EQ(cut[0].lines.size(), 1);
    EXPECT_TRUE(cut[0].clip);
    // Every wrapped line keeps the words whole.
    for (const QString &line : obs[0].lines)
        EXPECT_TRUE(QString(line).remove("palavra").trimmed().isEmpty()) << line.toStdString();
}

TEST(LayoutTest, ARollPageGrowsWithItsContent)
{
    RowSet rows = customers(10);
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page size="roll80">
        <pageHeader height="10"><text width="76" height="10">CUPOM</text></pageHeader>
        <data dataset="c" height="4"><text width="76" height="4">[c.NOME]</text></data>
        <pageFooter height="6"><text width="76" height="6">[Page#]/[TotalPages#]</text></pageFooter>
        </page></report>)"));
    report.setDataset("c", &rows);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pageCount(), 1);
    // 60 mm in all: 2 above, 10 of header, ten rows of 4, 6 of footer and 2 below. However many
    // rows there are, the roll stays a single page, hence 1/1.
    EXPECT_NEAR(report.pages()[0].size.height(), 2 + 10 + 10 * 4 + 6 + 2, 1e-6);
    EXPECT_EQ(allTexts(report).last(), "1/1");
}

TEST(LayoutTest, EachMasterRowCanStartADocumentOfItsOwn)
{
    // Three notes from one dataset, each with its own "page x of y".
    RowSet notes({"NUMERO", "ITENS"});
    for (int n : {60, 10, 130})
        notes.appendRow({QStringLiteral("NF %1").arg(n), n});
    RowSet items({"NUMERO", "ITEM"});
    for (int n : {60, 10, 130}) {
        for (int i = 1; i <= n; ++i)
            items.appendRow({QStringLiteral("NF %1").arg(n), i});
    }
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page size="A5">
        <data name="Nota" dataset="nota" height="10" startNewPage="true" resetPageNumbers="true">
          <text width="100" height="10">[nota.NUMERO]</text>
          <detail dataset="item" link="NUMERO=nota.NUMERO" height="5">
            <header height="5" reprint="true"><text width="100" height="5">ITENS</text></header>
            <text width="100" height="5">[item.ITEM]</text>
          </detail>
        </data>
        <pageFooter height="5"><text name="pg" width="100" height="5">[Page#] de [TotalPages#]</text></pageFooter>
        </page></report>)"));
    report.setDataset("nota", &notes);
    report.setDataset("item", &items);
    ASSERT_TRUE(report.prepare());
    // The first page of a note gives two lines to the note and one to the ITENS header, which
    // leaves 34 items; a further page gives up only the header and holds 36. So 60 items take 34 +
    // 26, two pages; 10 take one; 130 take 34 + 36 + 36 + 24, four pages.
    QStringList numbering;
    for (const PageItem &item : itemsNamed(report, "pg"))
        numbering << item.text();
    // A5 holds 190 - 5 mm of bands: 37 lines of 5 mm.
    EXPECT_EQ(numbering,
              QStringList({"1 de 2", "2 de 2", "1 de 1", "1 de 4", "2 de 4", "3 de 4", "4 de 4"}));
    // The reprinted header opens every page of a note's items.
    int headers = 0;
    for (const QString &t : allTexts(report))
        headers += t == "ITENS";
    // One header on each of the 2 + 1 + 4 pages.
    EXPECT_EQ(headers, 7);
}

TEST(LayoutTest, VariablesAndUnknownNamesReachTheText)
{
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report>
        <variable name="PossuiNFe" value="'N'"/>
        <page><data height="5"><text name="t" width="100" height="5">[PossuiNFe]-[Cupom]-[nada.X]</text></data></page>
        </report>)"));
    ASSERT_TRUE(report.prepare());
    // A template variable's value is a formula, hence the inner quotes: 'N' gives N. Cupom isn't
    // set and nada isn't a dataset, so both print as nothing; the unknown dataset also leaves a
    // warning.
    EXPECT_EQ(allTexts(report), QStringList({"N--"}));
    EXPECT_TRUE(report.warnings().join(';').contains("nada"))
        << report.warnings().join(';').toStdString();
    // Replaces the template's PossuiNFe although the case differs. The value is taken as it is,
    // not as a formula, so S needs no quotes.
    report.setVariable("possuinfe", "S");
    report.setVariable("Cupom", 12);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(allTexts(report), QStringList({"S-12-"}));
}

TEST(LayoutTest, PicturesComeFromFilesBlobsOrTheHook)
{
    const QString folder = scratch("pictures");
    // This image is 40 x 20 and the blob's is 10 x 30, so the size checks below tell which source
    // filled each picture.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder + "/logo.png"));
    QByteArray blob;
    {
        QBuffer buffer(&blob);
        buffer.open(QIODevice::WriteOnly);
        QImage(10, 30, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    RowSet params = oneRow({"LogoCarregado", "Imagem"}, {blob, "logo.png"});
    // Saved beside logo.png and loaded by path, because the file attribute and the Imagem field
    // both give the bare file name.
    QFile xml(folder + "/fotos.xml");
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<report><page><data dataset="Parametros" height="40">
        <picture name="ImgLogo" file="logo.png" width="20" height="10"/>
        <picture name="Blob" top="10" width="20" height="10">[Parametros.LogoCarregado]</picture>
        <picture name="Caminho" top="20" width="20" height="10">[Parametros.Imagem]</picture>
        <picture name="ImgQrCodeNfce" left="40" width="30" height="30"/>
        </data></page></report>)");
    xml.close();
    Report report;
    ASSERT_TRUE(report.load(folder + "/fotos.xml"));
    report.setDataset("Parametros", &params);
    const QString text = "https://nfce.example/qrcode?p=1";
    // The document code paints the NFC-e QR code into the pictures named for it.
    report.setBeforePrint([&text](PrintObject &o) {
        // ImgQrCodeNfce has neither a file nor content in the template, so its image comes from
        // here alone. The captured text is a reference and must outlive prepare().
        if (o.kind == ObjectKind::Picture && o.name.startsWith("ImgQrCode"))
            o.image = Barcode::encode(BarcodeType::QrCode, text).toImage();
    });
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(itemsNamed(report, "ImgLogo").value(0).image.size(), QSize(40, 20));
    EXPECT_EQ(itemsNamed(report, "Blob").value(0).image.size(), QSize(10, 30));
    EXPECT_EQ(itemsNamed(report, "Caminho").value(0).image.size(), QSize(40, 20));
    const QImage page = PagePainter::render(report.pages().at(0), 300);
    // 15 mm at 300 dpi is 177.17, cut to pixel 177 both ways, a point that must lie on the red
    // logo.
    EXPECT_EQ(page.pixelColor(int(15 / 25.4 * 300), int(15 / 25.4 * 300)), QColor(Qt::red));
    const QString png = folder + "/pagina.png";
    EXPECT_TRUE(decode(page, png).contains("QR-Code:" + text));
}

TEST(LayoutTest, OnlyMarginsAboveZeroReplaceTheTemplates)
{
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page left="7" top="8" right="9" bottom="10">
        <data height="5"><text name="t" width="50" height="5">x</text></data></page></report>)"));
    // Left, top, right, bottom. Only 0.6 and 12 are above zero; 0 and -1 leave the template's 8
    // and 9 in place.
    report.overrideMargins(0.6, 0, -1, 12);
    const TemplatePage &page = report.reportTemplate().pages.front();
    EXPECT_DOUBLE_EQ(page.left, 0.6);
    EXPECT_DOUBLE_EQ(page.top, 8);
    EXPECT_DOUBLE_EQ(page.right, 9);
    EXPECT_DOUBLE_EQ(page.bottom, 12);
    ASSERT_TRUE(report.prepare());
    // A text at the band's origin lands on the left and top margins. The override has to come
    // before prepare() to move it.
    EXPECT_EQ(itemsNamed(report, "t").value(0).rect.topLeft(), QPointF(0.6, 8));
}

TEST(LayoutTest, PageSizesAndChildBands)
{
    struct Row
    {
        const char *page;
        QSizeF size;
    };
    const Row rows[] = {
        {R"(size="A4")", {210, 297}},
        {R"(size="A4" orientation="landscape")", {297, 210}},
        {R"(size="A5")", {148, 210}},
        {R"(size="custom" width="210" height="148.5")", {210, 148.5}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.page);
        Report report;
        ASSERT_TRUE(report.loadFromText(QStringLiteral(R"(<report><page %1>
            <data name="Pai" height="5"><text width="50" height="5">pai</text>
              <child name="Filho" height="4"><text width="50" height="4">filho</text></child>
            </data></page></report>)")
                                            .arg(QLatin1String(row.page))
                                            .toUtf8()))
            << report.errorString().toStdString();
        ASSERT_TRUE(report.prepare());
        EXPECT_EQ(report.pages().at(0).size, row.size);
        EXPECT_EQ(allTexts(report), QStringList({"pai", "filho"}));
        // findBand() reaches into the loaded template, so the change holds for the next prepare()
        // without loading again.
        report.findBand("Pai")->visible = false;
        ASSERT_TRUE(report.prepare());
        EXPECT_TRUE(allTexts(report).isEmpty()); // a child goes with its band
    }
}

// Whether a text that keeps to one line is cut: the same as measuring it shaped at the
// layout's resolution, for texts well inside the box, around its edge and past it, also
// when the short way of knowing a text fits does not apply.
TEST(LayoutTest, OneLineTextIsCutExactlyWhenItsShapedWidthPassesTheBox)
{
    RowSet rows({"T"});
    QStringList texts;
    // 24 lengths of three patterns make 72 rows. W, A and V are usually kerned together, so their
    // shaped width can differ from the sum of the single advances; the third pattern brings
    // accents and spaces.
    for (int n = 1; n <= 24; ++n) {
        texts << QString("0123456789").repeated(3).left(n)
              << QString("WAVAWAVA").repeated(3).left(n) << QString("ção ").repeated(6).left(n);
    }
    for (const QString &t : std::as_const(texts))
        rows.appendRow({t});
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data name="D" dataset="d" height="5">
          <text name="t" width="20" height="5" size="7" wrap="false">[d.T]</text>
        </data></page></report>)"));
    report.setDataset("d", &rows);
    ASSERT_TRUE(report.prepare());
    const QVector<PageItem> items = itemsNamed(report, "t");
    ASSERT_EQ(items.size(), texts.size());
    QImage device(1, 1, QImage::Format_RGB32);
    // 1200 dots per inch as dots per metre: 1200 / 0.0254 rounds to 47244. Without it the metrics
    // would follow the image's default resolution and could give other widths.
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    int cut = 0;
    for (const PageItem &item : items) {
        const QFontMetricsF metrics(item.font, &device);
        // Millimetres to dots: one dot is 25.4 / 1200 = 0.02117 mm, so a 20 mm box is about 945
        // dots before the padding on both sides is taken off.
        const double avail = (item.rect.width() - 2 * item.padding) / (25.4 / 1200);
        EXPECT_EQ(item.clip, metrics.horizontalAdvance(item.text()) > avail)
            << item.text().toStdString();
        cut += item.clip;
    }
    // Both outcomes must occur, or the loop would have tested just one side of the edge.
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, items.size());
}

// Figures that come back after others, of the same bits in another type, or of a sign of
// their own, each show their own text through the mask.
TEST(LayoutTest, FiguresShownAgainAfterOthersKeepTheirOwnText)
{
    // The order matters: values return after others have come between, so a text reused for the
    // wrong value would show. -0.0 equals 0.0 under ==, 2 comes as int, double and qlonglong, -1.5
    // differs from 1.5 only in its sign, and 1e20 is beyond a 64-bit integer.
    const QVariantList values = {1.5, 2.5,          1.5,  -0.0,       0.0, -0.0, 2,  2.0,
                                 2.0, qlonglong(2), 1e20, QVariant(), 1.5, -1.5, 1.5};
    // The third mask has a section of its own for negative values, in parentheses after the
    // semicolon.
    for (const char *mask : {"#,##0.00", "0", "#,##0.000;(#,##0.000)"}) {
        SCOPED_TRACE(mask);
        RowSet rows({"V"});
        for (const QVariant &v : values)
            rows.appendRow({v});
        Report report;
        ASSERT_TRUE(report.loadFromText(QString(R"(<report><page>
            <data name="D" dataset="d" height="5">
              <text name="v" width="40" height="5" wrap="false" format="%1">[d.V]</text>
            </data></page></report>)")
                                            .arg(QLatin1String(mask))
                                            .toUtf8()));
        report.setDataset("d", &rows);
        ASSERT_TRUE(report.prepare());
        const QVector<PageItem> items = itemsNamed(report, "v");
        ASSERT_EQ(items.size(), values.size());
        // The expected text comes from a direct call for this one value, so it owes nothing to the
        // rows before it.
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(items.at(i).text(), DisplayFormat::text(values.at(i), QLatin1String(mask)))
                << i;
    }
}

// A masked value shown again is shown as the first time; a different or empty one is not
// taken for it.
TEST(LayoutTest, RepeatedMaskedValuesShowTheirOwnText)
{
    RowSet rows({"D", "V"});
    const QDateTime day(QDate(2025, 3, 1), QTime(0, 0));
    rows.appendRow({day, 1.5});
    rows.appendRow({day, 1.5});
    // From here a change in one column meets an empty or zero value in the other: a new day with
    // -0.0, no day with 0.0, then the same day again with no figure.
    rows.appendRow({day.addDays(1), -0.0});
    rows.appendRow({QVariant(), 0.0});
    rows.appendRow({day.addDays(1), QVariant()});
    // A QDate where the rows above hold a QDateTime of the same day, and an int where they hold
    // doubles; the date must still print as 02/03/2025.
    rows.appendRow({QDate(2025, 3, 2), 2});
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data name="D" dataset="d" height="5">
          <text name="d" width="30" height="5" format="dd/mm/yyyy">[d.D]</text>
          <text name="v" left="30" width="30" height="5" format="#,##0.00">[d.V]</text>
        </data></page></report>)"));
    report.setDataset("d", &rows);
    ASSERT_TRUE(report.prepare());
    QStringList dates, values;
    for (const PageItem &item : itemsNamed(report, "d"))
        dates << item.text();
    for (const PageItem &item : itemsNamed(report, "v"))
        values << item.text();
    EXPECT_EQ(dates, QStringList({"01/03/2025", "01/03/2025", "02/03/2025", "", "02/03/2025",
                                  "02/03/2025"}));
    for (int i = 0; i < rows.rowCount(); ++i) {
        EXPECT_EQ(values.value(i), DisplayFormat::text(rows.at(i, 1), "#,##0.00")) << i;
    }
}
