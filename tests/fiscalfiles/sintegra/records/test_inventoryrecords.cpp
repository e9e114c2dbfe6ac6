/*
 * Checks how stock snapshots become records 74 and 75, and how the snapshot itself is taken. SetUp
 * stores three inventory rows; the tests then vary the period or the product register, run the
 * export and compare the columns. The last test leaves the export aside and calls the inventory
 * button's function with scripted dialog answers. Columns passed to at() count from 1, so the date
 * at 3 follows the two-digit record type.
 */
#include "recordsfixture.h"

#include "fiscalfiles/sintegra/records/inventoryrecords.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::dialogs::Button;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

Row inventoryRow(const char *product, const QDate &day, const QDate &later, double stock,
                 double cost)
{
    // TOTAL is stock times cost: 3 x 2.5 = 7.5, written in record 74 as "0000000000750" with two
    // decimals, while the quantity 3 has three, "0000000003000".
    return Row(QStringLiteral("INVENTARIO"))
        .set("CODPRODUTO", product)
        .set("DATA", QDateTime(day, QTime(0, 0)))
        .set("DATA_POSTERIOR", QDateTime(later, QTime(0, 0)))
        .set("ESTOQUE", stock)
        .set("CUSTO", cost)
        .set("TOTAL", stock * cost)
        .set("PRODUTO", QStringLiteral("ESTOQUE %1").arg(product));
}

class InventoryRecordsTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        inventoryRow("000001", QDate(2024, 12, 31), QDate(2025, 1, 1), 3, 2.5)
            .insert(db.connection());
        // A product the register does not know.
        inventoryRow("999999", QDate(2024, 12, 31), QDate(2025, 1, 1), 1, 4)
            .insert(db.connection());
        // This row's later date is 1 December, the first day of the December period, so it would
        // slip in if that day were matched while rows of the last day exist.
        inventoryRow("000002", QDate(2024, 11, 30), QDate(2024, 12, 1), 7, 1)
            .insert(db.connection());
    }
};

// A period ending on DATA takes the rows with that date; one starting on DATA_POSTERIOR takes them
// dated with its first day, 20250101 here. A snapshot that merely lies inside the period, as 30
// November does in the two-month case, is left out.
TEST_F(InventoryRecordsTest, TheInventoryDateFollowsThePeriodAndTheValueIsTheStockTotal)
{
    struct Case
    {
        QDate first;
        QDate last;
        QStringList expected; // date, product, quantity, value
    } cases[] = {
        {QDate(2024, 12, 1),
         QDate(2024, 12, 31),
         {"20241231 000001 0000000003000 0000000000750", "20241231 999999 0000000001000 "
                                                         "0000000000400"}},
        {QDate(2025, 1, 1),
         QDate(2025, 1, 31),
         {"20250101 000001 0000000003000 0000000000750", "20250101 999999 0000000001000 "
                                                         "0000000000400"}},
        {QDate(2024, 11, 1),
         QDate(2024, 12, 31),
         {"20241231 000001 0000000003000 0000000000750", "20241231 999999 0000000001000 "
                                                         "0000000000400"}},
        {QDate(2024, 6, 1), QDate(2024, 6, 30), {}},
    };
    for (const Case &c : cases) {
        // The period lives in the fixture and is read by run(), so it has to be set before each
        // call.
        first = c.first;
        last = c.last;
        log.clear();
        ASSERT_TRUE(run({"50", "74", "75", "90"})) << log.join('\n').toStdString();
        EXPECT_TRUE(isSintegraFile(file()));
        QStringList seen;
        for (const QByteArray &l : lines("74"))
            seen << QString::fromLatin1(at(l, 3, 8) + ' ' + at(l, 11, 14).trimmed() + ' '
                                        + at(l, 25, 13) + ' ' + at(l, 38, 13));
        EXPECT_EQ(seen, c.expected) << c.first.toString().toStdString();
        expectCountsMatchTrailer();
    }
}

TEST_F(InventoryRecordsTest, ProductRecordsOfTheInventoryFormHaveNoNcmAndUnknownProductsAPiece)
{
    // The register gets a classification code to show that it is left blank in record 75, while
    // the unit, IPI (5 as "00500") and rate (18 as "1800") are taken over.
    kd::db::exec(db.connection(),
                 "UPDATE C000025 SET CLASSIFICACAO_FISCAL = '12345678', UNIDADE = 'KG', IPI = 5, "
                 "ALIQUOTA = 18 WHERE CODIGO = '000001'");
    ASSERT_TRUE(run({"50", "54", "74", "75", "90"})) << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));
    QStringList seen;
    for (const QByteArray &l : lines("75"))
        seen << QString::fromLatin1(at(l, 19, 14).trimmed() + '|' + at(l, 33, 8).trimmed() + '|'
                                    + at(l, 94, 6).trimmed() + '|' + at(l, 100, 5) + '|'
                                    + at(l, 105, 4));
    // A product not in the register still needs its 75 line, with unit PC and zero rates.
    EXPECT_EQ(seen, QStringList({"000001||KG|00500|1800", "999999||PC|00000|0000"}));
    expectCountsMatchTrailer();
}

TEST_F(InventoryRecordsTest, TheSnapshotWaitsForYesThenTakesEveryProductsStockAndCost)
{
    // 2.125 has an exact binary form, so the SQL comparison by equality below is not upset by
    // rounding.
    kd::db::exec(db.connection(), "UPDATE C000025 SET ESTOQUE = 4, PRECOCUSTO = 2.125");
    // A product counts only if date, stock and cost all match, so a partial snapshot is not taken
    // for a full one. Called on 10 January 2025, the function must write 31 December 2024.
    const auto snapshot = [&] {
        return kd::db::scalar(db.connection(),
                              "SELECT COUNT(*) FROM C000025 WHERE DATA_INVENTARIO = ? AND "
                              "ESTOQUE_INVENTARIO = 4 AND CUSTO_INVENTARIO = 2.125",
                              {QDateTime(QDate(2024, 12, 31), QTime(0, 0))})
            .toInt();
    };
    script.answer(Button::No);
    EXPECT_FALSE(records::bgerar_inventarioClick(db.connection(), QDate(2025, 1, 10)));
    EXPECT_EQ(snapshot(), 0);

    // Answers are queued in the order of the dialogs: Yes for the question, Ok for the closing
    // message.
    script.answer(Button::Yes);
    script.answer(Button::Ok);
    EXPECT_TRUE(records::bgerar_inventarioClick(db.connection(), QDate(2025, 1, 10)));
    EXPECT_EQ(snapshot(), 3);
    // One dialog from the refused attempt plus two from the accepted one.
    ASSERT_EQ(script.calls().size(), 3);
    EXPECT_EQ(script.calls().last().title, "Inventario!");
    EXPECT_EQ(script.calls().last().text, "Inventário Gerado Com sucesso!");
    EXPECT_EQ(script.calls().last().icon, kd::dialogs::Icon::Question);
}

} // namespace
