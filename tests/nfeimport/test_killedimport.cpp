// Imports saved on the test Firebird server by a workstation run as a process: killed
// (SIGKILL) at each step of the writer, it leaves nothing of the note, its products or the
// catalogue; let go, it writes all of it; two importing one note at once give one note.
#include "../sales/servercatalogue.h"
#include "../sales/terminalprocess.h"
#include "importtest.h"
#include "support/missing.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

class Importer : public kd::testing::ChildWorkstation
{
public:
    Importer(const db::ConnectionParams &params, const QString &stopAt)
        : ChildWorkstation(QStringLiteral(IMPORT_WORKSTATION), params, {importFixture(), stopAt})
    {
    }
};

class KilledImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        for (const char *sql :
             {"insert into C000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('01', 'NF-e', "
              "'NFE', '55')",
              "insert into C000025 (CODIGO, PRODUTO, CODBARRA, QTDE_EMBALAGEM, PRECOVENDA, "
              "ESTOQUE, INVERTE_PRECO_QTD) values ('000030', 'CANETA', '7891000100103', 12, 8, "
              "6, 0)",
              "insert into C000004 (CODIGO, FILIAL, CNPJ, COD_EMP, CAMINHO_BANCO) values "
              "('000001', 'LOJA COMPRADORA LTDA', '11.222.333/0001-81', 1, 'localhost:loja')"})
            db::exec(db(), QString::fromUtf8(sql));
    }
    db::Connection &db() { return m_database->connection(); }

    // Notes, items, movements, payables, products, price records, supplier codes and the
    // pens' stock.
    QString rows()
    {
        QStringList counts;
        for (const char *sql : {"select count(*) from C000087", "select count(*) from C000088",
                                "select count(*) from C000032", "select count(*) from C000046",
                                "select count(*) from C000025", "select count(*) from C000026",
                                "select count(*) from FORNECEDOR_CODIGO",
                                "select ESTOQUE from C000025 where CODIGO = '000030'"})
            counts << QString::number(db::scalar(db(), QString::fromLatin1(sql)).toDouble());
        return counts.join(QLatin1Char(' '));
    }

    std::unique_ptr<ServerTestDatabase> m_database;
};

TEST_F(KilledImport, AKilledSaveLeavesNothingAndALetGoOneWritesAll)
{
    for (const char *step : {"Items", "Movements", "Payables"}) {
        SCOPED_TRACE(step);
        Importer importer(m_database->params(), QString::fromLatin1(step));
        ASSERT_EQ(importer.says(), QStringLiteral("step"));
        importer.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 1 0 0 6"));
    }
    // The supplier registered while reading stays, and is found again.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("select count(*) from C000009")).toInt(), 1);
    Importer importer(m_database->params(), QStringLiteral("none"));
    ASSERT_EQ(importer.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 3 3 3 3 3 3 30"));
    Importer again(m_database->params(), QStringLiteral("none"));
    EXPECT_EQ(again.says(), QStringLiteral("refused Nota Fiscal Já Importada! Verifique!"));
}

TEST_F(KilledImport, TwoWorkstationsImportingOneNoteGetOneNote)
{
    // The first holds its unit of work open past its items while the second reads and saves.
    Importer first(m_database->params(), QStringLiteral("Items"));
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    Importer second(m_database->params(), QStringLiteral("none"));
    first.letGo();
    QStringList said{first.says(), second.says()};
    said.sort();
    EXPECT_EQ(said, (QStringList{"done", "refused Nota Fiscal Já Importada! Verifique!"}));
    EXPECT_EQ(rows(), QStringLiteral("1 3 3 3 3 3 3 30"));
}

TEST_F(KilledImport, TwoWorkstationsRegisteringOneNewSupplierGetOneSupplierRow)
{
    // The first holds the new supplier's row uncommitted while the second reads the same
    // supplier's note.
    Importer first(m_database->params(), QStringLiteral("Supplier"));
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    Importer second(m_database->params(), QStringLiteral("none"));
    first.letGo();
    QStringList said{first.says(), second.says()};
    said.sort();
    EXPECT_EQ(said, (QStringList{"done", "refused Nota Fiscal Já Importada! Verifique!"}));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("select count(*) from C000009")).toInt(), 1);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("select count(distinct CODFORNECEDOR) from "
                                              "C000087"))
                  .toInt(),
              1);
}

} // namespace
} // namespace kd::testing
