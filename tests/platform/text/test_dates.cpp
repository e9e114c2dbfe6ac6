/*
 * Pins how dates become text and how text becomes dates, in the day/month/year order whatever the
 * test machine uses. Formatting and parsing answer bad input quietly, with an empty string or an
 * invalid date. readDate() instead throws for text that is not a date, and carries the field's
 * caption in the message.
 */
#include "platform/text/dates.h"

#include <gtest/gtest.h>

using namespace kd::text;

TEST(Dates, FixedDayMonthYearForm)
{
    EXPECT_EQ(formatDate(QDate(2025, 3, 7)), QStringLiteral("07/03/2025"));
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 8))),
              QStringLiteral("31/12/2025 23:59:08"));
    // An invalid date gives empty text. In the other direction, one-digit days and months are
    // read, but a two-digit year is not, and 31/02 is refused rather than moved into March.
    EXPECT_EQ(formatDate(QDate()), QString());
    EXPECT_EQ(parseDate(QStringLiteral("07/03/2025")), QDate(2025, 3, 7));
    EXPECT_EQ(parseDate(QStringLiteral("7/3/2025")), QDate(2025, 3, 7));
    EXPECT_FALSE(parseDate(QStringLiteral("31/02/2025")).isValid());
    EXPECT_FALSE(parseDate(QStringLiteral("2025-03-07")).isValid());
    EXPECT_FALSE(parseDate(QStringLiteral("07/03/25")).isValid());
    EXPECT_EQ(parseDateTime(QStringLiteral("01/02/2024 10:20:30")),
              QDateTime(QDate(2024, 2, 1), QTime(10, 20, 30)));
    // A missing time means midnight, whereas a wrong one, such as hour 25, makes the whole value
    // invalid.
    EXPECT_EQ(parseDateTime(QStringLiteral("01/02/2024")),
              QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_FALSE(parseDateTime(QStringLiteral("01/02/2024 25:00")).isValid());
}

TEST(Dates, UltimoDiaMesKeepsTheTimeOfDay)
{
    const QTime t(14, 30, 5);
    // February follows the year: the 29th in 2024, the 28th in 2023. A date already on the last
    // day stays where it is.
    EXPECT_EQ(UltimoDiaMes(QDateTime(QDate(2024, 2, 15), t)), QDateTime(QDate(2024, 2, 29), t));
    EXPECT_EQ(UltimoDiaMes(QDateTime(QDate(2025, 12, 31), t)), QDateTime(QDate(2025, 12, 31), t));
    EXPECT_EQ(UltimoDiaMes(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(UltimoDiaMes(QDate(2025, 4, 30)), QDate(2025, 4, 30));
}

TEST(Dates, PlaceAndDateUseFixedPortugueseNames)
{
    // The day has no leading zero, and the weekday is worked out from the date: 5 March 2022 was a
    // Saturday.
    EXPECT_EQ(kd::text::placeAndDate(QStringLiteral("SAO PAULO/SP"), QDate(2022, 3, 5)),
              QStringLiteral(u"SAO PAULO/SP, sábado, 5 de março de 2022"));
    EXPECT_EQ(kd::text::placeAndDate(QStringLiteral("CAMPINAS/SP"), QDate(2023, 1, 30)),
              QStringLiteral(u"CAMPINAS/SP, segunda-feira, 30 de janeiro de 2023"));
    EXPECT_EQ(kd::text::placeAndDate(QStringLiteral("SAO PAULO/SP"), QDate(2025, 12, 31)),
              QStringLiteral(u"SAO PAULO/SP, quarta-feira, 31 de dezembro de 2025"));
}

TEST(Dates, ReadDateRefusesImpossibleDaysWithTheCaption)
{
    EXPECT_FALSE(readDate(QString(), QStringLiteral("Data:")).isValid());
    // An input mask with nothing typed counts as empty, so it gives an invalid date without
    // throwing.
    EXPECT_FALSE(readDate(QStringLiteral("  /  /    "), QStringLiteral("Data:")).isValid());
    EXPECT_EQ(readDate(QStringLiteral("31/12/2025"), QStringLiteral("Data:")),
              QDate(2025, 12, 31));
    for (const char *typed : {"31/02/2025", "31/04/2025", "12/13/2025", "abc"}) {
        SCOPED_TRACE(typed);
        try {
            readDate(QString::fromLatin1(typed), QStringLiteral("Data inicial:"));
            // Reached only when readDate() returned, which is a failure for these texts.
            ADD_FAILURE() << "read";
        } catch (const DateError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("\"Data inicial:\"")));
        }
    }
}
