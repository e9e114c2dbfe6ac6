/*
 * Checks the exact text logged when a record line is refused, for records 51, 53, 54's neighbours
 * 61, 61R, 70 and 74, and the monthly 60R. Each test gives the seed a function that inserts faulty
 * rows, and the seed takes the place of the record 50 builder, so the rows enter the database
 * during the run, ahead of the builders that read them. After run(), expectBlock() searches the
 * log for each block. The texts are compared character by character, including blanks, dots and
 * decimal separators.
 */
#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;

namespace {

class ErrorBlocksTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        // SetUp of the base class has to come first. The seed takes over the slot of record 50, so
        // these tests produce no block of that record from its real builder.
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
    }
    // The log line of a rejected step ends with exactly this block.
    void expectBlock(const QString &block)
    {
        // One matching line anywhere in the log is enough, so the order of several refusals is not
        // checked. On failure both the wanted block and the whole log are printed.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const QString &l) { return l.endsWith(block); }))
            << block.toStdString() << "\n--- log ---\n"
            << log.join('\n').toStdString();
    }
    // The run holds a pointer to this member, which therefore has to outlive it; the fixture
    // object guarantees that.
    RowSeed seed;
};

// One faulty book row is read by two builders and has to leave two different blocks. The final
// digits 00 of the CNPJ make it invalid; the same number ending in 81 is accepted elsewhere.
TEST_F(ErrorBlocksTest, FiscalBookEntriesRefusedInFiftyOneAndFiftyThree)
{
    flags("S", "S");
    seed.rows = [](kd::db::Connection &c) {
        Row(QStringLiteral("C000086"))
            .set("CODIGO", "900001")
            .set("TIPO", "E")
            .set("CODIGO_EMPRESA", 1)
            .set("NOTAFISCAL", " 4321")
            .set("DATA", QDateTime(QDate(2024, 12, 20), QTime(0, 0)))
            .set("MODELO_NF", "55")
            .set("SERIE", "1")
            .set("CFOP", "1403")
            .set("CNPJ_CLIENTE", "11222333000100") // wrong check digits
            .set("IE_CLIENTE", "ISENTO")
            .set("UF_IE_CLIENTE", "SP")
            .set("NOTA_CANCELADA", "N")
            .set("VALOR_CONTABIL", 250.0)
            .set("VALOR_IPI_CREDITADO", 12.5)
            .set("BASE_SUBSTITUICAO", 300.0)
            .set("VALOR_SUBSTITUICAO", 18.0)
            .set("VALOR_DESPESAS", 1.25)
            .insert(c);
    };
    run();
    // The 51 block shows the number trimmed, although the row holds " 4321". Amounts appear with a
    // dot and no trailing zeros, 250 and 12.5, and columns the row leaves unset stay blank.
    expectBlock(QStringLiteral(
        "\r CLIENTE EMITENTE DE IPI\r    Cod_NF_Entrada: 4321\r    CNPJ..........: "
        "11222333000100\r    IE............: ISENTO\r    Emissao.......: 20/12/2024\r    "
        "UF............: SP\r    Serie.........: 1\r    Nro...........: 4321\r    "
        "CFOP..........: 1403\r    Valor Total...: 250\r    Valor IPI.....: 12.5\r    "
        "Isenta IPI....: \r    Outras IPI....: \r    Brancos.......: \r    Situacao......: N"));
    // The 53 block keeps the leading blank in Cod_NF_Entrada, hence two spaces after the colon,
    // but trims the same number in Nro.
    expectBlock(QStringLiteral(
        "\r    Cod_NF_Entrada:  4321\r  CNPJ........: 11222333000100\r  IE..........: ISENTO\r"
        "  Emissao.....: 20/12/2024\r  UF..........: SP\r  Modelo......: 55\r  Serie.......: 1\r"
        "  Nro.........: 4321\r  CFOP........: 1403\r  Emitente....: T\r  Base ICMS...: 300\r"
        "  ICMS Retido.: 18\r  Despesas....: 1.25\r  Situacao....: N\r  Brancos.....: "));
}

// A total of -10 makes both lines unacceptable: the document goes to record 61, its item to 61R.
TEST_F(ErrorBlocksTest, CounterDocumentsRefusedInSixtyOneAndSixtyOneR)
{
    seed.rows = [](kd::db::Connection &c) {
        Row(QStringLiteral("SINTEGRA_SAIDA"))
            .set("CODIGO", "D1")
            .set("TERMINAL", "001")
            .set("TIPO", "S")
            .set("DATA", QDateTime(QDate(2024, 12, 3), QTime(0, 0)))
            .set("MODELO_NF", "02")
            .set("SERIE", "D")
            .set("NOTAFISCAL", "000701")
            .set("VALOR_CONTABIL", -10.0)
            .set("ALIQUOTA_ICMS", 17.0)
            .insert(c);
        // DATA_EMISSAO is already month and year, and the block repeats it as it stands.
        Row(QStringLiteral("SINTEGRA_SAIDA_ITEM"))
            .set("TERMINAL", "001")
            .set("TIPO", "S")
            .set("DATAHORA", QDateTime(QDate(2024, 12, 3), QTime(0, 0)))
            .set("DATA_EMISSAO", "122024")
            .set("MODELO_NF", "02")
            .set("CD_PRODUTO", "000002")
            .set("QUANTIDADE", 1.0)
            .set("TOTAL", -10.0)
            .set("ALIQUOTA_ICMS", 17.0)
            .set("S_TRIB", "000")
            .insert(c);
    };
    run();
    // A single document makes the first and last number of the range equal. Amounts here have a
    // decimal comma and two places, and unset ones are written as 0,00 instead of blank.
    expectBlock(QStringLiteral("\r")
                + QStringLiteral("-REGISTRO 61 - Saida").leftJustified(78, '-')
                + "\r    Emissao....: 03/12/2024\r    Modelo.....: 02\r    Serie......: D\r    "
                  "Sub-Serie..: \r    NF Inicial.: 000701\r    NF Final...: 000701\r    "
                  "Valor_Total: -10,00\r    Base ICMS..: 0,00\r    Valor ICMS.: 0,00\r    "
                  "Isenta.....: 0,00\r    Outras.....: 0,00\r    Aliquota...: 1700\r"
                + QString(78, '-'));
    // The item row sets no tax base, so the block shows the total, -10,00, as the base too.
    // Quantity has three decimals.
    expectBlock(QStringLiteral(
        "\r    Cod_Sintegra_R61R: ?\r    Emissao: 122024\r Cód Produto: 000002\r  Quantidade: "
        "1,000\r    Valor do Produto: -10,00\r    Base de Cálc ICMS: -10,00\r    Alíquota "
        "ICMS: 17,00\r    Brancos: "));
}

// Three negative amounts in three source tables, each refused by a different record within one
// run.
TEST_F(ErrorBlocksTest, FreightInventoryAndMonthlyCouponLinesRefused)
{
    flags("N", "N", "S");
    seed.rows = [](kd::db::Connection &c) {
        purchase("900001").set("MODELO", "08").set("TOTAL_NOTA", -5.0).insert(c);
        // The stock of -2 at a cost of 3 gives the total of -6 found in the block.
        Row(QStringLiteral("INVENTARIO"))
            .set("CODPRODUTO", "000001")
            .set("DATA", QDateTime(kLast, QTime(0, 0)))
            .set("ESTOQUE", -2.0)
            .set("CUSTO", 3.0)
            .set("TOTAL", -6.0)
            .set("PRODUTO", "PRODUTO 000001")
            .insert(c);
        Row(QStringLiteral("C000032"))
            .set("CODIGO", "K1")
            .set("DATA", QDateTime(QDate(2024, 12, 9), QTime(9, 0)))
            .set("ECF_SERIE", "SERIE-A")
            .set("ECF_CAIXA", "001")
            .set("CUPOM_NUMERO", "000001")
            .set("CUPOM_ITEM", "001")
            .set("CUPOM_MODELO", "2D")
            .set("CODPRODUTO", "000003")
            .set("QTDE", 1.0)
            .set("TOTAL", -4.0)
            .set("ALIQUOTA", 7.0)
            .set("CST", "000")
            .insert(c);
    };
    // "50" has to stay in the list, since the seed runs in its place and would otherwise insert
    // nothing.
    run({"50", "60R", "70", "74", "90"});
    // Unlike in 51 and 53, the CNPJ is printed with its punctuation.
    expectBlock(QStringLiteral(
        "\r    Cod_Nf_Entrada: 900001\r    CNPJ: 11.222.333/0001-81\r    IE: ISENTO\r    "
        "Emissao: 06/12/2024\r    UF: SP\r    Modelo: 08\r    Serie: 1\r    Sub-Serie: \r    "
        "Nº: 900001\r    CFOP: 1102\r    Total: -5\r    Base ICMS: \r    Valor ICMS: \r    "
        "Isenta: \r    Outras: \r    CIF/FOB: 1\r    Situacao: N"));
    // The inventory row has no state, yet the block shows SP.
    expectBlock(QStringLiteral("\r    Data.....: 31/12/2024\r    Código...: 000001\r    "
                               "Estoque..: -2\r    Valor....: -6\r    Cód Posse: \r    "
                               "CNPJ.....: \r    IE.......: \r    UF.......: SP"));
    expectBlock(QStringLiteral(
        "\r Cod_Sintegra_R60R:  Emissao..........: 122024\r Cód Produto......: 000003\r "
        "Quantidade.......: 1,000\r Valor do Produto.: -4,00\r Base de Cálc ICMS: -4,00\r "
        "Alíquota ICMS....: 7,00\r Brancos..........: "));
}

} // namespace
