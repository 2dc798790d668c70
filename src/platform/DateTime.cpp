/*
 * Implements a calendar date and time as a single count of ticks since 1 January of year 1, with
 * no time zone attached. Constructors check their input and throw out_of_range, so an existing
 * value always lies in 0..MaxTicks, and the arithmetic relies on that. Calendar fields are worked
 * out from the ticks on demand through std::chrono. ToString and ParseExact split their pattern
 * with the same tokenizer, so both understand the same fields.
 */
#include "platform/DateTime.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <iterator>
#include <vector>

namespace engine {
namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{year{1} / January / 1};
// MaxTicks must be the last tick of 31 December 9999, one before year 10000 begins; the build
// stops if the constants disagree.
static_assert((sys_days{year{10000} / January / 1} - kEpoch).count() * DateTime::TicksPerDay - 1 == DateTime::MaxTicks);

// The division drops the time of day. It rounds towards zero, which is right only because ticks
// are never negative.
year_month_day CivilDate(std::int64_t ticks) { return year_month_day{kEpoch + days{ticks / DateTime::TicksPerDay}}; }

DateTime FromSystemTime(system_clock::time_point now) {
    return DateTime((floor<DateTime::Duration>(now) - kEpoch).count());
}

void CheckRange(const char* what, int value, int lo, int hi) {
    if (value < lo || value > hi)
        throw std::out_of_range(fmt::format("{} {} is outside {}..{}", what, value, lo, hi));
}

// One piece of a pattern: a numeric field or a literal character.
struct Token {
    // ParseExact uses the distance from Year as an array index, so the order from Year to Second
    // must match its fields.
    enum Kind { Literal, Year, Month, Day, Hour, Minute, Second } kind;
    std::string_view text;  // the field's pattern letters, or the literal character
    int width() const { return kind == Year ? 4 : 2; }
};

// Letter case matters: "MM" is the month and "mm" the minute. Whatever is not a complete field
// becomes one literal per character, so "yyyy-MM-dd" gives five tokens and a single "M" stands for
// itself. Literal tokens point into the pattern, which must outlive them.
std::vector<Token> Tokenize(std::string_view pattern) {
    static constexpr struct {
        std::string_view letters;
        Token::Kind kind;
    } kFields[] = {{"yyyy", Token::Year}, {"MM", Token::Month},  {"dd", Token::Day},
                   {"HH", Token::Hour},   {"mm", Token::Minute}, {"ss", Token::Second}};
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        bool matched = false;
        for (const auto& field : kFields) {
            if (pattern.substr(i, field.letters.size()) == field.letters) {
                tokens.push_back({field.kind, field.letters});
                i += field.letters.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            tokens.push_back({Token::Literal, pattern.substr(i, 1)});
            ++i;
        }
    }
    return tokens;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DateTime::DateTime(std::int64_t ticks) : m_ticks(ticks) {
    if (ticks < 0 || ticks > MaxTicks)
        throw std::out_of_range(fmt::format("ticks {} are outside the range of a date and time", ticks));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Checks the year and month as well, so it has to come before the day check, which needs a
    // valid month length.
    const int monthDays = DaysInMonth(year, month);
    if (day < 1 || day > monthDays)
        throw std::out_of_range(
            fmt::format("day {} does not exist in {:04}-{:02}, which has {} days", day, year, month, monthDays));
    CheckRange("hour", hour, 0, 23);
    CheckRange("minute", minute, 0, 59);
    CheckRange("second", second, 0, 59);
    CheckRange("millisecond", millisecond, 0, 999);
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    // Whole days since the epoch plus the time of day; midnight on 1 January of year 1 gives 0
    // ticks.
    m_ticks = (date - kEpoch).count() * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute +
              second * TicksPerSecond + millisecond * TicksPerMillisecond;
}

DateTime DateTime::UtcNow() { return FromSystemTime(system_clock::now()); }

DateTime DateTime::Now() {
    const auto now = system_clock::now();
    // localtime_r knows only whole seconds, so the time is split here and the fraction added back
    // at the end. Rounding down keeps that fraction from being negative.
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(whole));
    // Read the zone again on every call so that a change of the device's zone shows at once.
    tzset();
    std::tm local{};
    if (!localtime_r(&t, &local)) throw std::runtime_error("the local time is not available");
    // tm counts years from 1900 and months from 0, hence the two corrections.
    const DateTime wallClock(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec);
    return wallClock.Add(floor<Duration>(now - whole));
}

DateTime DateTime::Today() { return Now().Date(); }

std::chrono::seconds DateTime::LocalUtcOffset() {
    const std::time_t t = std::time(nullptr);
    tzset();
    std::tm local{};
    if (!localtime_r(&t, &local)) throw std::runtime_error("the local time is not available");
    // The offset in force at this moment, daylight saving included; it is positive east of UTC.
    return std::chrono::seconds(local.tm_gmtoff);
}

bool DateTime::IsLeapYear(int year) {
    CheckRange("year", year, 1, 9999);
    return std::chrono::year{year}.is_leap();
}

int DateTime::DaysInMonth(int year, int month) {
    CheckRange("year", year, 1, 9999);
    CheckRange("month", month, 1, 12);
    // The calendar library finds the last day, so February gives 29 in 2024 and 28 in 2023.
    const year_month_day_last last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

int DateTime::Year() const { return static_cast<int>(CivilDate(m_ticks).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilDate(m_ticks).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilDate(m_ticks).day())); }

engine::DayOfWeek DateTime::DayOfWeek() const {
    const weekday wd{kEpoch + days{m_ticks / TicksPerDay}};
    // c_encoding counts from Sunday as 0 to Saturday as 6, and the enum must number its days the
    // same way. Day 0 of the epoch is a Monday and gives 1.
    return static_cast<engine::DayOfWeek>(wd.c_encoding());
}

int DateTime::DayOfYear() const {
    const sys_days date = kEpoch + days{m_ticks / TicksPerDay};
    const year_month_day ymd{date};
    // The day count from 1 January starts at 0, so one is added: 1 January is 1 and 31 December of
    // a leap year is 366.
    return static_cast<int>((date - sys_days{ymd.year() / January / 1}).count()) + 1;
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Compares with the room left on either side instead of adding first, so even the extreme
    // 64-bit values cannot overflow.
    if (ticks > MaxTicks - m_ticks || ticks < -m_ticks)
        throw std::out_of_range("the result is outside the range of a date and time");
    return DateTime(m_ticks + ticks);
}

// Fractions count: 1.5 hours adds one and a half times TicksPerHour, rounded to the nearest tick.
// NaN and infinity are refused, and AddTicks then checks the sum itself.
DateTime DateTime::AddScaled(double value, std::int64_t ticksPerUnit) const {
    const double ticks = value * static_cast<double>(ticksPerUnit);
    // The check before the conversion keeps llround inside the range of its result.
    if (!std::isfinite(ticks) || std::fabs(ticks) > static_cast<double>(MaxTicks))
        throw std::out_of_range("the result is outside the range of a date and time");
    return AddTicks(std::llround(ticks));
}

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(value, TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(value, TicksPerSecond); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(value, TicksPerMinute); }
DateTime DateTime::AddHours(double value) const { return AddScaled(value, TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddScaled(value, TicksPerDay); }

std::string DateTime::ToString(std::string_view pattern) const {
    const year_month_day ymd = CivilDate(m_ticks);
    std::string out;
    out.reserve(pattern.size() + 4);
    for (const Token& token : Tokenize(pattern)) {
        int value = 0;
        switch (token.kind) {
            // The continue belongs to the loop, so a literal skips the number formatting after the
            // switch.
            case Token::Literal: out.append(token.text); continue;
            case Token::Year: value = static_cast<int>(ymd.year()); break;
            case Token::Month: value = static_cast<int>(static_cast<unsigned>(ymd.month())); break;
            case Token::Day: value = static_cast<int>(static_cast<unsigned>(ymd.day())); break;
            case Token::Hour: value = Hour(); break;
            case Token::Minute: value = Minute(); break;
            case Token::Second: value = Second(); break;
        }
        // The inner braces take the width, so month 5 is written as "05" and year 33 as "0033".
        fmt::format_to(std::back_inserter(out), "{:0{}}", value, token.width());
    }
    return out;
}

// Walks the text and the pattern side by side and must use up both completely. Every mismatch is
// thrown as a FormatError that names the text, the pattern and the reason.
DateTime DateTime::ParseExact(std::string_view text, std::string_view pattern) {
    const auto fail = [&](std::string_view why) {
        return FormatError(fmt::format("'{}' does not match the pattern '{}': {}", text, pattern, why));
    };
    // year, month, day, hour, minute, second; -1 while the pattern has not given one
    int fields[6] = {-1, -1, -1, -1, -1, -1};
    std::size_t pos = 0;
    for (const Token& token : Tokenize(pattern)) {
        if (token.kind == Token::Literal) {
            if (pos >= text.size() || text[pos] != token.text[0])
                throw fail(fmt::format("expected '{}' at position {}", token.text, pos));
            ++pos;
            continue;
        }
        const auto width = static_cast<std::size_t>(token.width());
        int value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Exactly the full width is required: "2024-3-05" against "yyyy-MM-dd" fails at
            // position 5, because the second character of the month is a dash.
            if (pos + i >= text.size() || !IsDigit(text[pos + i]))
                throw fail(fmt::format("expected {} digits for '{}' at position {}", width, token.text, pos));
            value = value * 10 + (text[pos + i] - '0');
        }
        pos += width;
        int& field = fields[token.kind - Token::Year];
        // A field may be repeated in the pattern as long as the text gives it the same value each
        // time.
        if (field >= 0 && field != value)
            throw fail(fmt::format("'{}' appears twice with different values", token.text));
        field = value;
    }
    if (pos != text.size()) throw fail(fmt::format("unexpected text after position {}", pos));

    const auto orOne = [](int v) { return v < 0 ? 1 : v; };
    const auto orZero = [](int v) { return v < 0 ? 0 : v; };
    try {
        // Parts the pattern leaves out become 1 in the date and 0 in the time, so "14:30" read
        // with "HH:mm" is 14:30 on 1 January of year 1.
        return DateTime(orOne(fields[0]), orOne(fields[1]), orOne(fields[2]), orZero(fields[3]), orZero(fields[4]),
                        orZero(fields[5]));
    } catch (const std::out_of_range& e) {
        // The constructor finds values that have the right digits but do not exist, such as 30
        // February; they are reported as a format error like the rest.
        throw fail(e.what());
    }
}

// Only a FormatError becomes an empty result; other exceptions, such as a failed allocation, still
// reach the caller.
std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view pattern) {
    try {
        return ParseExact(text, pattern);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace engine
