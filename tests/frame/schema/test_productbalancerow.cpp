/*
 * Checks on both engines that a product has exactly one balance row in C000100, whether the
 * product or its first movement is written first. The tests insert into C000025 and C000032 alone;
 * the database keeps C000100 by itself, and the tests read the result back from there.
 */
#include "enginedatabase.h"
#include "support/missing.h"

#include <gtest/gtest.h>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

class ProductBalanceRowTest : public ::testing::TestWithParam<Dialect>
{
protected:
    void SetUp() override
    {
        QString reason;
        m_db = EngineDatabase::create(GetParam(), &reason, true);
        if (!m_db)
            KARDOMIR_MISSING(reason);
    }

    QSqlDatabase db() { return m_db->sql(); }

    // ESTOQUE is 8 on purpose of the checks: a new balance row must start at 0 and not take over
    // the product's own figure.
    void product(const QString &code)
    {
        run(db(),
            "INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, ESTOQUE, INVERTE_PRECO_QTD)"
            " VALUES (?, 'ARROZ', 'UN', 8, 2)",
            {code});
    }

    int rows(const QString &code)
    {
        return scalar(db(), "SELECT COUNT(*) FROM C000100 WHERE CODPRODUTO = ?", {code}).toInt();
    }

    std::unique_ptr<EngineDatabase> m_db;
};

TEST_P(ProductBalanceRowTest, ANewProductHasOneEmptyRowThatItsFirstMovementMoves)
{
    product("000010");
    EXPECT_EQ(rows("000010"), 1);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000100 WHERE CODPRODUTO = '000010'"
                           " AND CODFILIAL IS NULL AND ESTOQUE_ATUAL = 0 AND ENTRADAS = 0"
                           " AND SAIDAS = 0 AND ESTOQUE_INICIAL = 0")
                  .toInt(),
              1);

    // A movement as the ledger writes it: no branch.
    run(db(), "INSERT INTO C000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE) VALUES"
              " ('M1', '000010', 1, 5)");
    // MOVIMENTO 1 adds QTDE and 2 takes it off, so the row goes from 0 to 5 and then to 3. The row
    // count stays 1 because both movements find the row with the empty CODFILIAL.
    run(db(), "INSERT INTO C000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE) VALUES"
              " ('M2', '000010', 2, 2)");
    EXPECT_EQ(rows("000010"), 1);
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT ESTOQUE_ATUAL FROM C000100 WHERE CODPRODUTO = '000010'").toDouble(),
        3);
}

TEST_P(ProductBalanceRowTest, AProductWhoseRowCameFirstKeepsThatRowAlone)
{
    // A movement imported before its product made the row already.
    run(db(), "INSERT INTO C000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE) VALUES"
              " ('M1', '000011', 1, 4)");
    // Inserting the product must neither add a second row nor reset the first: the 4 from the
    // movement has to remain.
    product("000011");
    EXPECT_EQ(rows("000011"), 1);
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT ESTOQUE_ATUAL FROM C000100 WHERE CODPRODUTO = '000011'").toDouble(),
        4);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductBalanceRowTest,
                         ::testing::Values(Dialect::Firebird, Dialect::MariaDb),
                         [](const ::testing::TestParamInfo<Dialect> &info) {
                             return std::string(engineName(info.param));
                         });

} // namespace
