#include "recordsfixture.h"

#include "support/missing.h"

#include <QProcess>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

class ProductCodesTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        flags("N", "N", "S");
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
    }

    // The product code of a line of a record that carries one, by the layout's position.
    static QByteArray codeOf(const QByteArray &line)
    {
        if (line.startsWith("60D"))
            return at(line, 32, 14).trimmed();
        if (line.startsWith("60I"))
            return at(line, 43, 14).trimmed();
        if (line.startsWith("60R") || line.startsWith("61R"))
            return at(line, 10, 14).trimmed();
        return {};
    }

    RowSeed seed;
};

// Only the fiscal printer's boxes ticked (records 61 and 61R always go): no 54, 74 or 75. The
// products the 60D, 60I, 60R and 61R lines name still get their 75, one each, or the tax
// office's validator refuses the file.
TEST_F(ProductCodesTest, ARunOfPrinterAndCounterRecordsOnlyDescribesEveryProductItNames)
{
    const QDate d10(2024, 12, 10);
    seed.rows = [&](kd::db::Connection &c) {
        zReduction(1, d10, "SERIE-A").set("ALIQUOTA01", 17.0).set("BASE01", 40.0).insert(c);
        couponItem(d10, "SERIE-A", "000101", "001", "000001", "000", 17, 25).insert(c);
        couponItem(d10, "SERIE-A", "000101", "002", "000002", "000", 17, 15).insert(c);
        counterDoc("A1", QDate(2024, 12, 3), "02", "000012", 10).insert(c);
        counterItem(QDate(2024, 12, 3), "000003", "000", 17, 1, 10).insert(c);
    };
    ASSERT_TRUE(run({"50", "60M", "60A", "60D", "60I", "60R", "70", "90"}))
        << log.join('\n').toStdString();
    const QByteArray written = file();
    EXPECT_TRUE(isSintegraFile(written));
    EXPECT_TRUE(log.contains("3 Registro(s) tipo 75 gerado(s) com sucesso."))
        << log.join('\n').toStdString();

    QSet<QByteArray> named;
    for (const QByteArray &l : written.split('\n'))
        if (const QByteArray code = codeOf(l.trimmed()); !code.isEmpty())
            named.insert(code);
    QList<QByteArray> described;
    for (const QByteArray &l : lines("75"))
        described << at(l, 19, 14).trimmed();
    EXPECT_EQ(named, (QSet<QByteArray>{"000001", "000002", "000003"}));
    EXPECT_EQ(QSet<QByteArray>(described.begin(), described.end()), named);
    EXPECT_EQ(described.size(), named.size());
    expectCountsMatchTrailer();

    // The layout the checker reads is the shipped one, and its own check accepts it.
    QProcess check;
    check.start(QStringLiteral("python3"),
                {QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/sintegra/check.py"),
                 QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/sintegra/records.tsv")});
    if (!check.waitForStarted(10000))
        KARDOMIR_MISSING(QStringLiteral("python3 (to run runtime/sintegra/check.py)"));
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

} // namespace
