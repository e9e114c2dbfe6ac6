// The one purchase writer on the embedded database: movements under the items' own codes,
// a second save in place, an older note's movements found by note and product, payables by
// number and supplier, the deletion, and a failure that leaves nothing.
#include "purchasetest.h"

#include "purchasing/note/notebilling.h"
#include "support/failure.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using purchasing::NoteRefused;
using purchasing::PurchaseItem;
using purchasing::PurchaseNote;

// Saves and deletes notes through writer() and reads the outcome back with SQL. The helpers build
// the same two-item note, so stock and row counts can be worked out by hand: the pens start at 10
// and the notebooks at 0.
class PurchaseWriterTest : public PurchaseTest
{
protected:
    // A note of a box of 12 pens (2 boxes, 48,00) and 3 notebooks (30,00), not yet saved.
    // The same note saved with its 78,00 in that many payables.
    PurchaseNote savedWithPayables(int count)
    {
        PurchaseNote note = twoItemNote();
        // The total is set by hand because generatePayables shares it out, so it must be there
        // first. Generation must in turn come before the save, which is what stores the payables.
        // With a count of 2, each is 39,00.
        note.display.total = 78;
        purchasing::generatePayables(note, count);
        writer().save(note);
        return note;
    }
    PurchaseNote twoItemNote()
    {
        PurchaseNote note = newNote();
        note.items << item(note, QStringLiteral("000030"), 2, 48, 12, QStringLiteral("UN"))
                   << item(note, QStringLiteral("000031"), 3, 30);
        return note;
    }
    // Leaves the query on the entry's row, so callers can read columns at once. When the entry is
    // missing the failure is recorded and the test goes on with empty values.
    QSqlQuery entry(const QString &code)
    {
        QSqlQuery q = exec(db(), QStringLiteral("select * from C000032 where CODIGO = ?"), {code});
        EXPECT_TRUE(q.next()) << "no movement " << code.toStdString();
        return q;
    }
    static QSqlQuery exec(db::Connection &c, const QString &sql, const QVariantList &p)
    {
        return db::exec(c, sql, p);
    }
};

TEST_F(PurchaseWriterTest, AFirstSaveWritesOneEntryPerItemUnderTheItemsOwnCode)
{
    PurchaseNote note = twoItemNote();
    writer().save(note);

    // The save turns a new note into a stored one; a later save of the same object then updates
    // instead of inserting.
    EXPECT_FALSE(note.isNew);
    // The entries are tied to the note by its code followed by "NE", and MOVIMENTO 1 marks them as
    // entries.
    ASSERT_EQ(count(QStringLiteral("select count(*) from C000032 where CODNOTA = ? and "
                                   "MOVIMENTO = 1"),
                    {note.codigo() + "NE"}),
              2);
    QSqlQuery box = entry(note.items[0].codlancamento());
    // Quantities are posted in the fraction's unit: 2 boxes of 12 are 24 pens, and 48,00 over 24
    // makes the unit price 2,00.
    EXPECT_DOUBLE_EQ(box.value("QTDE").toDouble(), 24);
    EXPECT_DOUBLE_EQ(box.value("UNITARIO").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(box.value("TOTAL").toDouble(), 48.0);
    EXPECT_EQ(box.value("UNIDADE").toString(), "UN");
    EXPECT_EQ(box.value("NUMERONOTA").toString(), "001234");
    EXPECT_EQ(box.value("CODFORNECEDOR").toString(), "000012");
    // The supplier's code is stored in CODCLIENTE as well as in CODFORNECEDOR, so a search by
    // either column finds the entry.
    EXPECT_EQ(box.value("CODCLIENTE").toString(), "000012");
    EXPECT_EQ(box.value("CST").toString(), "000");
    EXPECT_EQ(box.value("CUPOM_MODELO").toString(), "55");
    EXPECT_EQ(box.value("CODVENDEDOR").toString(), "S/VEND");
    EXPECT_EQ(box.value("DATA").toDateTime().date(), kEntered);
    // Without a fraction unit the entry keeps the purchase unit, here CX, where the pens above
    // took UN.
    EXPECT_EQ(entry(note.items[1].codlancamento()).value("UNIDADE").toString(), "CX");
    // The pens had 10 in stock, and 24 more make 34.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000031")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088 where CODNOTA = ? and "
                                   "CODIGO = CODLANCAMENTO and ITEM in ('001', '002')"),
                    {note.codigo()}),
              2);
    EXPECT_EQ(value(QStringLiteral("select ITENS from C000087 where CODIGO = ?"), {note.codigo()})
                  .toInt(),
              2);
}

TEST_F(PurchaseWriterTest, ASecondSaveUpdatesInPlaceAndTakesADeletedItemsEntryAway)
{
    PurchaseNote note = twoItemNote();
    writer().save(note);
    const QString kept = note.items[0].codlancamento();
    // Loaded again so that the second save starts from the stored rows, as it does when a user
    // reopens a note.
    note = PurchaseNote::load(db(), note.codigo());
    note.removeItem(note.items[1].codigo());
    // 3 boxes of 12 are 36 pens. The stock must come to 10 + 36 = 46: the 24 of the first save are
    // taken back, since adding on top of them would give 70.
    note.items[0].set(QStringLiteral("QTDE"), 3.0);
    note.items[0].set(QStringLiteral("TOTAL"), 72.0);
    // The same product as the item removed above, but as a new item with a code of its own. Its
    // stock must end at 5, not at 3 + 5 = 8.
    note.items << item(note, QStringLiteral("000031"), 5, 50);
    writer().save(note);

    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where CODNOTA = ?"),
                    {note.codigo() + "NE"}),
              2);
    EXPECT_DOUBLE_EQ(entry(kept).value("QTDE").toDouble(), 36);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 46);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000031")), 5);
    // The new item moves into the place the removed one left, so the numbering stays 001, 002
    // without a gap.
    EXPECT_EQ(value(QStringLiteral("select ITEM from C000088 where CODIGO = ?"),
                    {note.items[1].codigo()})
                  .toString(),
              "002");
}

TEST_F(PurchaseWriterTest, AnOlderNotesItemsFindTheirEntriesByNoteAndProductOnce)
{
    // Written elsewhere: two items of one product whose CODLANCAMENTO leads nowhere, and two
    // entries of that product under the note's document code.
    PurchaseNote note = newNote();
    // The header row is inserted by hand below, so the note has to count as stored or the save
    // would try to insert it again.
    note.isNew = false;
    sql(QStringLiteral("insert into C000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, SITUACAO)"
                       " values (?, '001234', '000012', '55', 2)"),
        {note.codigo()});
    for (const char *code : {"000700", "000701"}) {
        PurchaseItem it = item(note, QStringLiteral("000030"), 1, 10);
        // The link gets a code such as 999000700, which no entry has. The writer is then left with
        // the note and the product to find the entry by.
        it.set(QStringLiteral("CODLANCAMENTO"), QStringLiteral("999") + code);
        note.items << it;
        movement(QString::fromLatin1(code), QStringLiteral("000030"), 1, 1)
            .set(QStringLiteral("CODNOTA"), note.movementDocument())
            .insert(db());
    }
    writer().save(note);

    // Both items match both entries, so an entry already taken must not be taken again; otherwise
    // the two links would be equal. They are sorted because it does not matter which item gets
    // which.
    QStringList links{note.items[0].codlancamento(), note.items[1].codlancamento()};
    links.sort();
    EXPECT_EQ(links, (QStringList{"000700", "000701"}));
    // Still two: the entries found were used again and no new ones were written beside them.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032 where CODNOTA = ?"),
                    {note.movementDocument()}),
              2);
}

TEST_F(PurchaseWriterTest, PayablesReachTheDatabaseOnlyWithTheSaveAndOnlyThisSuppliersOnes)
{
    // Note 001234 of supplier 000013: one open payable that this note never touches.
    sql(QStringLiteral("insert into C000046 (CODIGO, CODNOTA, NOTAFISCAL, CODFORNECEDOR, VALOR, "
                       "SITUACAO, DOCUMENTO) values ('000900', '001234', '001234', '000013', 80,"
                       " 1, '001234/1')"));
    PurchaseNote note = twoItemNote();
    note.display.total = 100;
    // OBS5 becomes the payables' account, CODCONTA, and OBS6 their history text, HISTORICO. Both
    // are set before the generation.
    note.header.set(QStringLiteral("OBS5"), QStringLiteral("000005"));
    note.header.set(QStringLiteral("OBS6"), QStringLiteral("COMPRA DE MATERIAL"));
    purchasing::generatePayables(note, 2);
    // The second generation replaces the first in memory, so the save stores three payables and
    // not five.
    purchasing::generatePayables(note, 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODFORNECEDOR = "
                                   "'000012'")),
              0);
    writer().save(note);

    QSqlQuery q = db::exec(db(), QStringLiteral("select DOCUMENTO, VALOR, DATA_VENCIMENTO, "
                                                "ESPECIE, CODCONTA, HISTORICO, SITUACAO from "
                                                "C000046 where CODFORNECEDOR = '000012' and "
                                                "CODNOTA = '001234' order by DATA_VENCIMENTO"));
    // 100,00 in three gives 33,33 twice, and the last one takes the remaining 33,34 so that the
    // sum is exact. The due dates fall on month ends: after 28 February comes 31 March, so the day
    // is not carried on from the shortened month.
    const struct
    {
        const char *document;
        double value;
        QDate due;
    } expected[] = {{"001234/1", 33.33, QDate(2026, 2, 28)},
                    {"001234/2", 33.33, QDate(2026, 3, 31)},
                    {"001234/3", 33.34, QDate(2026, 4, 30)}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.document);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), e.document);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), e.value);
        EXPECT_EQ(q.value(2).toDateTime().date(), e.due);
        EXPECT_EQ(q.value(3).toString(), "DUPLICATA");
        EXPECT_EQ(q.value(4).toString(), "000005");
        EXPECT_EQ(q.value(5).toString(), "COMPRA DE MATERIAL");
        EXPECT_EQ(q.value(6).toInt(), 1);
    }
    // No fourth row, so nothing of the discarded generation with 2 was stored.
    EXPECT_FALSE(q.next());

    // Generated again with 4 on the saved note: the three open ones give way.
    note = PurchaseNote::load(db(), note.codigo());
    ASSERT_EQ(note.payables.size(), 3);
    note.display.total = 100;
    // The three loaded payables are open and are replaced, leaving four after the save instead of
    // seven.
    purchasing::generatePayables(note, 4);
    writer().save(note);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODFORNECEDOR = "
                                   "'000012'")),
              4);
    // The other supplier's payable carries the same note number, so the number alone must never
    // select the rows to delete.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODIGO = '000900'")), 1);
}

TEST_F(PurchaseWriterTest, APaidPayableIsNeitherChangedNorDeleted)
{
    PurchaseNote note = savedWithPayables(2);
    // Paid behind the note's back, as another window would do it. The note in memory does not know
    // of it until it is loaded again.
    sql(QStringLiteral("update C000046 set SITUACAO = 2 where DOCUMENTO = '001234/1'"));
    note = PurchaseNote::load(db(), note.codigo());
    ASSERT_EQ(note.payables[0].state, payables::Paga);

    const struct
    {
        const char *action;
        std::function<void()> run;
        const char *message;
    } refusals[] = {
        {"edit", [&] { purchasing::changePayable(note, 0, note.payables[0]); },
         "Este documento já foi pago! Impossível prosseguir com a edição!"},
        {"delete", [&] { purchasing::removePayable(note, 0); },
         "Este documento já foi pago! Impossível prosseguir com a exclusao!"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.action);
        // Caught by hand rather than with EXPECT_THROW, because the text and title of the refusal
        // are compared too. ADD_FAILURE is reached when nothing was thrown.
        try {
            r.run();
            ADD_FAILURE() << "not refused";
        } catch (const NoteRefused &refused) {
            EXPECT_EQ(refused.text(), QString::fromUtf8(r.message));
            EXPECT_EQ(refused.title(), "Atenção");
        }
    }
    // Generating again keeps the paid one and replaces the open one.
    note.display.total = 78;
    // A count of 2 asks for two new open payables besides the paid one, so the supplier ends with
    // one paid and two open.
    purchasing::generatePayables(note, 2);
    writer().save(note);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODFORNECEDOR = '000012'"
                                   " and SITUACAO = 2")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODFORNECEDOR = '000012'"
                                   " and SITUACAO = 1")),
              2);
}

TEST_F(PurchaseWriterTest, GenerationWaitsForNumberSupplierAndAValue)
{
    const struct
    {
        const char *column;
        QVariant value;
        // The computed total. The value case needs both this and the typed CONF_TOTALNOTA at zero,
        // since the typed one is used when nothing was computed.
        double total;
        const char *message;
    } cases[] = {
        {"NUMERO", QStringLiteral("000000"), 100, "Favor informar o número da nota!"},
        {"CODFORNECEDOR", QString(), 100, "Favor informar o fornecedor!"},
        {"CONF_TOTALNOTA", 0.0, 0, "Esta nota fiscal não possue valor!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        PurchaseNote note = newNote();
        note.header.set(QString::fromLatin1(c.column), c.value);
        note.display.total = c.total;
        try {
            purchasing::generatePayables(note, 3);
            ADD_FAILURE() << "not refused";
        } catch (const NoteRefused &refused) {
            EXPECT_EQ(refused.text(), QString::fromUtf8(c.message));
            EXPECT_EQ(refused.title(), "Erro");
        }
        // A refusal must come before the list is touched, so no half-made payables are left on the
        // note.
        EXPECT_TRUE(note.payables.isEmpty());
    }
    // No computed total: the typed one is shared.
    PurchaseNote note = newNote();
    note.header.set(QStringLiteral("CONF_TOTALNOTA"), 250.0);
    purchasing::generatePayables(note, 2);
    // The 250,00 typed are shared in full; the sum is compared so that the split itself does not
    // matter.
    EXPECT_DOUBLE_EQ(note.payables[0].value + note.payables[1].value, 250.0);
}

TEST_F(PurchaseWriterTest, ADeletionTakesEverythingOfTheNoteBackButItsPaidPayables)
{
    PurchaseNote note = savedWithPayables(2);
    // The second payable is paid before the deletion, so the deletion meets one open and one paid
    // payable.
    sql(QStringLiteral("update C000046 set SITUACAO = 2 where DOCUMENTO = '001234/2'"));
    // The pens came in two sizes, 2 and 3 of the 24.
    for (const auto &[code, cell, qtde] :
         {std::tuple{"000001", "000041", 2.0}, std::tuple{"000002", "000042", 3.0}}) {
        // Each size starts with a stock of 10, so what the deletion takes back can be read
        // directly: 10 - 2 = 8 and 10 - 3 = 7.
        sql(QStringLiteral("insert into C000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values "
                           "(?, '000030', ?, 10)"),
            {QString::fromLatin1(cell), QString::fromLatin1(cell)});
        // CODITEM ties the size's quantity to the item's entry, and CODGRADE names the size whose
        // stock goes back down.
        sql(QStringLiteral("insert into C000033 (CODIGO, CODPRODUTO, CODNOTA, QTDE, CODGRADE, "
                           "CODITEM) values (?, '000030', ?, ?, ?, ?)"),
            {QString::fromLatin1(code), note.codigo(), qtde, QString::fromLatin1(cell),
             note.items[0].codlancamento()});
    }
    writer().remove(note);

    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000033")), 0);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from C000021 where CODIGO = '000041'")).toDouble(),
        8);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from C000021 where CODIGO = '000042'")).toDouble(),
        7);
    // The 24 pens and the 3 notebooks leave again: 34 - 24 = 10 and 3 - 3 = 0, the stocks from
    // before the note.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000031")), 0);
    EXPECT_EQ(joined(db(), QStringLiteral("select DOCUMENTO from C000046 order by DOCUMENTO")),
              "001234/2");
}

TEST_F(PurchaseWriterTest, PayablesFollowACorrectedNumberOrSupplierAndGoWithTheNote)
{
    const struct
    {
        const char *column, *value;
    } corrections[] = {{"NUMERO", "004321"}, {"CODFORNECEDOR", "000013"}};
    for (const auto &c : corrections) {
        SCOPED_TRACE(c.column);
        // The paid payable of the previous pass outlives its note and would upset the counts of
        // this one, so the table is emptied first.
        sql(QStringLiteral("delete from C000046"));
        PurchaseNote note = savedWithPayables(3);
        sql(QStringLiteral("update C000046 set SITUACAO = 2 where DOCUMENTO = '001234/1'"));
        note = PurchaseNote::load(db(), note.codigo());
        note.header.set(QString::fromLatin1(c.column), QString::fromLatin1(c.value));
        writer().save(note);

        // Payables are found by number and supplier, so a corrected header must take them along to
        // the new key. The paid one moves too, making three; left under the old key they would no
        // longer load with the note.
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where CODNOTA = ? and "
                                       "CODFORNECEDOR = ?"),
                        {note.numero(), note.fornecedor()}),
                  3);
        EXPECT_EQ(PurchaseNote::load(db(), note.codigo()).payables.size(), 3);
        // Deleted with the correction typed again but not saved: the stored key holds.
        note.header.set(QStringLiteral("NUMERO"), QStringLiteral("777777"));
        writer().remove(note);
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000046 where SITUACAO = 1")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000046")), 1); // the paid one
    }
}

TEST_F(PurchaseWriterTest, ADuplicateOrAFailedPayableWritesNothingAndKeepsTheDocument)
{
    PurchaseNote first = twoItemNote();
    writer().save(first);

    PurchaseNote again = twoItemNote();
    // Same number, supplier and model as the first note, so the writer refuses it by itself,
    // without the questions of the window.
    EXPECT_THROW(writer().save(again), NoteRefused);
    EXPECT_TRUE(again.isNew);

    PurchaseNote other = twoItemNote();
    other.header.set(QStringLiteral("NUMERO"), QStringLiteral("004321"));
    other.display.total = 78;
    purchasing::generatePayables(other, 2);
    // Makes the write of the payables fail, in a save whose note and items are valid and not a
    // duplicate.
    failOn(db(), QStringLiteral("C000046"), QStringLiteral("payables refused"));
    EXPECT_THROW(writer().save(other), kd::Error);
    EXPECT_TRUE(other.isNew);
    // The document keeps its two payables, still without codes, so the user can try again without
    // generating them anew.
    EXPECT_EQ(other.payables.size(), 2);
    EXPECT_TRUE(other.payables[0].code.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000032")), 2);
    // 10 + 24 from the first note alone. Had the failed save left its entries behind, the stock
    // would be 58.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000030")), 34);
}

} // namespace
} // namespace kd::testing
