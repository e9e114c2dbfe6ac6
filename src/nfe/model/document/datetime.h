#pragma once

#include <compare>
#include <cstdint>

namespace kd::nfe::document {

// A date and time of the document, without time zone, to the millisecond. The zero value is
// the zero date (30/12/1899 00:00) and means "no date", as in every date field of the tree: a
// new field holds it and the writers leave such a field out.
class DateTime
{
public:
    constexpr DateTime() = default;

    // An impossible date or time (31/02, 24:00) gives the zero date.
    static DateTime fromDate(int year, int month, int day);
    static DateTime fromDateTime(int year, int month, int day, int hour, int minute, int second,
                                 int msec = 0);
    static constexpr DateTime fromMSecs(std::int64_t msecsSinceZero)
    {
        DateTime result;
        result.m_msecs = msecsSinceZero;
        return result;
    }

    constexpr bool isNull() const { return m_msecs == 0; }
    constexpr std::int64_t msecsSinceZero() const { return m_msecs; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int msec() const;

    // Midnight of the same day.
    DateTime date() const;
    DateTime addDays(int days) const;
    DateTime addMSecs(std::int64_t msecs) const { return fromMSecs(m_msecs + msecs); }

    constexpr auto operator<=>(const DateTime &) const = default;
    constexpr bool operator==(const DateTime &) const = default;

private:
    std::int64_t m_msecs = 0; // since the zero date
};

} // namespace kd::nfe::document
