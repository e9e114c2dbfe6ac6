#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

class CounterRecordsTest : public RecordsRunTest
{
protected:
    void SetUp() override
    {
        RecordsRunTest::SetUp();
        beforeRun = [this](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &seed); };
    }
    RowSeed seed;
};

TEST_F(CounterRecordsTest, DaysOfCounterDocumentsGiveOneLinePerModelWithFirstAndLastNumbers)
{
    const QDate d3(2024, 12, 3);
    const QDate d4(2024, 12, 4);
    seed.rows = [&](kd::db::Connection &c) {
        counterDoc("A1", d3, "02", "000012", 10).insert(c);
        counterDoc("A2", d3, "02", " 000010 ", 20).insert(c);
        counterDoc("A3", d3, "02", "000011", 30).insert(c);
        // A second model that day: once it vanished into the day's first model.
        counterDoc("B1", d3, "13", "000500", 5).insert(c);
        counterDoc("A4", d4, "02", "000013", 1).insert(c);
        counterDoc("A5", d4, "02", "000014", 2).insert(c);
        counterDoc("X1", QDate(2025, 1, 2), "02", "000099", 2).insert(c);
        // Items of a product over two days of the month, one of zero quantity left out.
        counterItem(d3, "000001", "000", 0, 1, 10).insert(c);
        counterItem(d4, "000001", "000", 0, 2, 5).insert(c);
        counterItem(d4, "000001", "000", 0, 0, 99).insert(c);
        counterItem(d4, "000002", "060", 17, 1, 3).insert(c);
    };
    // "Registro 75" ticked, as the window starts: the products of 61R get their 75.
    ASSERT_TRUE(run({"50", "75", "90"})) << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));
    QStringList seen;
    for (const QByteArray &l : lines("61")) {
        if (l.mid(2, 1) == "R")
            continue;
        // date, model, first, last, total
        seen << QString::fromLatin1(at(l, 31, 8) + ' ' + at(l, 39, 2) + ' ' + at(l, 46, 6) + ' '
                                    + at(l, 52, 6) + ' ' + at(l, 58, 13));
    }
    EXPECT_EQ(seen, QStringList({"20241203 02 000010 000012 0000000006000",
                                 "20241203 13 000500 000500 0000000000500",
                                 "20241204 02 000013 000014 0000000000300"}));
    QStringList r;
    for (const QByteArray &l : lines("61R"))
        r << QString::fromLatin1(at(l, 4, 6) + ' ' + at(l, 10, 14).trimmed() + ' ' + at(l, 24, 13)
                                 + ' ' + at(l, 37, 16) + ' ' + at(l, 69, 4));
    EXPECT_EQ(r, QStringList({"122024 000001 0000000003000 0000000000001500 0000",
                              // The layout writes the "F" of CST 060 as 0000.
                              "122024 000002 0000000001000 0000000000000300 0000"}));
    expectCountsMatchTrailer();
}

} // namespace
