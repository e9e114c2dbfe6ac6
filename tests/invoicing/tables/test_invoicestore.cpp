/*
 * Checks invoice numbering, the storing of items, payments and references, and the stock an
 * invoice moves, against a test database obtained anew for each test. The fixture seeds two
 * branches with their number counters and supplies new record codes through a callback, which the
 * store, the stock mover and the ledger all receive. Writes go through a transaction that the test
 * opens and commits itself. Results are then read back through the store or the ledger, or with
 * plain SQL where the stored column itself matters.
 */
#include "frame/codifica.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestock.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/ledger.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kd::invoicing;
using kd::testing::Row;

// The tests share one connection, db(), between the class under test and the checking queries, so
// a check sees what the code wrote. Every test starts from the two branch rows of SetUp and adds
// the other rows it needs.
class InvoiceTablesTest : public ::testing::Test
{
protected:
    // Two branches are seeded so that a test can show that numbering one leaves the other alone:
    // 000001 starts at 125 and 000002 at 40.
    void SetUp() override
    {
        m_codes = std::make_unique<kd::frame::Codifica>(m_database.params());
        for (const auto &[code, counter] : {std::pair{"000001", "125"}, {"000002", "40"}})
            Row(QStringLiteral("C000004"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("COD_EMP"), QString::fromLatin1(code).toInt())
                .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
                .set(QStringLiteral("NOTAFISCAL"), QString::fromLatin1(counter))
                .insert(db());
    }

    kd::db::Connection &db() { return m_database.connection(); }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        return kd::db::scalar(db(), sql, params);
    }
    // The callback holds the fixture's pointer and looks up m_codes at each call, so whatever
    // receives it must not outlive the test.
    InvoiceStore::CodeSource codes()
    {
        return [this](const QString &counter) { return m_codes->codifica(counter); };
    }
    // The counter is kept without leading zeros ("126") while numbers and proposals have six
    // digits ("000126"), so the tests compare the two in different forms.
    QString counter(const char *branch)
    {
        return value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = ?"),
                     {QString::fromLatin1(branch)})
            .toString()
            .trimmed();
    }
    // Takes a number for branch 000001 in a transaction of its own. The invoice's own code is
    // 000900, different from the codes that invoice() writes, so a clash is with another invoice.
    // If numbering throws, the commit is not reached and the exception goes on to the test.
    QString take(const QString &proposed, const QString &typed, bool isNew = true)
    {
        kd::db::Transaction tx(db());
        InvoiceNumbering numbering(db());
        const QString n = numbering.take({QStringLiteral("000001"), proposed, typed,
                                          QStringLiteral("55"), QStringLiteral("1"),
                                          QStringLiteral("000900"), isNew});
        tx.commit();
        return n;
    }
    // Branch, model 55 and series 1 are the same as in take(), because the row has to compete for
    // the same numbers. SITUACAO 1 makes it a valid invoice; the refusal test later changes it to
    // 2, cancelled.
    void invoice(const QString &codigo, const QString &numero)
    {
        Row(QStringLiteral("C000061"))
            .set(QStringLiteral("CODIGO"), codigo)
            .set(QStringLiteral("NUMERO"), numero)
            .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
            .set(QStringLiteral("MODELO_NF"), QStringLiteral("55"))
            .set(QStringLiteral("SERIE_NF"), QStringLiteral("1"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("INDPRES"), 0)
            .insert(db());
    }

    // Declared before m_codes, so it is destroyed after it: the code source is gone before the
    // database it was opened on.
    kd::testing::TestDatabase m_database = kd::testing::catalogueDatabase();
    std::unique_ptr<kd::frame::Codifica> m_codes;
};

TEST_F(InvoiceTablesTest, TheBranchCounterGoesOnlyForwardAndOnlyForItsBranch)
{
    InvoiceNumbering numbering(db());
    EXPECT_EQ(numbering.proposal(QStringLiteral("000001")), QStringLiteral("000125"));

    // Keeping the proposal 125 stores 126 as the next number.
    EXPECT_EQ(take(QStringLiteral("000125"), QStringLiteral("000125")), QStringLiteral("000125"));
    EXPECT_EQ(counter("000001"), QStringLiteral("126"));
    EXPECT_EQ(counter("000002"), QStringLiteral("40"));

    // An overtyped number raises the counter past it; a lower one leaves it where it is.
    EXPECT_EQ(take(QStringLiteral("000126"), QStringLiteral("000200")), QStringLiteral("000200"));
    // The typed 200 is above the counter's 126, so the counter becomes 200 + 1. The 100 typed next
    // is below 201 and is accepted without moving it back.
    EXPECT_EQ(counter("000001"), QStringLiteral("201"));
    EXPECT_EQ(take(QStringLiteral("000201"), QStringLiteral("000100")), QStringLiteral("000100"));
    EXPECT_EQ(counter("000001"), QStringLiteral("201"));
}

TEST_F(InvoiceTablesTest, AProposalTakenMeanwhileGivesTheNextNumber)
{
    // This moves the counter to 126. The next call still proposes 125 and types the same, which
    // counts as keeping the proposal, so it gets the current 126 instead of an error and leaves
    // 127.
    take(QStringLiteral("000125"), QStringLiteral("000125"));
    // A second workstation had proposed 125 too.
    EXPECT_EQ(take(QStringLiteral("000125"), QStringLiteral("000125")), QStringLiteral("000126"));
    EXPECT_EQ(counter("000001"), QStringLiteral("127"));
}

TEST_F(InvoiceTablesTest, ATypedNumberOfAnotherValidInvoiceIsRefused)
{
    invoice(QStringLiteral("000010"), QStringLiteral("000090"));
    // Here the typed number differs from the proposal, so it is the user's own choice: a clash is
    // reported with NumberTaken, not replaced by another number. The counter must still be 125
    // afterwards.
    EXPECT_THROW(take(QStringLiteral("000125"), QStringLiteral("000090")), NumberTaken);
    EXPECT_EQ(counter("000001"), QStringLiteral("125"));
    // Cancelled, its number may be typed again.
    kd::db::exec(db(), QStringLiteral("update c000061 set SITUACAO = 2"));
    EXPECT_EQ(take(QStringLiteral("000125"), QStringLiteral("000090")), QStringLiteral("000090"));
}

TEST_F(InvoiceTablesTest, ItemsKeepFourDecimalsAndTheWideCst)
{
    InvoiceItem item;
    item.item = 1;
    item.codproduto = QStringLiteral("000030");
    item.qtde = 2.5;
    item.unitario = 1.2345;
    item.subtotal = 3.09;
    item.total = 3.0863;
    item.cst = QStringLiteral("060rep");
    item.serial = QStringLiteral("SN-0001");
    InvoiceStore store(db(), codes());
    {
        kd::db::Transaction tx(db());
        // Two rows are written and then replaced by one. If the second call only added rows, three
        // would come back instead of one.
        store.replaceItems(QStringLiteral("000010"), {item, item});
        store.replaceItems(QStringLiteral("000010"), {item});
        tx.commit();
    }
    const QList<InvoiceItem> back = store.items(QStringLiteral("000010"));
    ASSERT_EQ(back.size(), 1);
    // 1.2345 and 3.0863 need all four decimals; rounding to cents anywhere on the way would give
    // 1.23 and 3.09.
    EXPECT_DOUBLE_EQ(back[0].unitario, 1.2345);
    EXPECT_DOUBLE_EQ(back[0].total, 3.0863);
    EXPECT_EQ(back[0].cst, QStringLiteral("060rep"));
    EXPECT_EQ(back[0].serial, QStringLiteral("SN-0001"));
    // The test sets neither ipiCst nor codlancamento, so these are the values that mark them as
    // not filled in once the item has been stored.
    EXPECT_EQ(back[0].ipiCst, -1);
    EXPECT_EQ(back[0].codlancamento, QStringLiteral("XXXXXX"));
}

TEST_F(InvoiceTablesTest, ThePaymentIsRemadeWholeAndLeavesASaleOfTheSameCodeAlone)
{
    // A sale's receivable whose CODVENDA is the invoice's plain code.
    kd::testing::instalment(QStringLiteral("000500/01"), QStringLiteral("000007"), 80.0)
        .set(QStringLiteral("CODVENDA"), QStringLiteral("000010"))
        .insert(db());
    InvoiceStore store(db(), codes());
    // Each call commits, so the second payment has to replace rows that are already stored, not
    // ones pending in the same transaction.
    const auto pay = [&](const PaymentSplit &split) {
        kd::db::Transaction tx(db());
        store.replacePayment(QStringLiteral("000010"), split,
                             {QStringLiteral("000007"), QDate(2026, 3, 2), 30});
        tx.commit();
    };
    pay({{{QStringLiteral("DINHEIRO"), 100.0}}, 100.0, {}, {}, 30});
    // 60 + 40 + 0.50 make the 100.50 total, and the 0.50 given as the fourth member is read back
    // as ACRESCIMO. BOLETO has no column of its own and lands in FORMA_OUTROS.
    pay({{{QStringLiteral("DINHEIRO"), 60.0},
          {QStringLiteral("CARTÃO DE DÉBITO"), 40.0},
          {QStringLiteral("BOLETO"), 0.5}},
         100.5,
         {},
         0.5,
         30});

    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1")).toInt(), 1);
    const QVariantMap row = store.payment(QStringLiteral("000010"));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("FORMA_DINHEIRO")).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("FORMA_CARTAO_DEB")).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("FORMA_OUTROS")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("ACRESCIMO")).toDouble(), 0.5);
    // One receivable for each of the three forms, due 30 days after 2 March, on 1 April. The NF
    // prefix on CODVENDA separates them from a sale with code 000010; a leftover from the first
    // payment would make four.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = 'NF000010' "
                                   "and SITUACAO = 1 and DATA_VENCIMENTO = '2026-04-01'"))
                  .toInt(),
              3);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000049 where CODVENDA = '000010'")).toInt(),
        1);
    // Only the debit card's receivable has the value 40. Its text is cut to 20 characters, so the
    // last two letters of DÉBITO are lost.
    EXPECT_EQ(value(QStringLiteral("select DOCUMENTO from c000049 where VALOR_ORIGINAL = 40"))
                  .toString(),
              QStringLiteral("Venda CARTÃO DE DÉBI"));
}

TEST_F(InvoiceTablesTest, AReceivedInstalmentStopsThePaymentBeingRemade)
{
    InvoiceStore store(db(), codes());
    // Inserted before the transaction opens, so the rollback below cannot remove it. It carries
    // the invoice's NF code and is fully paid, which is what blocks the remaking.
    kd::testing::instalment(QStringLiteral("000600/INC"), QStringLiteral("000007"), 50.0)
        .set(QStringLiteral("CODVENDA"), QStringLiteral("NF000010"))
        .set(QStringLiteral("VALOR_PAGO"), 50.0)
        .set(QStringLiteral("SITUACAO"), 2)
        .insert(db());
    kd::db::Transaction tx(db());
    EXPECT_THROW(store.replacePayment(QStringLiteral("000010"),
                                      {{{QStringLiteral("DINHEIRO"), 50.0}}, 50.0, {}, {}, 0},
                                      {QStringLiteral("000007"), QDate(2026, 3, 2), 0}),
                 PaymentReceived);
    tx.rollback();
    // The received instalment is still there and no new one was added beside it.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049")).toInt(), 1);
}

TEST_F(InvoiceTablesTest, ReferencesTakeCodesOfTheirOwnCounter)
{
    InvoiceStore store(db(), codes());
    kd::db::Transaction tx(db());
    store.replaceReferences(QStringLiteral("000010"), QStringLiteral("000125"), QDate(2026, 3, 2),
                            {{QStringLiteral("000001"), QStringLiteral("3526")},
                             {QStringLiteral("000002"), QStringLiteral("3527")}});
    tx.commit();
    EXPECT_EQ(store.references(QStringLiteral("000010")).size(), 2);
    // These rows are found by the note's number, 000125, whereas the store looks references up by
    // the invoice's code, 000010.
    EXPECT_EQ(value(QStringLiteral("select count(distinct CODIGO) from NFE_COMPLEMENTAR where "
                                   "NUMNOTA = '000125'"))
                  .toInt(),
              2);
    // Two references used codes 1 and 2 of this counter, so the next one drawn is 3. Had they
    // drawn from another counter, this would not be 000003.
    EXPECT_EQ(m_codes->codifica(InvoiceStore::kReferenceCounter), QStringLiteral("000003"));
}

TEST_F(InvoiceTablesTest, StockMovedByAnInvoiceComesBackWhole)
{
    kd::testing::product(QStringLiteral("000030"), QStringLiteral("CANETA")).insert(db());
    kd::testing::setBalance(db(), QStringLiteral("000030"), 10);
    Row(QStringLiteral("C000021"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000030"))
        .set(QStringLiteral("NUMERACAO"), QStringLiteral("M"))
        .set(QStringLiteral("ESTOQUE"), 5)
        .insert(db());
    Row(QStringLiteral("C000022"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000030"))
        .set(QStringLiteral("SERIAL"), QStringLiteral("SN-77"))
        .set(QStringLiteral("SITUACAO"), 1)
        .insert(db());
    // Both items are of the same product: one takes 2 from a grid cell, the other takes 1 piece
    // with a serial number. The product's balance must fall by both, the cell only by its own 2.
    InvoiceItem cell;
    cell.codproduto = QStringLiteral("000030");
    cell.qtde = 2;
    cell.codgrade = QStringLiteral("000001");
    InvoiceItem serial;
    serial.codproduto = QStringLiteral("000030");
    serial.qtde = 1;
    serial.serial = QStringLiteral("SN-77");
    QList<InvoiceItem> items{cell, serial};
    InvoiceStockHeader header{QStringLiteral("000010"), QStringLiteral("000125"),
                              QStringLiteral("000007"), QStringLiteral("JOSE"), QDate(2026, 3, 2)};
    InvoiceStock stock(db(), codes());
    kd::stock::Ledger ledger(db(), codes());
    {
        kd::db::Transaction tx(db());
        stock.move(header, items);
        tx.commit();
    }
    // The list is passed on to giveBack after move has worked on it, so the items must carry a
    // stock entry code by then.
    EXPECT_NE(items[0].codlancamento, QString());
    // 10 - 2 - 1 = 7 for the product and 5 - 2 = 3 for the cell. The serial goes from SITUACAO 1
    // to 2 and records the invoice's code in CODVENDA.
    EXPECT_DOUBLE_EQ(ledger.balance(QStringLiteral("000030")).estoqueAtual, 7.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE from c000021")).toDouble(), 3.0);
    EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000022")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select CODVENDA from c000022")).toString().trimmed(),
              QStringLiteral("000010"));
    {
        kd::db::Transaction tx(db());
        // Undoing uses the same header and items as the move, and balance, cell and serial state
        // must all return to their starting values.
        stock.giveBack(header, items);
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(ledger.balance(QStringLiteral("000030")).estoqueAtual, 10.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE from c000021")).toDouble(), 5.0);
    EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000022")).toInt(), 1);
}

} // namespace
