/*
 * Checks what the product repository writes by calling it and then reading the columns back with
 * plain SQL. The tests cover a new product with its code, barcode and balance row, extra barcodes,
 * tax profiles, refused column names, and the smaller writers that run inside a transaction of the
 * caller. The stock ledger is brought in to show that a movement uses the balance row made by the
 * insert. The last test asks the save rules of ProductRegister directly, with drafts built in
 * memory and no window.
 */
#include "catalogue/product/productrepository.h"
#include "support/workstation.h"

#include "catalogue/product/productregister.h"
#include "platform/db/transaction.h"
#include "stock/ledger/ledger.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kd::catalogue;

namespace {

class ProductRepositoryTest : public kd::testing::WorkstationTest
{
protected:
    ProductRepository repository()
    {
        // The repository gets the module's codifica as a function that holds the fixture's this,
        // so it must not outlive the test. The ledger below is given the same function.
        return ProductRepository(m_modulo->Conexao,
                                 [this](const QString &t) { return m_modulo->codifica(t); });
    }
};

TEST_F(ProductRepositoryTest, AnInsertedProductHasOneBalanceRowThatItsFirstMovementMoves)
{
    // No CODIGO is passed to the insert, so the code comes from this counter: 123 becomes
    // "000123".
    setCounter("000025", "PRODUTOS", 123);
    const QString code = repository().insert(
        {{"PRODUTO", "  arroz 5kg"}, {"UNIDADE", "UN"}, {"CST", "041"}, {"PRECOVENDA", 20.0}});
    EXPECT_EQ(code, "000123");
    // The name is stored without the blanks around it and in capitals.
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = ?", {code}).toString(),
              "ARROZ 5KG");
    // No barcode was given, so one is made from the code: 978100000123 ends in 123, and the EAN-13
    // check digit follows. Weighted 1 and 3 in turn the digits add up to 55, and 5 more reach 60,
    // hence the final 5.
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = ?", {code}).toString(),
              "9781000001235");
    // Derived from the CST passed in: 041 gives N.
    EXPECT_EQ(value("select SITUACAO_TRIBUTARIA from c000025 where CODIGO = ?", {code}).toString(),
              "N");
    EXPECT_EQ(value("select count(*) from c000100 where CODPRODUTO = ?", {code}).toInt(), 1);

    kd::stock::Ledger ledger(m_modulo->Conexao,
                             [this](const QString &t) { return m_modulo->codifica(t); });
    kd::stock::MovementRow row;
    row.codproduto = code;
    row.movimento = 1;
    row.qtde = 6;
    ledger.insert(row);
    // Still one row: the movement must find the balance made by the insert and raise it to 6, not
    // add a second balance for the same product.
    EXPECT_EQ(value("select count(*) from c000100 where CODPRODUTO = ?", {code}).toInt(), 1);
    EXPECT_DOUBLE_EQ(
        value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = ?", {code}).toDouble(), 6);
}

TEST_F(ProductRepositoryTest, ATakenInternalBarcodeGivesTheOtherForm)
{
    // Takes in advance the barcode that code 123 would get.
    repository().insert({{"CODIGO", "900"}, {"PRODUTO", "OUTRO"}, {"CODBARRA", "9781000001235"}});
    const QString code = repository().insert({{"CODIGO", "123"}, {"PRODUTO", "ARROZ"}});
    // The other form starts with 999 instead of 978 and has its own check digit: 999100000123 adds
    // up to 62, so 8 completes it to 70.
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = ?", {code}).toString(),
              "9991000001238");
}

TEST_F(ProductRepositoryTest, AnExtraBarcodeAlreadyListedIsRefusedAndNotWritten)
{
    ProductRepository products = repository();
    products.insert({{"CODIGO", "000001"}, {"PRODUTO", "A"}, {"CODBARRA", "7891000100103"}});
    products.insert({{"CODIGO", "000002"}, {"PRODUTO", "B"}});
    // An empty answer means the barcode was added; otherwise the answer is the message to show.
    EXPECT_TRUE(products.addExtraBarcode("000001", "7890000000017").isEmpty());
    EXPECT_EQ(products.addExtraBarcode("000002", "7890000000017"),
              "Existe um produto cadastrado com este Código");
    // Only the extra barcodes are looked at, not the main ones.
    EXPECT_TRUE(products.addExtraBarcode("000002", "7891000100103").isEmpty());
    // Three calls and two rows: the refused one wrote nothing.
    EXPECT_EQ(value("select count(*) from c000055").toInt(), 2);
}

TEST_F(ProductRepositoryTest, ATaxProfileAppliedFillsTheProductsTaxColumns)
{
    sql("insert into c000143 (CODIGO, NCM, CST, CFOP, ST, ICMS, IPI, MVA, DESCRICAO)"
        " values ('7', '22021000', '060', '5405', 'F', 18, 0, 35, 'BEBIDAS ST')");
    ProductRepository products = repository();
    products.insert({{"CODIGO", "000001"}, {"PRODUTO", "REFRIGERANTE"}});
    ASSERT_TRUE(products.applyTaxProfile("000001", "7"));
    // Joins five columns so that one comparison covers them. NCM goes to CLASSIFICACAO_FISCAL,
    // CFOP to IND_CFOP_VENDA_DENTRO, ST to SITUACAO_TRIBUTARIA and DESCRICAO to TRIBUTOS. A column
    // left null would make the whole text null and fail the check.
    EXPECT_EQ(value("select CLASSIFICACAO_FISCAL || '/' || CST || '/' || IND_CFOP_VENDA_DENTRO"
                    " || '/' || SITUACAO_TRIBUTARIA || '/' || TRIBUTOS from c000025")
                  .toString(),
              "22021000/060/5405/F/BEBIDAS ST");
    EXPECT_DOUBLE_EQ(value("select ALIQUOTA from c000025").toDouble(), 18);
    // An unknown profile is reported by the return value and not by an exception.
    EXPECT_FALSE(products.applyTaxProfile("000001", "99"));
}

TEST_F(ProductRepositoryTest, AnUnknownColumnNameIsRefusedBeforeAnyWrite)
{
    // Column names become part of the SQL text and cannot be bound like values, so a key that is
    // no column name ends the call with an exception. The valid PRODUTO beside it is not written
    // either.
    EXPECT_THROW(repository().insert({{"PRODUTO", "A"}, {"CODIGO) values (1); --", "x"}}),
                 std::invalid_argument);
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);
}

// The writers call these inside their own unit of work: what they write stands or goes with
// the caller's transaction, never committed on its own.
TEST_F(ProductRepositoryTest, AWriteInTheCallersUnitOfWorkGoesWhenTheCallerRollsBack)
{
    struct Case
    {
        const char *name;
        std::function<void(ProductRepository &)> write;
        const char *column;
        // What the column must hold inside the transaction, before the rollback.
        QVariant written;
    };
    const QDateTime day(QDate(2027, 3, 15), QTime(0, 0));
    const Case cases[] = {
        {"sale price", [](ProductRepository &r) { r.setSalePrice("000001", 12.5); }, "PRECOVENDA",
         12.5},
        {"cost back where it still stands",
         [](ProductRepository &r) { r.restoreCost("000001", 3.0, 5.0); }, "PRECOCUSTO", 3.0},
        {"inactive", [](ProductRepository &r) { r.inactivate("000001"); }, "SITUACAO", 1},
        {"last sale", [day](ProductRepository &r) { r.recordSale("000001", day); },
         "DATA_ULTIMAVENDA", day},
        {"inventory", [day](ProductRepository &r) { r.recordInventory(day); },
         "ESTOQUE_INVENTARIO", 7.0},
        {"note",
         [day](ProductRepository &r) {
             r.updateFromNote("000001", {6, 2, 11, 30, 1, "000123", "000004", day, "22021000"});
         },
         "ESTOQUE", 9.0},
    };
    // The starting values the cases count on: stock 7 is what the inventory case expects in
    // ESTOQUE_INVENTARIO, and cost 5 equals the last argument of restoreCost, which then puts back
    // 3.
    repository().insert({{"CODIGO", "000001"},
                         {"PRODUTO", "CAFE"},
                         {"PRECOCUSTO", 5.0},
                         {"PRECOVENDA", 10.0},
                         {"ESTOQUE", 7.0}});
    // Joins the columns the cases write into one text to compare before and after. The coalesce
    // calls stand in for the two columns that may be null, since one null would turn the whole
    // text into null and hide any difference.
    const QString before = "select PRECOVENDA || '/' || PRECOCUSTO || '/' || SITUACAO || '/' ||"
                           " ESTOQUE || '/' || coalesce(ESTOQUE_INVENTARIO, -1) || '/' ||"
                           " coalesce(cast(DATA_ULTIMAVENDA as varchar(30)), '-') from c000025";
    const QString stored = value(before).toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Opened before the writer is called, so the write falls inside the caller's
            // transaction.
            kd::db::Transaction caller(m_modulo->Conexao);
            ProductRepository products(m_modulo->Conexao);
            c.write(products);
            // Read before the rollback to prove that the writer did change the column; without it
            // a writer that does nothing would pass.
            const QVariant seen = value(QStringLiteral("select %1 from c000025").arg(c.column));
            // Dates are compared as dates; the other values, the integer SITUACAO included, are
            // compared as doubles.
            if (c.written.typeId() == QMetaType::QDateTime)
                EXPECT_EQ(seen.toDateTime(), c.written.toDateTime());
            else
                EXPECT_DOUBLE_EQ(seen.toDouble(), c.written.toDouble());
            caller.rollback();
        }
        // A writer that committed on its own would leave its value here. The restored row is also
        // the starting point of the next case.
        EXPECT_EQ(value(before).toString(), stored);
    }
}

// The rules a product window asks before it saves, each window showing the refusal in its own
// words: the first rule broken of those asked answers, with the box to go to.
TEST_F(ProductRepositoryTest, TheSaveRulesAnswerTheFirstBrokenRuleOfThoseAsked)
{
    repository().insert(
        {{"CODIGO", "000001"}, {"PRODUTO", "CAFE"}, {"CODBARRA", "7891000100103"}});
    using R = ProductRegister;
    struct Case
    {
        const char *name;
        R::Draft draft;
        // A set of bits: single rules and groups of them are joined with |, and only those given
        // are checked.
        unsigned rules;
        const char *field; // none: the save may go on
    };
    // The two flags left out stand for the common case: a change to an existing product in a shop
    // that does not share barcodes.
    const auto draft = [](const char *product, const char *barcode, double price, const char *name,
                          bool inserting = false, bool shared = false) {
        R::Draft d;
        d.product = product;
        d.barcode = barcode;
        d.salePrice = price;
        d.name = name;
        d.inserting = inserting;
        d.repeatedBarcodeAllowed = shared;
        return d;
    };
    const unsigned all = R::kEntryRules | R::kCodeRules;
    // The rules answer in a fixed order: price, name, code, barcode. The second draft has price 0,
    // a blank name and a code already taken, yet only PRECOVENDA is answered. A barcode typed with
    // blanks around it still matches the stored one, and a product's own code and barcode are no
    // repetition on a change.
    const Case cases[] = {
        {"all well", draft("000002", "7890000000017", 3, "ACUCAR", true), all, nullptr},
        {"no price before anything", draft("000001", "7891000100103", 0, " ", true), all,
         "PRECOVENDA"},
        {"blank name", draft("000002", "", 3, "   "), all, "PRODUTO"},
        {"code taken on insert", draft("000001", "7891000100103", 3, "CAFE", true), all, "CODIGO"},
        {"own code on change", draft("000001", "7891000100103", 3, "CAFE"), all, nullptr},
        {"barcode of another", draft("000002", " 7891000100103 ", 3, "ACUCAR"), all, "CODBARRA"},
        {"barcode shared by the shop", draft("000002", "7891000100103", 3, "ACUCAR", false, true),
         all, nullptr},
        {"codes only: no price is not asked", draft("000002", "7891000100103", 0, ""),
         R::kCodeRules, "CODBARRA"},
        {"entries only: the barcode is not asked", draft("000002", "7891000100103", 3, "ACUCAR"),
         R::kEntryRules, nullptr},
        {"name alone", draft("000002", "", 0, ""), R::Name, "PRODUTO"},
    };
    const R rules(m_modulo->Conexao, {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<R::Refusal> refusal = rules.check(c.draft, c.rules);
        if (!c.field) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, QString::fromLatin1(c.field));
        // Only the presence of a message is checked, so its wording may change without touching
        // this test.
        EXPECT_FALSE(refusal->message.isEmpty());
    }
}

} // namespace
