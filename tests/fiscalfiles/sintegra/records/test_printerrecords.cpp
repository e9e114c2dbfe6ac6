/*
 * Checks the record 60 family, which reports fiscal printer totals: daily lines from Z reductions
 * and coupon items, and monthly lines per product. The seed inserts the rows in place of the
 * record 50 builder, after SetUp has switched on the third flag. Tax codes are also tested
 * directly through printerTaxCode(), because the daily and monthly lines differ in one case. The
 * gauge service is replaced by a callback, so the tests can see whether the progress display was
 * hidden at the end.
 */
#include "recordsfixture.h"

#include "fiscalfiles/sintegra/records/printerrecords.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

class PrinterRecordsTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        flags("N", "N", "S");
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
        // Each call overwrites the value, so after the run it holds the last visibility asked for.
        services.gauge = [this](int, int, bool visible) { gaugeVisible = visible; };
    }
    RowSeed seed;
    bool gaugeVisible = false;
};

TEST_F(PrinterRecordsTest, ZReductionsGiveTheirTotalsItemsAndMonthlyLinesOnceEach)
{
    const QDate d10(2024, 12, 10);
    const QDate d11(2024, 12, 11);
    seed.rows = [&](kd::db::Connection &c) {
        zReduction(1, d10, "SERIE-A")
            .set("CANCELAMENTO", 5.0)
            .set("DESCONTO", 2.0)
            .set("SUBSTITUICAO_TRIBUTARIA", 30.0)
            .set("ISENTO", 20.0)
            .set("NAO_INCIDENCIA", 10.0)
            .set("ALIQUOTA01", 17.0)
            .set("BASE01", 300.0)
            .set("ALIQUOTA02", 7.0)
            .set("BASE02", 100.0)
            .set("ALIQUOTA03", 12.0) // a rate without a base: no line
            .insert(c);
        // A second Z row of that day and printer: its 60M and 60A again, not the items.
        zReduction(2, d10, "SERIE-A").insert(c);
        zReduction(3, d11, "SERIE-B").insert(c);
        // Only days with a Z reduction get daily lines. These three items and the one of 11
        // December make four 60I lines; the item worth zero is dropped from 60D, which leaves
        // three.
        couponItem(d10, "SERIE-A", "000101", "001", "000001", "020", 0, 30).insert(c);
        couponItem(d10, "SERIE-A", "000101", "002", "000002", "000", 0, 20).insert(c);
        couponItem(d10, "SERIE-A", "000102", "001", "000003", "000", 17, 0).insert(c);
        // The same product on two more days and the other printer: one 60R line.
        couponItem(d11, "SERIE-B", "000201", "001", "000002", "000", 0, 5).insert(c);
        // 12 December has no Z reduction, so this item is absent from the daily lines but still
        // counts in the month: 20 + 5 + 7 = 32.00 for product 000002.
        couponItem(QDate(2024, 12, 12), "SERIE-B", "000301", "001", "000002", "000", 0, 7)
            .insert(c);
    };
    ASSERT_TRUE(run({"50", "60M", "60A", "60D", "60I", "60R", "75", "90"}))
        << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));
    EXPECT_FALSE(gaugeVisible);

    EXPECT_EQ(lines("60M").size(), 3);
    QStringList codes;
    for (const QByteArray &l : lines("60A"))
        codes << QString::fromLatin1(at(l, 32, 4)).trimmed();
    EXPECT_EQ(codes, QStringList({"CANC", "DESC", "F", "I", "N", "1700", "0700"}));

    // 60D: the zero-value group passed over; 60I: every group, once for the day.
    QStringList d;
    for (const QByteArray &l : lines("60D"))
        d << QString::fromLatin1(at(l, 32, 14).trimmed() + ' ' + at(l, 91, 4));
    EXPECT_EQ(d, QStringList({"000001 F   ", "000002 0000", "000002 0000"}));
    EXPECT_EQ(lines("60I").size(), 4);
    const auto r60R = lines("60R");
    QStringList r;
    for (const QByteArray &l : r60R)
        r << QString::fromLatin1(at(l, 4, 6) + ' ' + at(l, 10, 14).trimmed() + ' '
                                 + at(l, 37, 16));
    EXPECT_EQ(r.filter("000002"), QStringList({"122024 000002 0000000000003200"}));
    // With CST 000 and rate 0 the monthly line says I, where the daily line of the same product
    // says 0000.
    for (const QByteArray &l : r60R)
        if (at(l, 10, 6) == "000002")
            EXPECT_EQ(at(l, 69, 4).trimmed(), "I");
    expectCountsMatchTrailer();
}

// The CST decides first, so 060 gives F even at 17 %. Otherwise the rate is written in hundredths:
// 12.005 x 100 = 1200.5 becomes 1201, where cutting it off would give 1200.
TEST_F(PrinterRecordsTest, TaxSituationCodesFollowTheCstThenTheRate)
{
    struct Case
    {
        const char *cst;
        double rate;
        const char *daily;
        const char *monthly;
    } cases[] = {
        {"020", 0, "F", "F"},        {"060", 17, "F", "F"},   {"040", 0, "I", "I"},
        {"041", 0, "N", "N"},        {"090", 0, "N", "N"},    {"000", 0, "0000", "I"},
        {"000", 17, "1700", "1700"}, {"", 7, "0700", "0700"}, {"000", 12.005, "1201", "1201"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(records::printerTaxCode(c.cst, c.rate, false), c.daily) << c.cst << c.rate;
        EXPECT_EQ(records::printerTaxCode(c.cst, c.rate, true), c.monthly) << c.cst << c.rate;
    }
}

// The reduction at hand is finished before the abort takes effect, so the first day is written and
// the second is not. The gauge has to be hidden on this early exit too.
TEST_F(PrinterRecordsTest, AnAbortAfterAZReductionHidesTheGaugeAndWritesNoMore)
{
    seed.rows = [&](kd::db::Connection &c) {
        zReduction(1, QDate(2024, 12, 10), "SERIE-A").insert(c);
        zReduction(2, QDate(2024, 12, 11), "SERIE-A").insert(c);
    };
    struct AbortFirst : SintegraRecordBuilder
    {
        records::Registro60Builder inner;
        bool build(SintegraRun &r, QString &e, int &ok, int &erro) override
        {
            r.requestAbort();
            return inner.build(r, e, ok, erro);
        }
    } wrapped;
    beforeRun = [&](SintegraRun &r) {
        r.setBuilder(QStringLiteral("50"), &seed);
        // The builder is registered under "60", while the list for run() names the subtype 60M.
        r.setBuilder(QStringLiteral("60"), &wrapped);
    };
    EXPECT_FALSE(run({"50", "60M", "90"}));
    EXPECT_FALSE(gaugeVisible);
    const QByteArray part = readFile(SintegraRun::partPath(output));
    EXPECT_TRUE(part.contains("60M20241210"));
    EXPECT_FALSE(part.contains("60M20241211"));
}

// The unknown model "ZZ" is the only fault in the row. The total that the row leaves unset appears
// blank in the block, not as zero.
TEST_F(PrinterRecordsTest, ARefusedZReductionLeavesItsBlock)
{
    seed.rows = [&](kd::db::Connection &c) {
        zReduction(1, QDate(2024, 12, 10), "SERIE-A").set("MODELO_DOC", "ZZ").insert(c);
    };
    run({"50", "60M", "90"});
    EXPECT_TRUE(lines("60M").isEmpty());
    const QString block = QStringLiteral(
        "\r    Cod_Sintegra_R60M: 1\r    Emissao...........: 10/12/2024\r    Nº "
        "Serie..........: SERIE-A\r    Nº Ordem..........: 1\r    Modelo............: ZZ\r    "
        "Nº Contador Inicio: 100\r    Nº Contador Fim...: 120\r    Nº Contador Z.....: 15\r    "
        "Contador Reinicio.: 1\r    Venda Bruta.......: 500\r    Total Geral.......: \r    "
        "Brancos...........: ");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
        return l.endsWith(block);
    })) << log.join('\n').toStdString();
}

} // namespace
