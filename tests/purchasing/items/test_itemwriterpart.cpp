// What an item brings to the note's save, on the embedded database: lots, grid cells and
// serials moved by differences, the product's purchase data, the yield split, and the
// note's deletion taking it all back.
#include "itemstest.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/error.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using purchasing::NoteRefused;
using purchasing::PurchaseItem;
using purchasing::PurchaseNote;
namespace attach = purchasing::items::attach;

// An import always stores the NF-e's access key.
const QString kImportedKey = QStringLiteral("35260111222333000181550010000043211000043210");

// Adds nothing to ItemsTest; the separate name makes these tests a suite of their own, apart from
// the schema test at the end, which runs on ItemsTest directly.
class ItemPartTest : public ItemsTest
{};

// Walks one note through save, resave, edit, item removal and deletion, starting from a lot that
// already holds 2.4. The fractional start matters: a save that rounded or overwrote the stored
// figure, instead of adding a difference to it, would show at once.
TEST_F(ItemPartTest, LotStockMovesByDifferencesExactly)
{
    Row(QStringLiteral("C000131"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000900"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000031"))
        .set(QStringLiteral("LOTE"), QStringLiteral("L77"))
        .set(QStringLiteral("ESTOQUE"), 2.4)
        .insert(db());
    PurchaseNote note = newNote();
    PurchaseItem it = item(note, QStringLiteral("000031"), 3, 30);
    it.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L77"));
    note.items << it;
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 5.4); // no rounding of the stored stock

    itemWriter().save(note); // saved again unchanged: nothing added twice
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 5.4);

    // Only the change from 3 to 5 may move: 5.4 + 2 = 7.4. Adding the whole new quantity would
    // give 10.4.
    note.items[0].set(QStringLiteral("QTDE"), 5.0);
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 7.4);

    // An item without a lot counts into the product's row without one (created).
    PurchaseItem loose = item(note, QStringLiteral("000030"), 2, 48, 12);
    // The lot counts units and not boxes, so 2 boxes with a FRACAO of 12 enter as 24.
    note.items << loose;
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(lot("000030", ""), 24);

    // The item is gone from memory when the note is saved, so its 5 units have to be taken back
    // from what was stored: 7.4 - 5 = 2.4, the stock there was before the note.
    note.items.removeFirst();
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 2.4);

    // Only the loose item is still in the note, so the deletion takes back its 24 units and leaves
    // L77 alone; taking the removed item back a second time would push the lot below 2.4.
    itemWriter().remove(note);
    EXPECT_DOUBLE_EQ(lot("000030", ""), 0);
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 2.4);

    // A note saved without the item part (an import) leaves no lot row to take back from.
    PurchaseNote imported = newNote(QStringLiteral("004321"));
    imported.header.set(QStringLiteral("CHAVE"), kImportedKey);
    imported.items << item(imported, QStringLiteral("000031"), 4, 40);
    // writer() saves without the item part while the removal runs with it, so the removal meets an
    // item whose 4 units were never counted into a lot. Subtracting them anyway would leave a row
    // at -4.
    writer().save(imported);
    itemWriter().remove(imported);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000131 where ESTOQUE < 0")), 0);
}

// Runs the same purchase with the flag on and off. Number, entry date, fiscal classification and
// supplier must reach the product both times; the cost may change only when the flag is set.
TEST_F(ItemPartTest, TheProductTakesThePurchaseAndItsCostOnlyWithAlteraCusto)
{
    for (const bool alteraCusto : {true, false}) {
        SCOPED_TRACE(alteraCusto);
        // Both passes share one database, so the product is put back first; otherwise the second
        // pass could succeed on values left by the first. The note number differs for the same
        // reason.
        sql(QStringLiteral("update C000025 set PRECOCUSTO = 7, DATA_ULTIMACOMPRA = null, "
                           "NOTAFISCAL = null where CODIGO = '000040'"));
        PurchaseNote note = newNote(alteraCusto ? QStringLiteral("001234")
                                                : QStringLiteral("001235"));
        PurchaseItem it = item(note, QStringLiteral("000040"), 2, 1000, 12);
        it.set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("61051000"));
        attach::setProductUpdate(it, {alteraCusto});
        note.items << it;
        itemWriter().save(note);
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select PRECOCUSTO, NOTAFISCAL, "
                                              "DATA_ULTIMACOMPRA, CLASSIFICACAO_FISCAL, "
                                              "CODFORNECEDOR from C000025 where CODIGO = ?"),
                               {QStringLiteral("000040")});
        ASSERT_TRUE(q.next());
        // The cost is per unit and rounded to three places: 1000 / (2 * 12) = 41.6667, stored as
        // 41.667. The tolerance of 1e-9 is tight enough to fail an unrounded value. Without the
        // flag the 7 set above must remain.
        EXPECT_NEAR(q.value(0).toDouble(), alteraCusto ? 41.667 : 7, 1e-9);
        EXPECT_EQ(q.value(1).toString(), note.numero());
        // The purchase date is the day of entry, not the day of issue; the fixture keeps the two
        // apart so that a mix-up is caught.
        EXPECT_EQ(q.value(2).toDate(), kEntered);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("61051000"));
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("000012"));
    }
}

// The cells start at 1, 2 and 0, and the three quantities add up to the item's 24 units (2 boxes
// of 12). Each expected figure is the start plus the note's share, and the deletion must lead back
// to the start.
TEST_F(ItemPartTest, GridCellsMoveByTheirDifferencesAndComeBackWithTheNote)
{
    PurchaseNote note = newNote();
    PurchaseItem it = item(note, QStringLiteral("000040"), 2, 240, 12);
    attach::setGrid(it, {{"000101", "P", 10}, {"000102", "M", 10}, {"000103", "G", 4}});
    note.items << it;
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(cell("000101"), 11);
    EXPECT_DOUBLE_EQ(cell("000102"), 12);
    EXPECT_DOUBLE_EQ(cell("000103"), 4);
    // The grid rows carry the supplier's code followed by the note's code, not the note's code
    // alone as the serial rows do.
    EXPECT_EQ(
        value(QStringLiteral("select min(CODNOTA) from C000033 where CODITEM = ?"), {it.codigo()})
            .toString(),
        QStringLiteral("000012") + note.codigo());

    // One cell drops from 10 to 7, so it moves by -3, from 11 to 8, and the untouched ones stay.
    // The count of three rows afterwards shows that the second save did not add a new set beside
    // the old one.
    attach::setGrid(note.items[0], {{"000101", "P", 7}, {"000102", "M", 10}, {"000103", "G", 4}});
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(cell("000101"), 8);
    EXPECT_DOUBLE_EQ(cell("000102"), 12);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from C000033 where CODITEM = ?"), {it.codigo()}), 3);

    itemWriter().remove(note);
    EXPECT_DOUBLE_EQ(cell("000101"), 1);
    EXPECT_DOUBLE_EQ(cell("000102"), 2);
    EXPECT_DOUBLE_EQ(cell("000103"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000033")), 0);
}

// Follows three serials through creation, a refused clash, a rename and a sale. An entry with an
// empty key is a new serial, one with a key edits the stored row, and the last argument of
// setSerials lists the keys to delete.
TEST_F(ItemPartTest, SerialsKeepTheirKeysAndASoldOneHoldsTheNote)
{
    PurchaseNote note = newNote();
    PurchaseItem it = item(note, QStringLiteral("000041"), 3, 3000);
    attach::setSerials(it, {{{}, "SN1", 0, 1}, {{}, "SN2", 0, 1}, {{}, "SN3", 0, 1}}, {});
    note.items << it;
    itemWriter().save(note);
    ASSERT_EQ(count(QStringLiteral("select count(*) from C000022 where CODITEM = ? and "
                                   "SITUACAO = 1 and ESTOQUE = 1 and CODNOTA = ?"),
                    {it.codigo(), note.codigo()}),
              3);
    // The key is read back from the table because it is assigned during the save; the edits below
    // need it to reach the same row.
    const QString sn2
        = value(QStringLiteral("select CODIGO from C000022 where SERIAL = 'SN2'")).toString();

    // An edit keeps CODIGO; a serial held by another row is refused and nothing is written.
    attach::setSerials(note.items[0], {{sn2, "SN2-B", 1, 1}, {{}, "SN1", 1, 1}}, {});
    // The rename to SN2-B is valid on its own and comes before the clashing SN1. Reading SN2 back
    // unchanged afterwards therefore proves that the refusal undid the whole save and not just the
    // bad entry. The try block, in place of EXPECT_THROW, lets the test check that the message
    // names the serial.
    try {
        itemWriter().save(note);
        ADD_FAILURE() << "a serial held by another row was taken";
    } catch (const NoteRefused &refused) {
        EXPECT_TRUE(refused.text().contains(QStringLiteral("SN1")))
            << refused.text().toStdString();
    }
    EXPECT_EQ(
        value(QStringLiteral("select SERIAL from C000022 where CODIGO = ?"), {sn2}).toString(),
        QStringLiteral("SN2"));
    // Same rename without the clash. SN1 and SN3 are not in this list and still survive, as the
    // count of 3 further down shows: leaving a serial out does not delete it.
    attach::setSerials(note.items[0], {{sn2, "SN2-B", 1, 1}}, {});
    itemWriter().save(note);
    EXPECT_EQ(
        value(QStringLiteral("select SERIAL from C000022 where CODIGO = ?"), {sn2}).toString(),
        QStringLiteral("SN2-B"));

    // Sold meanwhile: neither edited, nor deleted, nor the note removed.
    sql(QStringLiteral("update C000022 set SITUACAO = 2 where CODIGO = ?"), {sn2});
    attach::setSerials(note.items[0], {{sn2, "SN2-C", 1, 1}}, {});
    try {
        itemWriter().save(note);
        ADD_FAILURE() << "a sold serial was rewritten";
    } catch (const NoteRefused &refused) {
        EXPECT_EQ(refused.text(), purchasing::items::soldSerialRefusal());
    }
    // Now the sold serial is listed for deletion instead of edited. Both this save and the note's
    // removal have to be refused, with the header row and all three serials still in place.
    attach::setSerials(note.items[0], {}, {sn2});
    EXPECT_THROW(itemWriter().save(note), NoteRefused);
    EXPECT_THROW(itemWriter().remove(note), NoteRefused);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from C000087 where CODIGO = ?"), {note.codigo()}),
        1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000022")), 3);

    // Once no serial is marked sold the same removal goes through and takes all three rows, so it
    // was the SITUACAO that held the note.
    sql(QStringLiteral("update C000022 set SITUACAO = 1"));
    itemWriter().remove(note);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000022")), 0);
}

// Splits 100 KG worth 1500 into parts of 60, 35 and 5 KG worth 900, 525 and 75. The parts enter
// stock by movements of kind 16 and the product leaves by kind 15, all tied to the note's document
// and one new lot.
TEST_F(ItemPartTest, AYieldSplitEntersThePartsAndTakesTheProductOutUnderTheNote)
{
    Row(QStringLiteral("C000093"))
        .set(QStringLiteral("LOTE"), QStringLiteral("0000000041"))
        .set(QStringLiteral("SITUACAO"), 2)
        .insert(db());
    // The counter row holds the next number to hand out. Replacing it with 42, one above the lot
    // just inserted, makes the new lot's name predictable: 0000000042.
    sql(QStringLiteral("delete from C000000 where CODIGO = '000093'"));
    sql(QStringLiteral("insert into C000000 (CODIGO, TABELA, SEQUENCIA) values ('000093', "
                       "'LOTES', 42)"));
    PurchaseNote note = newNote();
    PurchaseItem it = item(note, QStringLiteral("000042"), 100, 1500, 1);
    it.set(QStringLiteral("UN_COMPRA"), QStringLiteral("KG"));
    // The third part has product code 000000. It belongs to the split but must produce no stock
    // movement, which the count of zero below confirms.
    attach::setYield(it, {{"000001", "000043", "ALCATRA", 60, 60, 900},
                          {"000002", "000044", "COSTELA", 35, 35, 525},
                          {"000003", "000000", "OSSO", 5, 5, 75}});
    note.items << it;
    itemWriter().save(note);

    QSqlQuery lot = db::exec(db(),
                             QStringLiteral("select SITUACAO, CODPRODUTO, UNIDADE, QUANTIDADE, "
                                            "VALOR from C000093 where LOTE = '0000000042'"),
                             {});
    ASSERT_TRUE(lot.next());
    EXPECT_EQ(lot.value(0).toInt(), 2);
    EXPECT_EQ(lot.value(2).toString(), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(lot.value(3).toDouble(), 100);
    const QString doc = note.movementDocument();
    // Sums one product's movements of one kind for this note. The lot is part of the filter, so a
    // movement written without the new lot number would be missed and the sum would fall short.
    const auto moved = [&](const char *product, int kind) {
        return number(QStringLiteral("select sum(QTDE) from C000032 where CODNOTA = ? and "
                                     "CODPRODUTO = ? and MOVIMENTO = ? and LOTE_FABRICACAO = "
                                     "'0000000042'"),
                      {doc, QString::fromLatin1(product), kind});
    };
    EXPECT_DOUBLE_EQ(moved("000043", 16), 60);
    EXPECT_DOUBLE_EQ(moved("000044", 16), 35);
    EXPECT_DOUBLE_EQ(moved("000042", 15), 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where CODPRODUTO = '000000'")),
              0);
    EXPECT_DOUBLE_EQ(stock("000043"), 60);
    EXPECT_DOUBLE_EQ(stock("000042"), 0); // in by kind 1, out by kind 15
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select QUANTIDADE from C000078 where CODIGO = "
                                           "'000002'")),
                     35);

    // Splitting again would draw another lot. The two rows expected are the one inserted at the
    // start and the one from the first save.
    itemWriter().save(note); // the stored item is not split again
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000093")), 2);

    itemWriter().remove(note);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where CODNOTA = ?"), {doc}), 0);
    EXPECT_DOUBLE_EQ(stock("000043"), 0);
}

// The product starts at cost 10 and price 20. Each saved note has to remember what it replaced, so
// that its deletion can put that back, whether only the cost changed or the price too.
TEST_F(ItemPartTest, ADeletedNoteGivesTheProductTheCostAndPriceItFound)
{
    sql(QStringLiteral("update C000025 set PRECOCUSTO = 10, PRECOVENDA = 20 where CODIGO = "
                       "'000031'"));
    const auto costNote = [&](const QString &numero, double unitario) {
        PurchaseNote note = newNote(numero);
        PurchaseItem it = item(note, QStringLiteral("000031"), 1, unitario);
        attach::setProductUpdate(it, {true});
        note.items << it;
        itemWriter().save(note);
        return note;
    };
    const auto prices = [&] {
        QSqlQuery q = db::exec(db(), QStringLiteral("select PRECOCUSTO, PRECOVENDA from C000025 "
                                                    "where CODIGO = '000031'"));
        // A fatal ASSERT_TRUE cannot stand here, since it returns without a value and this lambda
        // returns a pair.
        EXPECT_TRUE(q.next());
        return std::pair{q.value(0).toDouble(), q.value(1).toDouble()};
    };

    PurchaseNote raised = costNote(QStringLiteral("001234"), 12);
    EXPECT_EQ(prices(), (std::pair{12.0, 20.0}));
    // Saved again from the database (and once more in memory): the cost found stays 10.
    raised = PurchaseNote::load(db(), raised.codigo());
    itemWriter().save(raised);
    itemWriter().save(raised);
    itemWriter().remove(raised);
    EXPECT_EQ(prices(), (std::pair{10.0, 20.0}));

    // The price step's "Atualizar Grade e Produto": price and cost back together.
    PurchaseNote priced = newNote(QStringLiteral("001235"));
    PurchaseItem it = item(priced, QStringLiteral("000031"), 1, 11);
    purchasing::items::PriceUpdate update;
    update.updateProduct = true;
    update.precoCusto = 11;
    update.precoVenda = 25;
    attach::setPriceUpdate(it, update);
    priced.items << it;
    itemWriter().save(priced);
    EXPECT_EQ(prices(), (std::pair{11.0, 25.0}));
    itemWriter().remove(priced);
    EXPECT_EQ(prices(), (std::pair{10.0, 20.0}));

    // A later note's cost stands when the earlier note goes.
    PurchaseNote first = costNote(QStringLiteral("001236"), 12);
    // The second note finds 12 and sets 14. Deleting the first must not bring back its own 10,
    // because that would wipe out the newer purchase's cost.
    costNote(QStringLiteral("001237"), 14);
    itemWriter().remove(first);
    EXPECT_EQ(prices(), (std::pair{14.0, 20.0}));
}

// Both notes buy the same products, one in the same named lot and one without a lot, so they share
// lot rows. Only the typed note counted its 50 units; deleting the import must not turn either 50
// into 46.
TEST_F(ItemPartTest, AnImportedNoteDeletedLeavesAnotherNotesLotAlone)
{
    PurchaseNote typed = newNote();
    PurchaseItem counted = item(typed, QStringLiteral("000031"), 50, 500);
    counted.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L77"));
    typed.items << counted << item(typed, QStringLiteral("000030"), 50, 500);
    itemWriter().save(typed);
    ASSERT_DOUBLE_EQ(lot("000031", "L77"), 50);
    ASSERT_DOUBLE_EQ(lot("000030", ""), 50);

    // The import writes no lot stock; its note, deleted from the note window, takes none.
    PurchaseNote imported = newNote(QStringLiteral("004321"));
    imported.header.set(QStringLiteral("CHAVE"), kImportedKey);
    PurchaseItem sameLot = item(imported, QStringLiteral("000031"), 4, 40);
    sameLot.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L77"));
    imported.items << sameLot << item(imported, QStringLiteral("000030"), 4, 40);
    writer().save(imported);
    // The note is loaded afresh, so the removal has only the stored rows to tell that nothing was
    // counted.
    itemWriter().remove(PurchaseNote::load(db(), imported.codigo()));
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 50);
    EXPECT_DOUBLE_EQ(lot("000030", ""), 50);
}

// Rows with a null ESTOQUE_LOTE do not say what they added to the lot. Of what the helper sets,
// the two notes differ only in number and CHAVE: the one without a key counted 2 * 3 = 6 units,
// the one with a key counted none.
TEST_F(ItemPartTest, RowsStoredBeforeTheLotColumnTakeBackWhatTheNoteWindowCounted)
{
    PurchaseNote other = newNote();
    PurchaseItem fifty = item(other, QStringLiteral("000031"), 50, 500);
    fifty.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L77"));
    other.items << fifty;
    itemWriter().save(other);
    const auto typedNote = [&](const QString &numero, const QString &chave) {
        PurchaseNote note = newNote(numero);
        note.header.set(QStringLiteral("CHAVE"), chave);
        PurchaseItem it = item(note, QStringLiteral("000031"), 2, 20, 3);
        it.set(QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("L77"));
        note.items << it;
        if (chave.isEmpty())
            itemWriter().save(note); // the note window counts 6 units into the lot
        else
            writer().save(note); // the import counts none
        // As an earlier version stored it, without what it counted.
        sql(QStringLiteral("update C000088 set ESTOQUE_LOTE = null where CODNOTA = ?"),
            {note.codigo()});
        return note.codigo();
    };
    const QString typed = typedNote(QStringLiteral("001240"), QString());
    const QString imported = typedNote(QStringLiteral("001241"), kImportedKey);
    // 50 from the first note plus 6 from the typed one; the import adds nothing.
    ASSERT_DOUBLE_EQ(lot("000031", "L77"), 56);

    // Saved again, the old row is not counted twice.
    PurchaseNote again = PurchaseNote::load(db(), typed);
    // A null read as "nothing counted yet" would add the 6 again and give 62.
    itemWriter().save(again);
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 56);
    // Cleared once more so that the removal below meets an old row again, whatever the save just
    // stored in it.
    sql(QStringLiteral("update C000088 set ESTOQUE_LOTE = null where CODNOTA = ?"), {typed});

    // The import goes first and must leave 56. Only the typed note's removal may take its 6 units,
    // which brings the lot back to 50.
    itemWriter().remove(PurchaseNote::load(db(), imported));
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 56);
    itemWriter().remove(PurchaseNote::load(db(), typed));
    EXPECT_DOUBLE_EQ(lot("000031", "L77"), 50);
}

// The split has to be undone when just its item leaves the note. The second item is there to show
// that the rest of the note keeps its stock.
TEST_F(ItemPartTest, AnItemRemovedFromAStoredNoteTakesItsYieldBack)
{
    PurchaseNote note = newNote();
    PurchaseItem carcass = item(note, QStringLiteral("000042"), 100, 1500, 1);
    attach::setYield(carcass, {{"000001", "000043", "ALCATRA", 60, 60, 900},
                               {"000002", "000044", "COSTELA", 35, 35, 525}});
    note.items << carcass << item(note, QStringLiteral("000031"), 3, 30);
    itemWriter().save(note);
    ASSERT_DOUBLE_EQ(stock("000043"), 60);

    // Loading the note again drops the in-memory yield attached above, so the save must find the
    // split to reverse in the database.
    note = PurchaseNote::load(db(), note.codigo());
    note.removeItem(note.items[0].codigo());
    itemWriter().save(note);
    EXPECT_DOUBLE_EQ(stock("000043"), 0);
    EXPECT_DOUBLE_EQ(stock("000044"), 0);
    EXPECT_DOUBLE_EQ(stock("000042"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where MOVIMENTO in (15, 16)")),
              0);
    // The lot row goes as well, not just the movements that carried its number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000093")), 0);
    EXPECT_DOUBLE_EQ(stock("000031"), 3);
}

// Makes a save fail after the item part has done its work and checks that grid, lot and supplier
// code are all rolled back with the note.
TEST_F(ItemPartTest, AFailedSaveLeavesNoSideStockBehind)
{
    PurchaseNote note = newNote();
    PurchaseItem it = item(note, QStringLiteral("000040"), 2, 240, 12);
    attach::setGrid(it, {{"000101", "P", 24}});
    attach::setSupplierCode(it, QStringLiteral("REF-9"));
    note.items << it;
    purchasing::PurchaseNoteWriter w = itemWriter();
    // Added after the item part, so the error comes when the side stock is already written inside
    // the transaction. Only the first of the three callbacks, the one run on save, is filled in.
    w.addPart({[](db::Transaction &, const PurchaseNote &) {
                   throw db::Error(QStringLiteral("disk full"));
               },
               {},
               {}});
    EXPECT_THROW(w.save(note), db::Error);
    // The cell is back at its starting 1; if the 24 units had been committed on their own it would
    // read 25.
    EXPECT_DOUBLE_EQ(cell("000101"), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000131")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FORNECEDOR_CODIGO")), 0);

    // The same object is saved again, so the failed attempt must not have left it marked as
    // stored. The supplier code then appears exactly once.
    itemWriter().save(note);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FORNECEDOR_CODIGO where CODIGO = "
                                   "'REF-9' and CODFORNECEDOR = '000012' and CODPRODUTO = "
                                   "'000040'")),
              1);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// With the counter row missing, the update has to create it from the highest lot, 41, so that the
// next number is 42. yieldLot pads that number to the ten digits of the LOTE column.
TEST_F(ItemsTest, TheSchemaUpdateStartsTheYieldLotCounterAboveTheHighestLot)
{
    Row(QStringLiteral("C000093"))
        .set(QStringLiteral("LOTE"), QStringLiteral("0000000041"))
        .insert(db());
    sql(QStringLiteral("delete from C000000 where CODIGO = '000093'"));
    schema::updateSchema(db(), {}, schema::ReferenceLists::Left);
    EXPECT_EQ(purchasing::items::yieldLot(m_modulo->codifica(QStringLiteral("000093"))),
              QStringLiteral("0000000042"));
    // A second run leaves a counter already above the lots alone.
    schema::updateSchema(db(), {}, schema::ReferenceLists::Left);
    // Number 42 was drawn above but no lot row was written for it, so the highest lot is still 41.
    // Recomputing the counter would hand out 42 twice; getting 43 shows that it was kept.
    EXPECT_EQ(m_modulo->codifica(QStringLiteral("000093")), QStringLiteral("000043"));
}

} // namespace
} // namespace kd::testing
