/*
 * Fills a test database with a few rows and checks what the product reads bring back from them.
 * Questions with one answer, such as an entry, a barcode's holder, a product by name or a page
 * start, go to a ProductReads made for the call. Lists of many rows go through static functions
 * that open a Dataset owned by the test, and the fixture turns one column of it into strings for
 * the comparison. Rows are always inserted before the list that should show them is opened, mostly
 * out of order so that the sorting is tested too.
 */
#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "support/workstation.h"

#include <gtest/gtest.h>

using namespace kd::catalogue;

namespace {

class ProductReadsTest : public kd::testing::WorkstationTest
{
protected:
    // Made anew for each question around the module's connection, so a test carries no reader
    // state from one call to the next.
    ProductReads reads() const { return ProductReads(m_modulo->Conexao); }

    void product(const QString &code, const QString &name, const QString &barcode = {},
                 double price = 10)
    {
        // The bound values follow the column list, not the parameter list: the price fills
        // PRECOVENDA before the barcode fills CODBARRA. Swapping them would store a barcode as a
        // price.
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL)"
            " values (?, ?, 'UN', 5, ?, ?, 2, 0, 0, 0)",
            {code, name, price, barcode});
    }

    // Goes by row index, so the result keeps the order in which the query gave the rows. An empty
    // dataset gives an empty list.
    QStringList column(kd::db::Dataset &rows, const QString &name) const
    {
        QStringList values;
        for (int row = 0; row < rows.recordCount(); ++row)
            values << rows.rowValue(row, rows.fieldIndex(name)).toString();
        return values;
    }
};

TEST_F(ProductReadsTest, EachListNamesItsCodeAndKnowsNoCodeItDoesNotHold)
{
    product("000007", "ARROZ AGULHINHA");
    // The same code 000007 goes into four tables with a different name in each, so a look-up in
    // the wrong table brings a wrong name instead of passing by luck.
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000007', '000001', 'GRAOS')");
    sql("insert into c000009 (CODIGO, NOME) values ('000007', 'CEREALISTA SUL')");
    sql("insert into c000024 (CODIGO, RECEITA) values ('000007', 'PAO DE QUEIJO')");
    sql("insert into c000083 (CODIGO, SITUACAO) values ('9Z7', 'SITUACAO DE TESTE')");
    struct Case
    {
        const char *label;
        ProductList list;
        const char *code;
        const char *name;
    };
    for (const Case &c : {Case{"product", ProductList::Product, "000007", "ARROZ AGULHINHA"},
                          Case{"subgroup", ProductList::Subgroup, "000007", "GRAOS"},
                          Case{"supplier", ProductList::Supplier, "000007", "CEREALISTA SUL"},
                          Case{"recipe", ProductList::Recipe, "000007", "PAO DE QUEIJO"},
                          Case{"cst", ProductList::Cst, "9Z7", "SITUACAO DE TESTE"}}) {
        SCOPED_TRACE(c.label);
        const std::optional<ListEntry> found = reads().entry(c.list, c.code);
        // Stops this test when nothing is found, because the next lines dereference the optional.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->codigo, c.code);
        EXPECT_EQ(found->nome, c.name);
        EXPECT_FALSE(reads().entry(c.list, "000999"));
        // A null code must find nothing, rather than match the first row or a blank one.
        EXPECT_FALSE(reads().entry(c.list, QString()));
        // Longer than the list's codes: in no list, and no failure of the database either.
        EXPECT_FALSE(reads().entry(c.list, "0000007"));
    }
}

TEST_F(ProductReadsTest, ABarcodeBelongsToTheOtherProductThatHasIt)
{
    product("000001", "ARROZ", "7891000100103");
    product("000002", "FEIJAO", "7891000200209");
    struct Case
    {
        const char *barcode;
        const char *except;
        const char *holder;
    };
    // Barcode ...0103 belongs to 000001. Leaving out 000002 changes nothing, while leaving out
    // 000001 leaves no holder, which is answered with an empty string. The last barcode has 20
    // characters and begins with the 13 of a stored one, so a match on the beginning, or on a
    // shortened value, would wrongly answer 000001.
    for (const Case &c :
         {Case{"7891000100103", "", "000001"}, Case{"7891000100103", "000002", "000001"},
          Case{"7891000100103", "000001", ""}, Case{"7890000000017", "", ""}, Case{"", "", ""},
          Case{"78910001001031234567", "", ""}}) {
        // The std::string in the middle is what makes the joining compile, since two plain char
        // pointers cannot be added.
        SCOPED_TRACE(c.barcode + std::string(" except ") + c.except);
        EXPECT_EQ(reads().barcodeHolder(c.barcode, c.except), c.holder);
    }
    // No product to leave out: any holder.
    EXPECT_EQ(reads().barcodeHolder("7891000200209"), "000002");
}

TEST_F(ProductReadsTest, ANameIsAnotherProductsWhateverItsCaseAndBlanks)
{
    product("000003", "Feijao Preto", {}, 8.75);
    const std::optional<ProductFound> same = reads().withName("FEIJAO PRETO");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->codigo, "000003");
    EXPECT_EQ(same->produto, "Feijao Preto");
    EXPECT_DOUBLE_EQ(same->precoVenda, 8.75);
    // A miss falls back to an empty ProductFound, whose code differs from 000003, so the line
    // fails cleanly instead of reading an empty optional.
    EXPECT_EQ(reads().withName("  feijao preto ").value_or(ProductFound{}).codigo, "000003");
    EXPECT_FALSE(reads().withName("FEIJAO PRETO", "000003")) << "its own name is no repetition";
    // The whole name has to match; the first word of "Feijao Preto" is not enough.
    EXPECT_FALSE(reads().withName("FEIJAO"));
    // A name of 81 characters is answered with no product and not with an exception.
    EXPECT_FALSE(reads().withName(QString(81, QLatin1Char('F'))));
}

TEST_F(ProductReadsTest, TheCatalogueIsReadAPageAtATimeByDescription)
{
    const char *names[] = {"ALHO", "BATATA", "CEBOLA", "DENDE", "ERVILHA"};
    int code = 1;
    for (const char *name : names)
        product(QStringLiteral("%1").arg(code++, 6, 10, QLatin1Char('0')), name);
    // The last page is counted back from the end: with five names and pages of 2 it is DENDE and
    // ERVILHA, a full page, and not the single ERVILHA that counting from the front would leave.
    EXPECT_EQ(reads().lastPageStart(2), "DENDE");
    EXPECT_EQ(reads().pageStartBefore("DENDE", 2), QString("BATATA"));
    // Only ALHO comes before BATATA, so the step back is shorter than the page size and stops at
    // the first name.
    EXPECT_EQ(reads().pageStartBefore("BATATA", 2), QString("ALHO"));
    EXPECT_FALSE(reads().pageStartBefore("ALHO", 2));
    EXPECT_FALSE(reads().anyBefore("ALHO"));
    EXPECT_TRUE(reads().anyBefore("BATATA"));

    kd::db::Dataset page(m_modulo->Conexao);
    // No start name means the beginning of the catalogue. The same dataset is opened again for
    // each page below, and each opening replaces the rows before it.
    ProductReads::openPage(page, std::nullopt, 2);
    EXPECT_EQ(column(page, "PRODUTO"), QStringList({"ALHO", "BATATA"}));
    // The start name belongs to its own page: CEBOLA is the first row and not the one skipped.
    ProductReads::openPage(page, QString("CEBOLA"), 2);
    EXPECT_EQ(column(page, "PRODUTO"), QStringList({"CEBOLA", "DENDE"}));
    ProductReads::openPage(page, QString("ZZZ"), 2);
    EXPECT_TRUE(page.isEmpty());
}

// Each side list holds the rows of its key alone, in the order its window lists them.
TEST_F(ProductReadsTest, EachSideListHoldsTheRowsOfItsKey)
{
    struct Case
    {
        const char *label;
        SideList list;
        const char *table;
        const char *keyColumn;
        // Empty where the order of the list is not checked.
        const char *orderColumn;
    };
    for (const Case &c :
         {Case{"grid cells", SideList::GridCells, "c000021", "CODPRODUTO", "CODIGO"},
          Case{"serials", SideList::Serials, "c000022", "CODPRODUTO", "CODIGO"},
          Case{"price sheet", SideList::PriceSheet, "c000026", "CODPRODUTO", ""},
          Case{"nutrition", SideList::Nutrition, "c000028", "CODPRODUTO", "CODIGO"},
          Case{"composition", SideList::Composition, "c000027", "CODRECEITA", "CODIGO"},
          Case{"yield", SideList::Yield, "c000078", "RENTABILIDADE", "CODIGO"},
          Case{"extra barcodes", SideList::ExtraBarcodes, "c000055", "CODPRODUTO", "CODBARRA"},
          Case{"subgroups", SideList::Subgroups, "c000018", "CODGRUPO", "SUBGRUPO"}}) {
        SCOPED_TRACE(c.label);
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.keyColumn);
        const QString order = QString::fromLatin1(c.orderColumn);
        // An empty order column counts as ordered by code only to choose the two-column insert;
        // the price sheet is compared by its number of rows further down.
        const bool orderedByCode = order.isEmpty() || order == QLatin1String("CODIGO");
        // Inserted out of order; the other key's row must not show.
        const auto row = [&](const char *code, const char *owner, const char *ordered) {
            if (orderedByCode)
                sql(QStringLiteral("insert into %1 (CODIGO, %2) values (?, ?)").arg(table, key),
                    {code, owner});
            else
                sql(QStringLiteral("insert into %1 (CODIGO, %2, %3) values (?, ?, ?)")
                        .arg(table, key, order),
                    {code, owner, ordered});
        };
        // Composition lines also get a product and a quantity, so they have an insert of their own
        // with the same codes and owners as the other lists.
        if (c.list == SideList::Composition) {
            for (const char *code : {"000002", "000001", "000003"})
                sql("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, QTDE) values (?, ?, ?, 1)",
                    {code, QString(code) == "000003" ? "000011" : "000010", "000020"});
        } else {
            // Codes and texts run in opposite directions: sorting by code gives 000001, 000002,
            // while sorting by the text gives A then B, that is 000002, 000001. The expected lists
            // below tell the two orders apart.
            row("000002", "000010", "A");
            row("000001", "000010", "B");
            row("000003", "000011", "C");
        }
        // The inserts above leave SITUACAO unset, and the serials list chooses its rows by that
        // column.
        if (c.list == SideList::Serials)
            sql("update c000022 set SITUACAO = 1");
        kd::db::Dataset rows(m_modulo->Conexao);
        ProductReads::openSide(rows, c.list, "000010");
        const QStringList codes = column(rows, "CODIGO");
        if (c.list == SideList::PriceSheet)
            EXPECT_EQ(codes.size(), 2);
        else if (orderedByCode)
            EXPECT_EQ(codes, QStringList({"000001", "000002"}));
        else
            EXPECT_EQ(codes, QStringList({"000002", "000001"}));
    }
}

TEST_F(ProductReadsTest, DeletedSerialsAreLeftOutAndTheCompositionNamesItsProducts)
{
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO)"
        " values ('000001', '000010', 'S1', 1)");
    // Differs from the first serial in SITUACAO, 4 against 1, which is what keeps it out of the
    // list.
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO)"
        " values ('000002', '000010', 'S2', 4)");
    kd::db::Dataset rows(m_modulo->Conexao);
    ProductReads::openSide(rows, SideList::Serials, "000010");
    EXPECT_EQ(column(rows, "SERIAL"), QStringList{"S1"});

    product("000020", "FARINHA");
    sql("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, QTDE)"
        " values ('000001', '000010', '000020', 1)");
    // Product 000099 is never inserted. Its line must still be listed, with an empty name, so a
    // missing product does not hide part of a recipe.
    sql("insert into c000027 (CODIGO, CODRECEITA, PRODUTO, QTDE)"
        " values ('000002', '000010', '000099', 2)");
    ProductReads::openSide(rows, SideList::Composition, "000010");
    EXPECT_EQ(column(rows, "NOME_PRODUTO"), QStringList({"FARINHA", ""}));
    EXPECT_EQ(column(rows, "PRODUTO"), QStringList({"000020", "000099"}));
}

TEST_F(ProductReadsTest, TheReferenceListsOpenInTheDataModule)
{
    sql("insert into c000009 (CODIGO, NOME) values ('000002', 'BETA')");
    sql("insert into c000009 (CODIGO, NOME) values ('000001', 'ALFA')");
    kd::db::Dataset &suppliers = m_modulo->dataset("qrfornecedor");
    // Closed first, so that finding it open afterwards can only be the work of
    // reopenReferenceLists.
    suppliers.close();
    reopenReferenceLists(*m_modulo, {ReferenceList::Fornecedor});
    ASSERT_TRUE(suppliers.isOpen());
    // Read through the reference taken before the reopening: the list is opened in the same
    // dataset object, and windows bound to it would keep their source.
    EXPECT_EQ(column(suppliers, "NOME"), QStringList({"ALFA", "BETA"}));
}

} // namespace
