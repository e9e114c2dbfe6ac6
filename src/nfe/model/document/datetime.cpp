/*
 * Converts between calendar fields and one signed count of milliseconds from 30/12/1899. The
 * factories check the fields and fold them into that count; the getters split it again into a day
 * number, which the calendar types turn into year, month and day, and a time of day. Both parts
 * round the day downwards, so they also agree for moments before the zero date.
 */
#include "nfe/model/document/datetime.h"

#include <chrono>

namespace kd::nfe::document {

namespace {

constexpr std::int64_t msecsPerDay = 86'400'000;
constexpr std::chrono::sys_days zeroDate = std::chrono::sys_days(std::chrono::year(1899)
                                                                 / std::chrono::December / 30);

// Rounds towards minus infinity, where / truncates towards zero. One millisecond before the zero
// date gives day -1, not 0, and so 29/12/1899 with a time of day of 86,399,999.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::chrono::year_month_day civil(std::int64_t msecs)
{
    return std::chrono::year_month_day(zeroDate + std::chrono::days(floorDiv(msecs, msecsPerDay)));
}

std::int64_t timeOfDay(std::int64_t msecs)
{
    return msecs - floorDiv(msecs, msecsPerDay) * msecsPerDay;
}

} // namespace

DateTime DateTime::fromDate(int y, int m, int d)
{
    return fromDateTime(y, m, d, 0, 0, 0, 0);
}

DateTime DateTime::fromDateTime(int y, int m, int d, int hour, int minute, int second, int msec)
{
    const std::chrono::year_month_day ymd(std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d)));
    // m and d are tested as ints because the casts above lose their sign; ok() judges the day
    // against month and year, so 29/02 passes in leap years only.
    if (m < 1 || d < 1 || !ymd.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59 || msec < 0 || msec > 999)
        return {};
    const std::int64_t dayCount = (std::chrono::sys_days(ymd) - zeroDate).count();
    return fromMSecs(dayCount * msecsPerDay
                     + ((hour * 60 + minute) * 60 + second) * std::int64_t(1000) + msec);
}

int DateTime::year() const
{
    return static_cast<int>(civil(m_msecs).year());
}

int DateTime::month() const
{
    return static_cast<int>(static_cast<unsigned>(civil(m_msecs).month()));
}

int DateTime::day() const
{
    return static_cast<int>(static_cast<unsigned>(civil(m_msecs).day()));
}

int DateTime::hour() const
{
    return static_cast<int>(timeOfDay(m_msecs) / 3'600'000);
}

int DateTime::minute() const
{
    return static_cast<int>(timeOfDay(m_msecs) / 60'000 % 60);
}

int DateTime::second() const
{
    return static_cast<int>(timeOfDay(m_msecs) / 1000 % 60);
}

int DateTime::msec() const
{
    return static_cast<int>(timeOfDay(m_msecs) % 1000);
}

DateTime DateTime::date() const
{
    return fromMSecs(m_msecs - timeOfDay(m_msecs));
}

DateTime DateTime::addDays(int days) const
{
    // The 64-bit msecsPerDay widens the product; in int, 25 days would already overflow.
    return fromMSecs(m_msecs + days * msecsPerDay);
}

} // namespace kd::nfe::document
