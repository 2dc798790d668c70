#pragma once
// A date-time value: a count of 100-nanosecond ticks since
// 0001-01-01 00:00:00, without a time zone of its own. Whether a value is
// local or UTC is up to whoever made it (Now() gives local, UtcNow() UTC), so
// values of both kinds compare and subtract as plain wall-clock readings.
//
// Text patterns know six fields: yyyy (four-digit year), MM, dd, HH (00..23),
// mm, ss (two digits each). Every other character of a pattern is literal.
// Parsing is exact: each field takes exactly its number of digits, literals
// must match, nothing may be left over, and the date must exist.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <ratio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// Raised when a text does not match a pattern or names a date that does not exist.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Day of the week, Sunday first (0).
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    /// A span of time in ticks; std::chrono::duration<double>(d).count() gives seconds.
    using Duration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    /// Ticks of 9999-12-31 23:59:59.9999999, the last representable instant.
    static constexpr std::int64_t MaxTicks = 3'652'059 * TicksPerDay - 1;

    /// 0001-01-01 00:00:00, the smallest value.
    constexpr DateTime() noexcept = default;
    /// Throws std::out_of_range outside 0..MaxTicks.
    explicit DateTime(std::int64_t ticks);
    /// Throws std::out_of_range when a field is out of range or the day does not exist in that month.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    static constexpr DateTime MinValue() noexcept { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    /// The device's local date and time.
    static DateTime Now();
    /// The current date and time in UTC.
    static DateTime UtcNow();
    /// Today's local date at 00:00:00.
    static DateTime Today();
    /// Offset of the local time zone from UTC at this moment (e.g. +32400 s in Korea).
    static std::chrono::seconds LocalUtcOffset();

    static bool IsLeapYear(int year);
    /// Throws std::out_of_range for a year outside 1..9999 or a month outside 1..12.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const noexcept { return m_ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(m_ticks / TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(m_ticks / TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(m_ticks / TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(m_ticks / TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    /// 1 for the first of January.
    int DayOfYear() const;
    /// The same day at 00:00:00.
    DateTime Date() const { return DateTime(m_ticks - m_ticks % TicksPerDay); }
    /// Time elapsed since midnight.
    Duration TimeOfDay() const { return Duration(m_ticks % TicksPerDay); }

    /// All Add operations round to the nearest tick and throw std::out_of_range
    /// when the result leaves the representable range.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime Add(Duration span) const { return AddTicks(span.count()); }

    /// Formats with a pattern (see the top of this file).
    std::string ToString(std::string_view pattern) const;
    /// Parses exactly against a pattern; throws FormatError saying what did not fit.
    /// Fields the pattern lacks keep their smallest value (year, month, day 1; time 0).
    static DateTime ParseExact(std::string_view text, std::string_view pattern);
    /// ParseExact without the exception.
    static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view pattern);

    friend constexpr auto operator<=>(DateTime, DateTime) noexcept = default;
    friend constexpr bool operator==(DateTime, DateTime) noexcept = default;
    friend Duration operator-(DateTime a, DateTime b) noexcept { return Duration(a.m_ticks - b.m_ticks); }
    friend DateTime operator+(DateTime a, Duration d) { return a.Add(d); }
    friend DateTime operator-(DateTime a, Duration d) { return a.AddTicks(-d.count()); }

private:
    DateTime AddScaled(double value, std::int64_t ticksPerUnit) const;

    std::int64_t m_ticks = 0;
};

/// Whole and fractional seconds of a span.
inline double TotalSeconds(DateTime::Duration span) { return std::chrono::duration<double>(span).count(); }

}  // namespace engine
