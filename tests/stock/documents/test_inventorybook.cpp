/*
 * Takes the inventory book of a month from the creation of its rows to the printed PDF. The tests
 * that make a book start from four products with different stock and call generate for a year and
 * month; editing, truncating, adding and printing then work on the rows this wrote to the
 * inventario table. Results are mostly read back from that table with plain SQL, so the stored
 * figures are what is checked. The registration data come from a file or are set by hand, and
 * reach the report as a row of header lines beside the rows of the book.
 */
#include "stockfixture.h"

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "stock/documents/bookprint.h"
#include "stock/documents/inventorybook.h"
#include "support/rows.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <filesystem>

namespace {

using kd::stock::BookRegistration;
using kd::stock::InventoryBook;

const QDate kData(2025, 12, 31);
// The day right after kData; the two are passed together to generate and addProduct.
const QDate kPosterior(2026, 1, 1);

class InventoryBookTest : public kd::testing::StockFixture
{
protected:
    // Leaves the four products with stocks of 3, 0, -2 and 4, so that each side of the stock
    // filter is covered. The costs are set apart: 2.499 has a third decimal to cut and 2.30 has
    // none.
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 3);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 4.0, 0);
        addProduct(QStringLiteral("000012"), QStringLiteral("FEIJAO 1KG"), 6.0, 0);
        addProduct(QStringLiteral("000013"), QStringLiteral("ARROZ 5KG"), 9.0, 4);
        // Forces the balance below zero after the product was added with none.
        kd::testing::setBalance(m_modulo->Conexao, QStringLiteral("000012"), -2);
        sql(QStringLiteral("update c000025 set SITUACAO = 0"));
        sql(QStringLiteral("update c000025 set PRECOCUSTO = 2.499 where CODIGO = '000010'"));
        sql(QStringLiteral("update c000025 set PRECOCUSTO = 2.30 where CODIGO = '000013'"));
    }

    // Reads one figure of a product. The column name is placed in the statement, as a name cannot
    // be bound, while the product is. The period is not part of the condition, so it fits tests
    // where the product is in one period only at the time of reading.
    double column(const QString &name, const QString &product)
    {
        return value(QStringLiteral("select %1 from inventario where CODPRODUTO = ?").arg(name),
                     {product})
            .toDouble();
    }
};

TEST_F(InventoryBookTest, ComEstoqueLeavesOutEmptyAndNegativeStockTodosKeepsIt)
{
    InventoryBook onlyStock(m_modulo->Conexao, 2025, 12);
    // Two rows: the products with 3 and 4 in stock. The result of generate is the number of rows
    // written.
    EXPECT_EQ(onlyStock.generate(true, kData, kPosterior), 2);
    EXPECT_EQ(kd::testing::joined(
                  m_modulo->Conexao,
                  QStringLiteral("select CODPRODUTO from inventario order by CODPRODUTO")),
              QStringLiteral("000010,000013"));
    // 3 x 2.499, stored with all its decimals; nothing is rounded at this point.
    EXPECT_DOUBLE_EQ(column(QStringLiteral("TOTAL"), QStringLiteral("000010")), 7.497);

    // Another month is another period, so this generation is not refused although December already
    // has its rows.
    InventoryBook all(m_modulo->Conexao, 2025, 11);
    EXPECT_EQ(all.generate(false, kData, kPosterior), 4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE from inventario where MES = 11 and"
                                          " CODPRODUTO = '000012'"))
                         .toDouble(),
                     -2);
}

// A period is generated once. The second call throws, and the four rows of the first remain as
// they were in number.
TEST_F(InventoryBookTest, ASecondGenerationOfAPeriodIsRefused)
{
    InventoryBook book(m_modulo->Conexao, 2025, 12);
    book.generate(false, kData, kPosterior);
    try {
        book.generate(false, kData, kPosterior);
        FAIL() << "generated twice";
    } catch (const kd::stock::InventoryAlreadyGenerated &refusal) {
        EXPECT_EQ(refusal.text(),
                  QStringLiteral(u"Inventário já gerado para este período! Favor verificar!"));
    }
    EXPECT_EQ(book.rowCount(), 4);
}

TEST_F(InventoryBookTest, TruncarCutsCostsToTwoDecimals)
{
    InventoryBook book(m_modulo->Conexao, 2025, 12);
    book.generate(true, kData, kPosterior);
    // Cuts the stored costs and works the totals out again from them: 3 x 2.49 is 7.47, where the
    // uncut cost gave 7.497.
    book.truncateCosts();
    EXPECT_DOUBLE_EQ(column(QStringLiteral("CUSTO"), QStringLiteral("000010")), 2.49);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("TOTAL"), QStringLiteral("000010")), 7.47);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("CUSTO"), QStringLiteral("000013")), 2.30);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("TOTAL"), QStringLiteral("000013")), 9.2);

    struct Case
    {
        double cost, cut;
    };
    // Cutting must not lose a cent to binary fractions: 2.30 times 100 comes out just under 230,
    // and a plain cut would give 2.29. A value as close to a whole cent as 2.9999999999 therefore
    // counts as 3.00, while 2.499 is really cut. Negative values are cut towards zero.
    for (const Case &c : {Case{2.499, 2.49}, Case{2.30, 2.30}, Case{0.1 + 0.2, 0.30},
                          Case{2.9999999999, 3.0}, Case{-1.257, -1.25}, Case{7.0, 7.0}})
        EXPECT_DOUBLE_EQ(kd::stock::truncateCost(c.cost), c.cut) << c.cost;
}

TEST_F(InventoryBookTest, GridEditAndTheAddProductChecks)
{
    InventoryBook book(m_modulo->Conexao, 2025, 12);
    book.generate(true, kData, kPosterior);
    // The total follows the edit: 2.5 x 1500.50 is 3751.25.
    book.updateRow(QStringLiteral("000010"), 2.5, 1500.50);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("TOTAL"), QStringLiteral("000010")), 3751.25);

    // addProduct answers with the text to show, and an empty text means that the row was added.
    // Code 000000 counts as no product given.
    EXPECT_EQ(book.addProduct(QStringLiteral("000000"), 1, 1, kData, kPosterior),
              QStringLiteral("Favor informar o produto!"));
    EXPECT_EQ(book.addProduct(QStringLiteral("000010"), 1, 1, kData, kPosterior),
              QStringLiteral(u"Este produto já está lançado para este período! Favor verificar!"));
    EXPECT_EQ(book.addProduct(QStringLiteral("999998"), 1, 1, kData, kPosterior),
              QStringLiteral(u"Produto não encontrado!"));
    // This product has no stock, so the generation left it out and it can still be added.
    EXPECT_EQ(book.addProduct(QStringLiteral("000011"), 2, 1.5, kData, kPosterior), QString());
    EXPECT_DOUBLE_EQ(column(QStringLiteral("TOTAL"), QStringLiteral("000011")), 3.0);
    // Two generated and one added; the three refusals wrote nothing.
    EXPECT_EQ(book.rowCount(), 3);
}

TEST_F(InventoryBookTest, RegistrationFileIsReadWithoutRegardToCaseAndRewrittenWhole)
{
    const QString folder = m_folder.path() + QLatin1Char('/');
    // QFile::copy neither creates folders nor overwrites, so BD has to exist already and hold no
    // EDI.INF. The copy's name differs in case from the fixture's.
    QFile::copy(QStringLiteral(KARDOMIR_FIXTURES "/stock/eDI.inf"),
                folder + QStringLiteral("BD/EDI.INF"));
    BookRegistration registration = BookRegistration::read(folder);
    EXPECT_EQ(registration.numero(), QStringLiteral("000123"));
    EXPECT_EQ(kd::stock::bookNumber(QStringLiteral("123")), QStringLiteral("000123"));
    registration.write(folder);
    QFile written(folder + QStringLiteral("BD/EDI.INF"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/stock/eDI.inf"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, so reading and writing back must keep every line, its order and the
    // line ends.
    EXPECT_EQ(written.readAll(), golden.readAll());

    const QStringList lines = registration.headerLines(QStringLiteral("SAO PAULO/SP"));
    EXPECT_EQ(lines.at(0), QStringLiteral("000123"));
    EXPECT_EQ(lines.at(4), QStringLiteral("MARIA CONTADORA"));
    EXPECT_EQ(lines.at(7), QStringLiteral("JUCESP"));
    // The ninth line joins the city passed in with the date written out in Portuguese, weekday
    // included.
    EXPECT_EQ(lines.at(8), QStringLiteral(u"SAO PAULO/SP, quarta-feira, 31 de dezembro de 2025"));
}

TEST(InventoryDate, TheFormProposesTheLastDayOfTheMonth)
{
    EXPECT_EQ(kd::stock::proposedInventoryDate(QDate(2026, 4, 9)), QDate(2026, 4, 30));
    // A leap year, so February ends on the 29th.
    EXPECT_EQ(kd::stock::proposedInventoryDate(QDate(2024, 2, 1)), QDate(2024, 2, 29));
}

TEST_F(InventoryBookTest, TheBookShowsTotalsPerClassificationCstAndRate)
{
    // Sets all the products first; the next statement then changes 000013 alone, so the two cannot
    // be swapped.
    sql(QStringLiteral("update c000025 set TIPO = 'MERCADORIA', CST = '000', ALIQUOTA = 18"));
    sql(QStringLiteral(
        "update c000025 set TIPO = 'EMBALAGEM', ALIQUOTA = 12 where CODIGO = '000013'"));
    InventoryBook(m_modulo->Conexao, 2025, 12).generate(true, kData, kPosterior);
    kd::stock::BookRows rows = kd::stock::readBookRows(m_modulo->Conexao, 2025, 12);
    ASSERT_EQ(rows.fsinventario.rowCount(), 2);
    // The grouping key runs classification, CST and rate together: EMBALAGEM, 000 and 12.00%. It
    // is on row 0 because EMBALAGEM comes before MERCADORIA.
    EXPECT_EQ(rows.fsinventario.at(0, QStringLiteral("nome_aliquota")).toString(),
              QStringLiteral("EMBALAGEM00012.00%"));

    kd::report::RowSet emitente(
        {QStringLiteral("NOME"), QStringLiteral("CNPJ"), QStringLiteral("IE")});
    emitente.appendRow({QStringLiteral("MERCADO BOA VISTA LTDA"),
                        QStringLiteral("12.345.678/0001-95"), QStringLiteral("110.042.490.114")});
    BookRegistration registration;
    // The values are known by their position only, so their order has to be kept.
    registration.values = {QStringLiteral("000123"),     QStringLiteral("MARIA CONTADORA"),
                           QStringLiteral("SP-123456"),  QStringLiteral("35.2.0001234-5"),
                           QStringLiteral("10/01/2010"), QStringLiteral("JUCESP"),
                           QStringLiteral("31/12/2025")};
    QStringList columns;
    // Columns LINHA1 to LINHA9 take the header lines in order, so LINHA9 gets what headerLines
    // holds at index 8.
    for (int i = 1; i <= 9; ++i)
        columns << QStringLiteral("LINHA%1").arg(i);
    kd::report::RowSet header(columns);
    QVariantList lines;
    for (const QString &line : registration.headerLines(QStringLiteral("SAO PAULO/SP")))
        lines << line;
    header.appendRow(lines);

    kd::report::Report book;
    // An empty text means that the book was prepared; otherwise the text tells what went wrong.
    ASSERT_EQ(kd::stock::prepareBook(book, QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"), rows,
                                     emitente, header),
              QString());
    const auto folder = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
                        / "InventoryBookTest.TheBookShowsTotalsPerClassificationCstAndRate";
    std::filesystem::create_directories(folder);
    const QString pdf = QString::fromStdString((folder / "f000126.pdf").string());
    ASSERT_TRUE(book.exportPdf(pdf)) << book.errorString().toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // simplified turns every run of blanks and line breaks into one blank, so the expected phrases
    // match whatever the spacing of the columns. The totals are rounded when printed: 7.497 shows
    // as 7,50 and 7.497 + 9.20 = 16.697 as 16,70.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // CAFE: 3 x 2.499; ARROZ: 4 x 2.30.
    for (const QString &expected :
         {QStringLiteral(u"TOTAL DA CLASSIFICAÇÃO MERCADORIA: 7,50"),
          QStringLiteral(u"TOTAL DA CLASSIFICAÇÃO EMBALAGEM: 9,20"),
          QStringLiteral("TOTAL GERAL: 16,70"), QStringLiteral("EMBALAGEM CST 000 12,00% 9,20"),
          QStringLiteral("MERCADORIA CST 000 18,00% 7,50"),
          QStringLiteral(u"SAO PAULO/SP, quarta-feira, 31 de dezembro de 2025"),
          QStringLiteral("JUCESP sob o nº 35.2.0001234-5 em 10/01/2010")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

} // namespace
