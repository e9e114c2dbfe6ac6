/*
 * Checks the item lines of record 54 and the GNRE payments of record 55, both read from work
 * tables. The helper functions build complete, valid rows, and each test changes only the columns
 * it is about. The rows are inserted by the seed, which stands in for the record 50 builder, so
 * "50" has to be in every list given to run(). Own entry invoices come from the SINTEGRA_SAIDA
 * tables and received ones from SINTEGRA_ENTRADA, and record 54 handles them in that order.
 */
#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

Row workInvoice(const char *table, const char *codigo, const char *tipo, const char *numero)
{
    // The CFOP follows the first letter of tipo: "S" gives 5102, anything else 1202. The table
    // name decides whether the invoice counts as own or received.
    return Row(QString::fromLatin1(table))
        .set("CODIGO", codigo)
        .set("TERMINAL", "001")
        .set("TIPO", tipo)
        .set("NOTAFISCAL", numero)
        .set("DATA", QDateTime(QDate(2024, 12, 12), QTime(0, 0)))
        .set("MODELO_NF", "55")
        .set("SERIE", "1")
        .set("CFOP", tipo[0] == 'S' ? "5102" : "1202")
        .set("CODIGO_CLIENTE", 1)
        .set("CNPJ_CLIENTE", "11144477735")
        .set("NOTA_CANCELADA", "N");
}

Row workItem(const char *table, const char *codnota, const char *tipo, const char *numero,
             const char *item, const char *produto)
{
    // CODNOTA has to equal the CODIGO of the invoice, since the number alone does not identify it.
    // Discount, freight and IPI are left unset, so they count as zero unless a test adds them.
    return Row(QString::fromLatin1(table))
        .set("TERMINAL", "001")
        .set("TIPO", tipo)
        .set("CODNOTA", codnota)
        .set("NOTAFISCAL", numero)
        .set("NUM_ITEM", item)
        .set("CD_PRODUTO", produto)
        .set("CFOP", tipo[0] == 'S' ? "5102" : "1202")
        .set("S_TRIB", "000")
        .set("QUANTIDADE", 2.0)
        .set("TOTAL", 100.0)
        .set("SUBTOTAL", 100.0)
        .set("BASE_ICMS", 100.0)
        .set("ALIQUOTA_ICMS", 17.0);
}

Row gnre(const char *id, const QDateTime &when, const char *cnpj)
{
    // The same id fills the numeric ID and the text code, so it must consist of digits; toInt()
    // would turn other text into 0.
    return Row(QStringLiteral("SINTEGRA_GNRE"))
        .set("ID", QString::fromLatin1(id).toInt())
        .set("COD_SINTEGRA_GNRE", id)
        .set("CNPJ_SUBST", cnpj)
        .set("INSC_SUBST", "ISENTO")
        .set("DATAHORA_GNRE", when)
        .set("UF_SUBST", "SP")
        .set("UF_FAVORECIDA", "RJ")
        .set("BANCO_GNRE", "001")
        .set("AGENCIA_GNRE", "1234")
        .set("NRO_GNRE", "778899")
        .set("VALOR_GNRE", 150.5)
        .set("DATA_VENCIMENTO", "10/01/2025")
        .set("MES_ANO_REFERENCIA", "122024")
        .set("NRO_CONVENIO", "1");
}

class ItemRecordsTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        // A test that assigns beforeRun again loses this registration and has to repeat it.
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
    }
    RowSeed seed;
};

// Both own invoices have the number 000777 and differ only in their code. Items matched by number
// alone would appear under each of them, giving four own lines instead of two.
TEST_F(ItemRecordsTest, OwnEntryInvoicesNumberedAlikeKeepTheirOwnItemsAndAccessoryAmount)
{
    seed.rows = [](kd::db::Connection &c) {
        workInvoice("SINTEGRA_SAIDA", "000200", "E", "000777").insert(c);
        workInvoice("SINTEGRA_SAIDA", "000201", "E", "000777").insert(c);
        // Discount 1.00 + freight 2.50 + IPI 0.75: the accessory amount 4,25, IPI 0,75.
        workItem("SINTEGRA_SAIDA_ITEM", "000200", "E", "000777", "001", "000001")
            .set("VALOR_DESCONTO", 1.0)
            .set("FRETE", 2.5)
            .set("VALOR_IPI", 0.75)
            .insert(c);
        workItem("SINTEGRA_SAIDA_ITEM", "000201", "E", "000777", "001", "000002").insert(c);
        // A received invoice with its freight row after its item.
        workInvoice("SINTEGRA_ENTRADA", "000300", "E", "000555").insert(c);
        // Item 991 is inserted before 001, but the output must have it last, so the order cannot
        // come from the insertion.
        workItem("SINTEGRA_ENTRADA_ITEM", "000300", "E", "000555", "991", "").insert(c);
        workItem("SINTEGRA_ENTRADA_ITEM", "000300", "E", "000555", "001", "000003").insert(c);
    };
    ASSERT_TRUE(run({"50", "54", "75", "90"})) << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));
    const auto r54 = lines("54");
    ASSERT_EQ(r54.size(), 4);
    // number, item, product, accessory, IPI
    QStringList seen;
    // The lines are not sorted here, because their order is part of what is checked: own entries
    // first, then the received invoice by item number.
    for (const QByteArray &l : r54)
        seen << QString::fromLatin1(at(l, 22, 6) + ' ' + at(l, 35, 3) + ' ' + at(l, 38, 14) + ' '
                                    + at(l, 75, 12) + ' ' + at(l, 111, 12));
    // Product codes fill fourteen columns, padded on the right; the freight row has a blank one.
    const auto product = [](const char *code) {
        return QString::fromLatin1(code).leftJustified(14);
    };
    EXPECT_EQ(seen, QStringList({"000777 001 " + product("000001") + " 000000000425 000000000075",
                                 "000777 001 " + product("000002") + " 000000000000 000000000000",
                                 "000555 001 " + product("000003") + " 000000000000 000000000000",
                                 "000555 991 " + product("") + " 000000000000 000000000000"}));
    expectCountsMatchTrailer();
}

// The negative quantity causes the refusal. The block must also name the supplier, which neither
// of the two seeded rows contains.
TEST_F(ItemRecordsTest, ARefusedReceivedItemLeavesItsBlockWithTheSupplier)
{
    seed.rows = [](kd::db::Connection &c) {
        workInvoice("SINTEGRA_ENTRADA", "000300", "E", "000555").insert(c);
        workItem("SINTEGRA_ENTRADA_ITEM", "000300", "E", "000555", "001", "000003")
            .set("QUANTIDADE", -2.0)
            .set("VALOR_DESCONTO", 1.5)
            .insert(c);
    };
    run({"50", "54", "90"});
    EXPECT_TRUE(lines("54").isEmpty());
    // Quantity and amounts appear with a dot and without trailing zeros, and the unset
    // substitution base and IPI are blank, but the rate is already in record form: 17 as 1700.
    const QString block
        = "\r" + QStringLiteral("-REGISTRO 54 - Entrada").leftJustified(78, '-')
          + "\r    Fornecedor.......: FORNECEDOR LTDA\r    CNPJ.............: 11144477735"
            "\r    Modelo...........: 55\r    Serie............: 1\r    Nota Fiscal......: 000555"
            "\r    CFOP.............: 1202\r    CST..............: 000\r    Nº Item..........: 001"
            "\r    Codigo Produto...: 000003\r    Quantidade.......: -2\r    Valor Produto....: "
            "100"
            "\r    Valor Desconto...: 1.5\r    Base ICMS........: 100\r    Base ICMS Subst..: "
            "\r    Valor IPI........: \r    Aliquota ICMS....: 1700\r"
          + QString(78, '-');
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
        return l.endsWith(block);
    })) << log.join('\n').toStdString();
}

// The abort is requested before the real builder starts. It still writes the first own item, then
// must skip the second item as well as the whole pass over the received invoices.
TEST_F(ItemRecordsTest, AnAbortDuringThePassOfOwnEntriesMakesNoPassOfReceivedInvoices)
{
    seed.rows = [](kd::db::Connection &c) {
        workInvoice("SINTEGRA_SAIDA", "000200", "E", "000777").insert(c);
        workItem("SINTEGRA_SAIDA_ITEM", "000200", "E", "000777", "001", "000001").insert(c);
        workItem("SINTEGRA_SAIDA_ITEM", "000200", "E", "000777", "002", "000002").insert(c);
        workInvoice("SINTEGRA_ENTRADA", "000300", "E", "000555").insert(c);
        workItem("SINTEGRA_ENTRADA_ITEM", "000300", "E", "000555", "001", "000003").insert(c);
    };
    struct AbortFirst : SintegraRecordBuilder
    {
        records::Registro54Builder inner;
        bool build(SintegraRun &r, QString &e, int &ok, int &erro) override
        {
            r.requestAbort();
            return inner.build(r, e, ok, erro);
        }
    } wrapped;
    beforeRun = [&](SintegraRun &r) {
        // This assignment replaces the one made in SetUp, so the seed has to be registered again
        // next to the wrapped builder.
        r.setBuilder(QStringLiteral("50"), &seed);
        r.setBuilder(QStringLiteral("54"), &wrapped);
    };
    EXPECT_FALSE(run({"50", "54", "90"}));
    // The run was aborted, so the lines written so far are read from the part file, not from the
    // finished output.
    const QByteArray part = readFile(SintegraRun::partPath(output));
    EXPECT_TRUE(part.contains("000001"));
    // The blanks tie the search to the padded product column; the bare digits might also turn up
    // inside a numeric field.
    EXPECT_FALSE(part.contains("000002      "));
    EXPECT_FALSE(part.contains("000555"));
}

// Payment 1 is early on the first day, 2 is at 15:00 on the last day, 3 is at midnight of the day
// after, and 4 has wrong check digits. That leaves two lines. An upper limit at midnight of the
// last day would lose payment 2, and one that included the next midnight would let in payment 3.
TEST_F(ItemRecordsTest, GnrePaymentsRunToTheEndOfTheLastDayAndARefusedOneLeavesItsBlock)
{
    flags("N", "S");
    seed.rows = [](kd::db::Connection &c) {
        gnre("1", QDateTime(kFirst, QTime(8, 0)), "11222333000181").insert(c);
        gnre("2", QDateTime(kLast, QTime(15, 0)), "11222333000181").insert(c);
        gnre("3", QDateTime(kLast.addDays(1), QTime(0, 0)), "11222333000181").insert(c);
        gnre("4", QDateTime(QDate(2024, 12, 20), QTime(9, 0)), "11222333000100").insert(c);
    };
    // Record 55 is not named in the list, yet its lines are expected, with the second flag set to
    // S.
    run({"50", "90"});
    EXPECT_TRUE(isSintegraFile(file()));
    EXPECT_EQ(lines("55").size(), 2);
    const QString block = QStringLiteral(
        "\r    Cod_Sintegra_GNRE: 4\r    CNPJ: 11222333000100\r    IE: ISENTO\r    Data_GNRE: "
        "20/12/2024\r    UF Substituto: SP\r    UF Favorecida: RJ\r    Banco: 001\r    "
        "Agencia: 1234\r    Nro GNRE: 778899\r    Valor GNRE: 150.5\r    Vencimento: "
        "10/01/2025\r    Mes/Ano: 122024\r    Nº Convenio: 1");
    // The refused payment leaves the file valid; its only trace is this block in the log.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
        return l.endsWith(block);
    })) << log.join('\n').toStdString();
}

} // namespace
