// The quote's unit of work: the whole draft written at once, refused when another workstation
// billed the quote meanwhile, and the deletion that keeps the photos.
#include "quotetest.h"

#include "platform/db/query.h"
#include "quotes/quotestore.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::QuoteDraft;
using quotes::QuoteStore;

// Each call to store() builds a new QuoteStore. Nothing can pass from a save to the next load
// except through the database.
class QuoteStoreTest : public QuoteTest
{
protected:
    QuoteStore store()
    {
        // New codes come from the module through this function, so the store itself does not
        // depend on the module.
        return QuoteStore(db(), [this](const QString &c) { return m_modulo->codifica(c); });
    }

    // A draft that is consistent in itself: items of 1 x 10 and 2 x 10, added through postItem so
    // that the total becomes 30, and one instalment of the same 30.
    QuoteDraft draft(const QString &code)
    {
        QuoteDraft d;
        d.codigo = code;
        d.data = kQuoteDate;
        d.codcliente = QStringLiteral("000007");
        d.codvendedor = QStringLiteral("000003");
        for (int i = 1; i <= 2; ++i) {
            quotes::QuoteItem item;
            item.item = quotes::itemNumber(i);
            item.codproduto = QStringLiteral("000123");
            item.qtde = i;
            item.unitario = 10;
            item.total = 10 * i;
            quotes::postItem(d, item);
        }
        d.instalments << quotes::QuoteInstalment{
            1, 30, {}, QStringLiteral("DINHEIRO"), kQuoteDate};
        // The bytes need not form a picture, since the test only compares what comes back.
        d.photos << quotes::QuotePhoto{{}, QByteArray("jpeg")};
        return d;
    }
};

TEST_F(QuoteStoreTest, ASavedDraftIsReadBackWhole)
{
    // save returns a refusal, so false means it was written. The second argument is true for a new
    // quote and false for a change.
    ASSERT_FALSE(store().save(draft(QStringLiteral("000050")), true));
    const QuoteDraft back = store().load(QStringLiteral("000050"));
    EXPECT_DOUBLE_EQ(back.total, 30);
    ASSERT_EQ(back.items.size(), 2);
    EXPECT_EQ(back.items.at(1).item, "002");
    EXPECT_EQ(back.instalments.at(0).vencimento, kQuoteDate);
    ASSERT_EQ(back.photos.size(), 1);
    EXPECT_EQ(back.photos.at(0).img, QByteArray("jpeg"));

    // A change replaces the rows: one item and the photo gone.
    QuoteDraft changed = back;
    // Removing the first item renumbers the other, so the former 002 with quantity 2 must be
    // stored as 001. No row of the earlier version may be left beside it.
    quotes::removeItem(changed, 0);
    changed.photos.clear();
    ASSERT_FALSE(store().save(changed, false));
    EXPECT_EQ(rows(QStringLiteral("select ITEM, QTDE from c000057 where CODORCAMENTO = "
                                  "'000050'")),
              QStringList{"001|2"});
    // A photo taken out of the draft is deleted when saving, unlike the photos of a quote that is
    // deleted as a whole.
    EXPECT_EQ(count(QStringLiteral("c000140 where CODREF = '000050'")), 0);
}

TEST_F(QuoteStoreTest, AQuoteBilledElsewhereMeanwhileIsNotOverwritten)
{
    ASSERT_FALSE(store().save(draft(QStringLiteral("000050")), true));
    QuoteDraft edit = store().load(QStringLiteral("000050"));
    // Makes the draft differ from the stored quote, with one item and a total of 20, so that any
    // overwriting would show below.
    quotes::removeItem(edit, 0);
    // Another workstation bills it while this one edits.
    db::exec(m_modulo->econexao2,
             QStringLiteral("update c000056 set CODVENDA = '000900' where CODIGO = '000050'"));
    // The draft was loaded before the billing and knows nothing of it, so the refusal has to come
    // from the quote's state in the database at the time of saving.
    const auto refusal = store().save(edit, false);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, QString::fromUtf8("Já Foi Gerado Venda, não é permitido Alterar!\r"
                                               "Para Cancelar esta Venda somente em Notas de "
                                               "Venda!"));
    // Both the item rows and the header are still the old ones: a refused save leaves no part of
    // the change behind.
    EXPECT_EQ(count(QStringLiteral("c000057 where CODORCAMENTO = '000050'")), 2);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select TOTAL from c000056 where CODIGO = '000050'")).toDouble(), 30);
}

TEST_F(QuoteStoreTest, DeletingKeepsThePhotosAndRefusesAnInvoicedQuote)
{
    ASSERT_FALSE(store().save(draft(QStringLiteral("000050")), true));
    ASSERT_FALSE(store().save(draft(QStringLiteral("000051")), true));
    // An invoice number on the quote is enough to block its deletion.
    sql(QStringLiteral("update c000056 set CODNF = '000004' where CODIGO = '000051'"));
    EXPECT_FALSE(store().remove(QStringLiteral("000050")));
    const auto refusal = store().remove(QStringLiteral("000051"));
    ASSERT_TRUE(refusal);
    // Only the start is compared, as the message goes on after it.
    EXPECT_TRUE(refusal->text.startsWith(
        QString::fromUtf8("Nota Fiscal já emitida, não é permitido excluir!")));
    EXPECT_EQ(rows(QStringLiteral("select CODIGO from c000056")), QStringList{"000051"});
    EXPECT_EQ(count(QStringLiteral("c000057 where CODORCAMENTO = '000050'")), 0);
    EXPECT_EQ(count(QStringLiteral("c000060 where CODORCAMENTO = '000050'")), 0);
    // The rows of the deleted quote in c000057 and c000060 are gone, while its photo row stays
    // under the old code.
    EXPECT_EQ(count(QStringLiteral("c000140 where CODREF = '000050'")), 1);
}

} // namespace
} // namespace kd::testing
