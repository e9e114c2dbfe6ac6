/*
 * Runs a generation over seeded freight rows and checks the 70 and 71 lines it writes. The seed is
 * installed as the builder of record 50, so its rows go in while the run is under way, and "50"
 * has to stand before "70" in the list given to run(). The first test compares fixed columns of
 * the written lines. The second checks that a refused slot gives no 71 line and is described in
 * the log.
 */
#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

// One C000068 row with two invoice slots, 000100 and 000101. The slots differ in their amounts,
// value1 and value2, and a zero amount makes a slot count as unfilled.
Row freight(const char *codigo, const char *modelo, const char *tipo, double value1, double value2)
{
    return Row(QStringLiteral("C000068"))
        .set("CODIGO", codigo)
        .set("NUMERO", codigo)
        .set("CODFILIAL", "000001")
        .set("DATA", QDateTime(QDate(2024, 12, 15), QTime(0, 0)))
        .set("MODELO", modelo)
        .set("SERIE", "U")
        .set("CFOP", "5353")
        .set("TIPO", tipo)
        .set("CODDESTINATARIO", "000001")
        .set("FRETE_TOTAL", 80.0)
        .set("FRETE_BASE", 80.0)
        .set("FRETE_ICMS", 9.6)
        .set("DATA_NF", QDateTime(QDate(2024, 12, 14), QTime(0, 0)))
        .set("MODELO_NF", "55")
        .set("SERIE_NF", "1")
        .set("CARGA_NF", "000100")
        .set("VALOR_CONHECIMENTO", value1)
        .set("DATA_NF2", QDateTime(QDate(2024, 12, 14), QTime(0, 0)))
        .set("MODELO_NF2", "55")
        .set("SERIE_NF2", "1")
        .set("CARGA_NF2", "000101")
        .set("VALOR_CONHECIMENTO2", value2);
}

class TransportRecordsTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        // The seed is handed over by address, so a test can still fill seed.rows after SetUp, as
        // long as it does so before run().
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
    }
    RowSeed seed;
};

TEST_F(TransportRecordsTest, FreightDocumentsGiveTheirPayerAndOneLinePerFilledSlot)
{
    seed.rows = [](kd::db::Connection &c) {
        // Gives the recipient a state registration. With an empty one the 71 lines are refused, as
        // the next test shows.
        kd::db::exec(c, "UPDATE C000007 SET RG = 'ISENTO'");
        purchase("900001").set("MODELO", "08").set("TOTAL_NOTA", 55.0).insert(c);
        purchase("900002").set("MODELO", "55").set("TOTAL_NOTA", 99.0).insert(c);
        freight("000001", "07", "PAGO", 100, 0).insert(c);
        freight("000002", "08", "", 100, 200).insert(c);
        freight("000003", "08", "A PAGAR", 0, 300).insert(c);
        freight("000004", "08", "PAGO", 0, 0).insert(c);
    };
    ASSERT_TRUE(run({"50", "70", "90"})) << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));
    QStringList r70;
    for (const QByteArray &l : lines("70"))
        r70 << QString::fromLatin1(at(l, 3, 14) + ' ' + at(l, 41, 2) + ' ' + at(l, 46, 6) + ' '
                                   + at(l, 56, 13) + ' ' + at(l, 125, 2));
    // Number, amount in cents (80.00 is 0000000008000) and, first in the last pair, the payer:
    // PAGO gives 1, while A PAGAR and an empty TIPO give 2. The model 55 purchase 900002 has no
    // line.
    EXPECT_EQ(r70, QStringList({"11222333000181 08 900001 0000000005500 1N",
                                "11222333000181 07 000001 0000000008000 1N",
                                "11222333000181 08 000002 0000000008000 2N",
                                "11222333000181 08 000003 0000000008000 2N",
                                "11222333000181 08 000004 0000000008000 1N"}));
    QStringList r71;
    for (const QByteArray &l : lines("71"))
        r71 << QString::fromLatin1(at(l, 46, 6) + ' ' + at(l, 54, 14) + ' ' + at(l, 95, 6) + ' '
                                   + at(l, 101, 14));
    // 000002 has both slots filled and gives two lines, 000003 only its second, 000004 none.
    // 000001 gives none either, though its first slot holds 100.
    EXPECT_EQ(r71, QStringList({"000002 00011144477735 000100 00000000010000",
                                "000002 00011144477735 000101 00000000020000",
                                "000003 00011144477735 000101 00000000030000"}))
        << log.join(QLatin1Char(10)).toStdString();
    expectCountsMatchTrailer();
}

TEST_F(TransportRecordsTest, ARefusedSlotLeavesItsBlock)
{
    // The recipient has no state registration: the library refuses the line.
    seed.rows = [](kd::db::Connection &c) { freight("000003", "08", "", 0, 300).insert(c); };
    run({"50", "70", "90"});
    EXPECT_TRUE(lines("71").isEmpty());
    // The log's description of the refused line, with \r between the fields. The invoice is the
    // second slot's, 000101, and the recipient's IE is empty.
    const QString block = QStringLiteral(
        "\r    CNPJ: 11.222.333/0001-81\r    IE: ISENTO\r    Emissao: 15/12/2024\r    UF: SP\r"
        "    Modelo: 08\r    Serie: U\r    Sub-Serie: \r    Nº: 000003\r    UF Dest.: SP\r"
        "    CNPJ: 111.444.777-35\r    IE: \r    Data NF: 14/12/2024\r    Modelo NF: 55\r"
        "    Serie NF: 1\r    Nota Fiscal: 000101\r    Valor NF: 300");
    // Compares the end of the entry, so words before the block do not matter.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
        return l.endsWith(block);
    })) << log.join('\n').toStdString();
}

} // namespace
