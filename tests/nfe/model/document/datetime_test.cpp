/*
 * Checks that DateTime counts milliseconds from 30/12/1899, a zero date that doubles as "no date".
 * Factories, component getters and day or millisecond arithmetic have to agree on that one count.
 * Moments before zero are negative, and impossible input falls back to the zero date instead of
 * rolling over.
 */
#include "nfe/model/document/datetime.h"

#include <gtest/gtest.h>

namespace kd::nfe::document {
namespace {

TEST(DateTime, TheZeroDateMeansNoDate)
{
    EXPECT_TRUE(DateTime().isNull());
    EXPECT_EQ(DateTime().year(), 1899);
    EXPECT_EQ(DateTime().month(), 12);
    EXPECT_EQ(DateTime().day(), 30);
    EXPECT_TRUE(DateTime::fromDate(1899, 12, 30).isNull());
    EXPECT_FALSE(DateTime::fromDate(1899, 12, 31).isNull());
}

TEST(DateTime, ComponentsComeBackAsGiven)
{
    const DateTime moment = DateTime::fromDateTime(2024, 2, 29, 23, 59, 58, 123);
    EXPECT_EQ(moment.year(), 2024);
    EXPECT_EQ(moment.month(), 2);
    EXPECT_EQ(moment.day(), 29);
    EXPECT_EQ(moment.hour(), 23);
    EXPECT_EQ(moment.minute(), 59);
    EXPECT_EQ(moment.second(), 58);
    EXPECT_EQ(moment.msec(), 123);
    EXPECT_EQ(moment.date(), DateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(moment.addDays(1).date(), DateTime::fromDate(2024, 3, 1));
    // 1877 ms on top of 58.123 s makes exactly 60 s, so minute, hour, day and month all carry and
    // land on midnight of 1 March.
    EXPECT_EQ(moment.addMSecs(2000 - 123), DateTime::fromDate(2024, 3, 1));
    EXPECT_LT(DateTime::fromDate(2024, 1, 1), moment);
    // 01/01/1900 is day 2 after the zero date.
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).msecsSinceZero(), 2 * 86'400'000LL);
}

TEST(DateTime, DaysBeforeTheZeroDateKeepTheirTime)
{
    const DateTime moment = DateTime::fromDateTime(1899, 12, 29, 6, 0, 0);
    // 06:00 on the 29th lies 18 hours before zero. Splitting off the day must round down, as
    // truncating towards zero would give day 30.
    EXPECT_EQ(moment.msecsSinceZero(), -18 * 3'600'000LL);
    EXPECT_EQ(moment.day(), 29);
    EXPECT_EQ(moment.hour(), 6);
    EXPECT_EQ(moment.date(), DateTime::fromDate(1899, 12, 29));
}

TEST(DateTime, ImpossibleDatesGiveTheZeroDate)
{
    EXPECT_TRUE(DateTime::fromDate(2025, 2, 29).isNull());
    EXPECT_TRUE(DateTime::fromDate(2025, 13, 1).isNull());
    EXPECT_TRUE(DateTime::fromDate(2025, 0, 1).isNull());
    EXPECT_TRUE(DateTime::fromDate(2025, 1, 0).isNull());
    EXPECT_TRUE(DateTime::fromDateTime(2025, 1, 1, 24, 0, 0).isNull());
    EXPECT_TRUE(DateTime::fromDateTime(2025, 1, 1, 0, 60, 0).isNull());
    EXPECT_TRUE(DateTime::fromDateTime(2025, 1, 1, 0, 0, 0, 1000).isNull());
}

} // namespace
} // namespace kd::nfe::document
