/*
 * Runs the import and repair tools of the settings against a real database and checks the rows
 * they leave behind. The tests prepare their rows by SQL or through the product and movement
 * helpers, write an import file into the workstation folder where one is needed, call the tool on
 * the module's connection and read the tables back. Balances are not written by the tests: they
 * come from the movements, so a tool that changes stock has to write movements too. The product
 * file test also uses a second database as the receiving installation.
 */
#include "settingsfixture.h"

#include "catalogue/tools/productfile.h"
#include "frame/settings/settingsrepairs.h"
#include "frame/settings/tableimports.h"
#include "support/catalogue_template.h"

#include <QFile>

namespace {

using kd::catalogue::ProductFile;
using kd::frame::ImportError;
using kd::frame::SettingsRepairs;
using kd::frame::TableImports;

class SettingsToolsTest : public kd::testing::SettingsFixture
{
protected:
    kd::catalogue::ProductFile::CodeSource codes()
    {
        return [this](const QString &counter) { return m_modulo->codifica(counter); };
    }
    // Adds up the product's rows over all branches. With no row the sum is NULL and converts to 0.
    double balance(const QString &product)
    {
        return value(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where CODPRODUTO = ?"),
                     {product})
            .toDouble();
    }
    // The selling price is fixed at 4 and the cost defaults to 2.5; the expected totals and
    // percentages further down rest on these. The stock goes into the product row only, without a
    // movement.
    void product(const QString &code, const QString &name, double stock, double cost = 2.5)
    {
        exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO,"
                            " PRECOVENDA, UNIDADE, DATA_CADASTRO, INVERTE_PRECO_QTD)"
                            " values (?, ?, ?, ?, 4, 'UN', '2024-03-01 10:00:00', 0)"),
             {code, name, stock, cost});
    }
};

TEST_F(SettingsToolsTest, CfopLinesGiveTheirKindFromTheFifthField)
{
    // A row that is not in the file, to show that the import replaces the whole table and does not
    // add to it.
    exec(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('9999', 'OLD', 1)"));
    const QString file = writeFile(
        QStringLiteral("cfop.txt"),
        QStringLiteral("5102;VENDA DE MERCADORIA;x;y;Saida\r\n"
                       "1102;COMPRA PARA COMERCIALIZAÇÃO;x;y;Entrada\r\n"
                       "1202;DEVOLUCAO;x;y;entrada\r\n"));

    EXPECT_EQ(TableImports(m_modulo->Conexao).importCfop(file), 3);

    struct Row
    {
        const char *cfop;
        int tipo;
    };
    // Only the exact word Entrada gives 1. The last line spells it in small letters and gets 2,
    // the same as Saida.
    for (const Row &r : {Row{"5102", 2}, Row{"1102", 1}, Row{"1202", 2}}) {
        SCOPED_TRACE(r.cfop);
        EXPECT_EQ(count(QStringLiteral("select TIPO from c000030 where CFOP = ?"),
                        {QString::fromLatin1(r.cfop)}),
                  r.tipo);
    }
    // The file was written as Windows-1252, so the accented letters come back right only if the
    // import decodes it that way.
    EXPECT_EQ(value(QStringLiteral("select NATUREZA from c000030 where CFOP = '1102'")).toString(),
              QStringLiteral("COMPRA PARA COMERCIALIZAÇÃO"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000030 where CAIXA = 0"
                                   " and FATURAMENTO = 0")),
              3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000030 where CFOP = '9999'")), 0);
}

TEST_F(SettingsToolsTest, NcmFileWithOnlyItsHeaderEmptiesTheTablesAndLogsTheChange)
{
    exec(QStringLiteral("insert into ncm (NCM, DESCRICAO) values ('01012100', 'CAVALOS')"));
    exec(QStringLiteral("insert into ibpt_aliquotas (NCM, EX, DESCRICAO) values ('01012100', '0',"
                        " 'CAVALOS')"));
    // A product change before: the reload's code comes after its code, from the same generator.
    exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD)"
                        " values ('000041', 'ARROZ', 0)"));
    // The product insert alone has already put one row into c000058, and its code is the starting
    // point for the comparison below.
    const QString before = value(QStringLiteral("select CODIGO from c000058")).toString();
    const QString file = writeFile(QStringLiteral("ncm.csv"),
                                   QStringLiteral("codigo;ex;tipo;descricao;nac;imp;est;mun\r\n"));

    TableImports(m_modulo->Conexao).importNcm(file);

    EXPECT_EQ(count(QStringLiteral("select count(*) from ncm")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ibpt_aliquotas")), 0);
    // The next code is the earlier one plus 1, filled with zeros to the same width: after 000041
    // would come 000042.
    EXPECT_EQ(
        value(QStringLiteral("select CODIGO from c000058 where TIPOREGISTRO = 18")).toString(),
        QString::number(before.toLongLong() + 1).rightJustified(before.size(), QLatin1Char('0')));
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000058 where"
                                   " TIPOREGISTRO = 18 and MOVIMENTO = 1 and SITUACAO = 0"
                                   " and C01 = 0 and C30 = 0 and DATA is not null")),
              1);
}

TEST_F(SettingsToolsTest, NcmFileLoadsCodesOnceAndRatesPerLine)
{
    // Longer than the 50 characters that the rates table keeps of a description.
    const QString longName = QString(70, QLatin1Char('a'));
    const QString file = writeFile(
        QStringLiteral("ncm.csv"),
        QStringLiteral("codigo;ex;tipo;descricao;nac;imp;est;mun\r\n"
                       "01012100;;0;\"Cavalos\" reprodutores;13,45;15.45;18;0\r\n"
                       "01012100;01;0;Cavalos outros;7;9;17;0\r\n"
                       "02011000;;0;%1;4,2;6;12;1\r\n")
            .arg(longName));

    // The result counts the lines after the header, not the distinct codes.
    EXPECT_EQ(TableImports(m_modulo->Conexao).importNcm(file), 3);

    // The first two lines share a code, so three lines give two rows. The description comes from
    // the first of them, in capitals and without its quotes.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ncm")), 2);
    EXPECT_EQ(value(QStringLiteral("select DESCRICAO from ncm where NCM = '01012100'")).toString(),
              QStringLiteral("CAVALOS REPRODUTORES"));
    // The second line has 01 in that field and the others leave it empty, yet all three rows are
    // stored with 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ibpt_aliquotas where EX = '0'")), 3);
    // Comma and point both serve as the decimal sign: 13,45 is read as 13.45 here, and 15.45 below
    // stays as it is.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ALIQNAC from ibpt_aliquotas"
                                          " where DESCRICAO = 'CAVALOS REPRODUTORES'"))
                         .toDouble(),
                     13.45);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ALIQIMP from ibpt_aliquotas"
                                          " where DESCRICAO = 'CAVALOS REPRODUTORES'"))
                         .toDouble(),
                     15.45);
    EXPECT_EQ(value(QStringLiteral("select DESCRICAO from ibpt_aliquotas where NCM = '02011000'"))
                  .toString(),
              longName.toUpper().left(50));
}

TEST_F(SettingsToolsTest, FailedImportsLeaveTheTablesAsTheyWere)
{
    exec(QStringLiteral("insert into ncm (NCM, DESCRICAO) values ('01012100', 'CAVALOS')"));
    struct Case
    {
        const char *name;
        QString text;
    };
    // The first line stops after five of the eight fields; the second has all eight but a rate
    // that is no number.
    const Case cases[] = {
        {"missing field", QStringLiteral("h\r\n02011000;;0;BOI;4\r\n")},
        {"bad rate", QStringLiteral("h\r\n02011000;;0;BOI;abc;1;1;1\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QStringLiteral("ncm.csv"), c.text);
        EXPECT_THROW(TableImports(m_modulo->Conexao).importNcm(file), ImportError);
        // A good import empties the table, so finding the old row again means that the failed one
        // undid its deletion. No row in c000058 may tell of a reload that did not happen.
        EXPECT_EQ(count(QStringLiteral("select count(*) from ncm where NCM = '01012100'")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from c000058")), 0);
    }
    // An empty file name is reported with the same exception as a bad file.
    EXPECT_THROW(TableImports(m_modulo->Conexao).importNcm(QString()), ImportError);
}

TEST_F(SettingsToolsTest, CestFileSetsTheCodeOfEachNcm)
{
    exec(QStringLiteral("insert into ncm (NCM, DESCRICAO) values ('22021000', 'AGUA')"));
    // The code is taken from the fourth field and the NCM from the fifth, and the heading line is
    // passed over.
    const QString file = writeFile(QStringLiteral("cest.csv"),
                                   QStringLiteral("a;b;c;cest;ncm\r\n1;2;3;0300700;22021000\r\n"));
    TableImports(m_modulo->Conexao).importCest(file);
    // Compared as text, since the leading zero is part of the code.
    EXPECT_EQ(value(QStringLiteral("select CEST from ncm where NCM = '22021000'")).toString(),
              QStringLiteral("0300700"));
}

TEST_F(SettingsToolsTest, ProductFileImportedElsewhereKeepsTheTargetsStock)
{
    // The name holds a semicolon, which is also the separator of the file. It is exported as a
    // comma, so the target ends up with ARROZ 5KG, TIPO 1.
    product(QStringLiteral("000001"), QStringLiteral("ARROZ 5KG; TIPO 1"), 50);
    product(QStringLiteral("000002"), QStringLiteral("FEIJAO"), 8);
    ProductFile source(m_modulo->Conexao);
    const QStringList lines = source.exportLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("000001;")));
    EXPECT_TRUE(lines[0].endsWith(QLatin1Char(';')));
    // The default cost of 2.5, written with a decimal comma; the date likewise goes out with the
    // day first.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(";2,5;")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("01/03/2024 10:00:00")));
    const QString file = ProductFile::fileNameFor(path(QStringLiteral("cadastro")));
    // The added line has too few fields and is there to be refused, while the two good lines still
    // go in.
    source.writeFile(file, lines + QStringList{QStringLiteral("000003;curta;")});
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("cadastro.brovast"))));

    // The other installation already holds 000001 with a stock of its own.
    kd::testing::TestDatabase target = kd::testing::catalogueDatabase();
    kd::db::Connection &other = target.connection();
    kd::db::exec(other, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE,"
                                       " INVERTE_PRECO_QTD) values ('000001', 'ARROZ', 7, 0)"));
    // Code 10 counts as an entry, so this movement gives the target a balance of 7 to match the
    // stock in its product row.
    kd::db::exec(other, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE,"
                                       " DATA) values ('1', '000001', 10, 7, current_timestamp)"));
    // Stands in for the module's code generator: the codes handed out are 101, 102 and so on,
    // clear of the movement code 1 already used.
    int code = 100;
    const auto result = ProductFile(other).importFile(
        file, [&code](const QString &) { return QString::number(++code); });

    // The three lines are shared out one each: 000001 was already there, 000002 is new and 000003
    // is too short.
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.inserted, 1);
    EXPECT_EQ(result.failed, 1);
    auto otherValue = [&other](const QString &sql) { return kd::db::scalar(other, sql); };
    EXPECT_EQ(otherValue(QStringLiteral("select PRODUTO from c000025 where CODIGO = '000001'"))
                  .toString(),
              QStringLiteral("ARROZ 5KG, TIPO 1"));
    // The name was taken from the file but the stock was not: it stays at 7 and does not become
    // the 50 of the source.
    EXPECT_DOUBLE_EQ(
        otherValue(QStringLiteral("select ESTOQUE from c000025 where CODIGO = '000001'"))
            .toDouble(),
        7.0);
    EXPECT_DOUBLE_EQ(otherValue(QStringLiteral("select ESTOQUE_ATUAL from c000100"
                                               " where CODPRODUTO = '000001'"))
                         .toDouble(),
                     7.0);
    // Still only the movement inserted above, so updating a known product wrote none.
    EXPECT_EQ(
        otherValue(QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000001'"))
            .toInt(),
        1);
    // A product new to the installation comes with the file's stock, balance included.
    EXPECT_DOUBLE_EQ(
        otherValue(QStringLiteral("select ESTOQUE from c000025 where CODIGO = '000002'"))
            .toDouble(),
        8.0);
    EXPECT_DOUBLE_EQ(otherValue(QStringLiteral("select ESTOQUE_ATUAL from c000100"
                                               " where CODPRODUTO = '000002'"))
                         .toDouble(),
                     8.0);
    // The refused line leaves no partial product behind.
    EXPECT_EQ(
        otherValue(QStringLiteral("select count(*) from c000025 where CODIGO = '000003'")).toInt(),
        0);
}

TEST_F(SettingsToolsTest, ZeroingTheStockWritesMovementsAndTheBalanceFollows)
{
    product(QStringLiteral("000001"), QStringLiteral("ARROZ"), 0, 2.0);
    product(QStringLiteral("000002"), QStringLiteral("FEIJAO"), 0, 3.0);
    product(QStringLiteral("000003"), QStringLiteral("SAL"), 0, 1.0);
    // The balances start at 5 - 2 = 3 for the first product, -4 for the second and 0 for the
    // third, which covers stock above, below and at zero.
    movement(QStringLiteral("1"), QStringLiteral("000001"), 10, 5);
    movement(QStringLiteral("2"), QStringLiteral("000001"), 2, 2); // a sale
    movement(QStringLiteral("3"), QStringLiteral("000002"), 2, 4); // sold below zero
    movement(QStringLiteral("4"), QStringLiteral("000003"), 10, 0);
    ASSERT_DOUBLE_EQ(balance(QStringLiteral("000001")), 3.0);

    const int written = SettingsRepairs(m_modulo->Conexao, [this](const QString &c) {
                            return m_modulo->codifica(c);
                        }).zerarEstoque(QDate(2024, 5, 2));

    // The product already at zero gets no movement, so three products give two.
    EXPECT_EQ(written, 2);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001")), 0.0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000002")), 0.0);
    // The correction is an entry with a negative quantity: -3 brings the balance of 3 to zero, and
    // the total is -3 times the cost of 2, that is -6.
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000001'"
                                   " and MOVIMENTO = 10 and QTDE = -3 and TOTAL = -6"
                                   " and CODVENDEDOR = 'S/VEND' and CST = '000'"
                                   " and CUPOM_ITEM = '001' and NUMERONOTA = '000000'")),
              1);
    // A balance of -4 needs plus 4, and at a cost of 3 the total is 12.
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000002'"
                                   " and QTDE = 4 and TOTAL = 12")),
              1);
}

TEST_F(SettingsToolsTest, OpenReceivablesOfASaleAreNumberedInOrder)
{
    for (const char *sale : {"000010", "000011"}) {
        exec(QStringLiteral("insert into c000048 (CODIGO, HORA) values (?, current_timestamp)"),
             {QString::fromLatin1(sale)});
    }
    // Each row gives code, sale and situation. Sale 000010 has three rows in situation 1, entered
    // out of order, and one in situation 2; sale 000011 has a single row.
    const char *rows[][3] = {{"000010-C", "000010", "1"},
                             {"000010-A", "000010", "1"},
                             {"000010-B", "000010", "1"},
                             {"000010-P", "000010", "2"},
                             {"000011-A", "000011", "1"}};
    for (const auto &r : rows) {
        exec(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, SITUACAO) values (?, ?, ?)"),
             {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    }

    // The result is 1 although three rows get new codes, so it counts the sale and not its
    // receivables. This repair works without a code generator, hence the empty function.
    EXPECT_EQ(SettingsRepairs(m_modulo->Conexao, {}).corrigirContasReceber(), 1);

    // The row in situation 2 and the sale with only one open row keep their codes. The check asks
    // only that each code exists once, not which old row received which number.
    for (const char *code : {"000010/01", "000010/02", "000010/03", "000010-P", "000011-A"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(count(QStringLiteral("select count(*) from c000049 where CODIGO = ?"),
                        {QString::fromLatin1(code)}),
                  1);
    }
}

TEST_F(SettingsToolsTest, CostHistoryGetsOneRowPerProduct)
{
    // The percentage is the gain over the cost: (4 - 2) / 2 gives 100.
    product(QStringLiteral("000001"), QStringLiteral("ARROZ"), 0, 2.0); // sells at 4
    // A cost of zero cannot be divided by, and the expected percentage is then 0; the product
    // still gets its row.
    product(QStringLiteral("000002"), QStringLiteral("BRINDE"), 0, 0.0);
    EXPECT_EQ(SettingsRepairs(m_modulo->Conexao,
                              [this](const QString &c) { return m_modulo->codifica(c); })
                  .popularCustoMedio(),
              2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PORCENTAGEM from c000142"
                                          " where COD_PRODUTO = '000001'"))
                         .toDouble(),
                     100.0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PORCENTAGEM from c000142"
                                          " where COD_PRODUTO = '000002'"))
                         .toDouble(),
                     0.0);
    // The codes are compared as text, where 0 sorts before the other digits, so if the smallest
    // does not begin with 0, no other numeric code does.
    EXPECT_FALSE(value(QStringLiteral("select min(CODIGO) from c000142"))
                     .toString()
                     .startsWith(QLatin1Char('0')));
}

TEST_F(SettingsToolsTest, ProductCodesAreZeroFilledUnlessTheFilledCodeIsTaken)
{
    // The code 12 can become 000012, but 7 would become 000007, which the third product already
    // has.
    product(QStringLiteral("12"), QStringLiteral("A"), 0);
    product(QStringLiteral("7"), QStringLiteral("B"), 0);
    product(QStringLiteral("000007"), QStringLiteral("C"), 0);
    int skipped = 0;
    // The repair passes over a product whose filled code is taken, leaving it as it was and
    // counting it in skipped, so two products are never merged under one code.
    SettingsRepairs(m_modulo->Conexao, {}).corrigirCodProduto(&skipped);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000025 where CODIGO = '000012'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000025 where CODIGO = '7'")), 1);
    EXPECT_EQ(skipped, 1);
}

} // namespace
