// What the invoice item editors read of a product: the typed text is taken as a code before a
// barcode and a barcode before the start of a name, a serial names its product only while in
// stock, and the PIS/COFINS rates and the grid cells belong to the product asked for.
#include "entrytest.h"

#include "invoicing/entry/itemproductreads.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace kd::testing {
namespace {

using invoicing::ItemProductReads;

// Adds the rows that the reads could mix up: a product whose barcode is another's code, one serial
// in stock and one not, grid cells of two products, and rates for a single product.
class ItemProductReadsTest : public NfeEntryTest
{
protected:
    void SetUp() override
    {
        NfeEntryTest::SetUp();
        // A barcode that is another product's code.
        product(QStringLiteral("000032"), QStringLiteral("CADEIRA"))
            .set(QStringLiteral("CODBARRA"), QStringLiteral("000031"))
            .set(QStringLiteral("PISCOFINS"), QStringLiteral("S"))
            .insert(m_modulo->Conexao);
        // A balance of 4, unlike the 50 of the other two products, so stock read from the wrong
        // product shows in the answer.
        setBalance(m_modulo->Conexao, QStringLiteral("000032"), 4);
        // Both serials belong to 000030 and differ in SITUACAO: 1 is in stock, 2 is not. That
        // column alone must keep SN78 out of the answers.
        for (const auto &[code, serial, situacao] :
             {std::tuple{"000501", "SN77", 1}, std::tuple{"000502", "SN78", 2}})
            sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) "
                               "values (?, '000030', ?, ?)"),
                {QString::fromLatin1(code), QString::fromLatin1(serial), situacao});
        // One cell for each of two products: a read that ignored the product would answer "38,40"
        // for 000031 instead of "38".
        for (const auto &[code, product, numeracao] :
             {std::tuple{"000601", "000031", "38"}, std::tuple{"000602", "000032", "40"}})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) "
                               "values (?, ?, ?, 1)"),
                {QString::fromLatin1(code), QString::fromLatin1(product),
                 QString::fromLatin1(numeracao)});
        // Rates for 000031 alone, so that asking for 000030 has to give none and not the row of
        // another product.
        sql(QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, PIS_P, COFINS_P) values "
                           "('000701', '000031', 1.65, 7.6)"));
    }
};

// Turns rows into one comparable text: the column's values, trimmed, sorted and joined by commas.
// Sorting makes the order of the rows irrelevant, duplicates stay visible, and no rows give an
// empty string.
QString codes(const QList<QVariantMap> &rows, const char *column = "CODIGO")
{
    QStringList found;
    for (const QVariantMap &row : rows)
        found << row.value(QString::fromLatin1(column)).toString().trimmed();
    found.sort();
    return found.join(QLatin1Char(','));
}

// Runs a table of reads against one set of rows and compares each answer as text. "000031" is the
// code of CADERNO and also the barcode of CADEIRA, and the code must win. "ca" begins CANETA AZUL,
// CADERNO and CADEIRA, so all three come back.
TEST_F(ItemProductReadsTest, ATypedTextNamesTheProductsItsKindFindsFirst)
{
    const ItemProductReads reads(m_modulo->Conexao);
    // Gives "product|serial", or "-" when there is no such serial in stock, so that a missing
    // answer can sit in the same table.
    const auto serial = [&reads](const char *typed) -> QString {
        const auto s = reads.serialInStock(QString::fromLatin1(typed));
        return s ? s->product + QLatin1Char('|') + s->serial : QStringLiteral("-");
    };
    // The two rates as "1.65|7.6", PIS before COFINS, or "-" when the product has none.
    const auto rates = [&reads](const char *code) -> QString {
        const auto r = reads.pisCofinsRates(QString::fromLatin1(code));
        return r ? QString::number(r->first) + QLatin1Char('|') + QString::number(r->second)
                 : QStringLiteral("-");
    };
    const struct
    {
        const char *name;
        // The read is stored and not run here, so it happens inside the loop under its case's
        // name. The lambdas hold references to the locals above, which outlive the loop.
        std::function<QString()> read;
        const char *answer;
    } cases[] = {
        {"a code before the barcode it also is",
         [&] { return codes(reads.find(QStringLiteral("000031"))); }, "000031"},
        {"a barcode", [&] { return codes(reads.find(QStringLiteral("7891000100103"))); },
         "000030"},
        {"the start of a name, in any case",
         [&] { return codes(reads.find(QStringLiteral("ca"))); }, "000030,000031,000032"},

        {"nothing by that text", [&] { return codes(reads.find(QStringLiteral("LAPIS"))); }, ""},
        {"the stock comes with the product",
         [&] {
             // value(0) on an empty list gives an empty row, so a product not found would read as
             // "0" and fail the comparison without a crash.
             return QString::number(reads.withStock(QStringLiteral("000032"))
                                        .value(0)
                                        .value(QStringLiteral("ESTOQUE_ATUAL"))
                                        .toDouble());
         },
         "4"},
        {"the product's own row",
         [&] {
             const auto p = reads.product(QStringLiteral("000032"));
             // A product not found gives an empty text, which differs from the expected name.
             return p ? p->value(QStringLiteral("PRODUTO")).toString().trimmed() : QString();
         },
         "CADEIRA"},
        {"no product of that code",
         [&] { return QString::number(reads.product(QStringLiteral("000099")).has_value()); },
         "0"},
        {"a serial in stock", [&] { return serial("SN77"); }, "000030|SN77"},
        {"a serial no longer in stock", [&] { return serial("SN78"); }, "-"},
        {"the serials in stock of a product",
         [&] { return codes(reads.serials(QStringLiteral("000030")), "SERIAL"); }, "SN77"},
        {"the grid cells of a product",
         [&] { return codes(reads.gridCells(QStringLiteral("000031")), "NUMERACAO"); }, "38"},
        {"the product's rates", [&] { return rates("000031"); }, "1.65|7.6"},
        {"no rates of its own", [&] { return rates("000030"); }, "-"},
        {"bears PIS and COFINS",
         [&] { return QString::number(reads.pisCofins(QStringLiteral("000032"))); }, "1"},
        {"bears neither",
         [&] { return QString::number(reads.pisCofins(QStringLiteral("000030"))); }, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), QString::fromLatin1(c.answer));
    }
}

} // namespace
} // namespace kd::testing
