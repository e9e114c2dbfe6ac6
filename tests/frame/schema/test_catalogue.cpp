#include "frame/schema/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace kd::schema;

TEST(Catalogue, HoldsEveryTableAndColumnOfTheListing)
{
    std::size_t columns = 0;
    std::set<std::string> names;
    for (const Table &t : catalogue()) {
        columns += t.columns.size();
        EXPECT_TRUE(names.insert(std::string(t.name)).second) << "twice: " << t.name;
    }
    // The listing's tables, the fuel station's three and the brand-group changes of purchases.
    EXPECT_EQ(catalogue().size(), 198u + 4u);
    // Plus the join column of the one foreign key, and the six added since: the bank row of a
    // card settlement, the two inactivation columns of the cash conference, and the
    // receivables columns (c000049 CONTROLE_INTERNO, RETIRADO_POR; c000050 CODMOVIMENTO);
    // the workstation's TERMINAL of the four Sintegra work tables; and the bank of a
    // receivable's slip (c000049 BANCO); the workstation of the label queue and label rows
    // (cl00005 and CL00007 TERMINAL) and the place of a queue row (cl00005 ITEM); the moment
    // the distribution service last had nothing new (c000001 ULTNSU_DATA); the cost a
    // processed batch replaced (c000092 PRECOCUSTO_ANTERIOR); the fuel station's tanks, pumps
    // and nozzles (p000001 to p000003); what a purchase item changed, for its note's deletion
    // (c000088 PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR, ESTOQUE_LOTE) and what its brand
    // group changed of other products (COMPRA_REMARCACAO); the sale printer's code page
    // (c000001 VENDA_PAGINA_CODIGO).
    EXPECT_EQ(columns, 4193u + 1u + 6u + 2u + 4u + 1u + 3u + 1u + 1u + 21u + 3u + 6u + 1u);
}

TEST(Catalogue, FloatPrecisionsMatchTheListing)
{
    std::map<std::pair<int, int>, int> counts;
    int floats = 0;
    for (const Table &t : catalogue()) {
        for (const Column &c : t.columns) {
            if (c.type == ColumnType::Float) {
                ++floats;
                ++counts[{c.precision, c.scale}];
            }
        }
    }
    // The listing's, c000092 PRECOCUSTO_ANTERIOR, c000088's three and COMPRA_REMARCACAO's four;
    // the product's two stock figures (c000025) and the purchase note's volume count (c000087
    // TRANSP_QTDE, the 15 whole digits of a note's) have 18 digits.
    EXPECT_EQ(floats, 1182 + 1 + 3 + 4);
    EXPECT_EQ((counts[{15, 2}]), 635);
    EXPECT_EQ((counts[{15, 3}]), 354 + 1 + 3 + 4 - 1);
    EXPECT_EQ((counts[{18, 3}]), 2 + 1);
    EXPECT_EQ((counts[{15, 4}]), 13);
    EXPECT_EQ((counts[{0, 0}]), 146);
}

TEST(Catalogue, KeysAndRequiredColumnsAreMarked)
{
    for (const Table &t : catalogue()) {
        int keys = 0;
        for (const Column &c : t.columns)
            keys += c.key ? 1 : 0;
        SCOPED_TRACE(std::string(t.name));
        // A brand-group change is one per purchase item and product.
        EXPECT_EQ(keys, t.name == "NFCE" || t.name == "COMPRA_REMARCACAO" ? 2 : 1);
    }
    const Table *filial = findTable("c000004");
    ASSERT_NE(filial, nullptr);
    int required = 0;
    for (const Column &c : filial->columns)
        required += c.required ? 1 : 0;
    EXPECT_EQ(required, 2); // COD_EMP and CAMINHO_BANCO
    EXPECT_EQ(findTable("NO_SUCH_TABLE"), nullptr);
}
