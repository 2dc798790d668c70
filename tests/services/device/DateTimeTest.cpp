/*
 * Pins down a DateTime that holds one count of 100-nanosecond ticks since 0001-01-01. Calendar
 * fields are turned into ticks, read back, shifted and compared, then written to text and parsed
 * again by pattern. Bad fields and results outside the range must throw rather than wrap. The last
 * tests read the real clock under a chosen time zone, which is process-wide state that the
 * LocalZone fixture has to put back.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using engine::DateTime;
using engine::DayOfWeek;
using engine::FormatError;

TEST(DateTime, TicksMatchThePlatformEpoch) {
    EXPECT_EQ(DateTime().Ticks(), 0);
    // 719162 days lie between 0001-01-01 and 1970-01-01, and 719162 * 864000000000 ticks per day
    // gives this number.
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621355968000000000);
    EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630822816000000000);
    // The constructor stops at milliseconds, and one millisecond holds 10000 ticks, so the last
    // representable tick is 9999 further on.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);

    const DateTime t(2024, 2, 29, 13, 45, 7, 250);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.Hour(), 13);
    EXPECT_EQ(t.Minute(), 45);
    EXPECT_EQ(t.Second(), 7);
    EXPECT_EQ(t.Millisecond(), 250);
    // 31 days of January plus 29 of February: the count starts at 1, not 0.
    EXPECT_EQ(t.DayOfYear(), 60);
    EXPECT_EQ(t.Date(), DateTime(2024, 2, 29));
    // 7250 ms stands for the 7 seconds and 250 milliseconds together.
    EXPECT_EQ(t.TimeOfDay(), std::chrono::hours(13) + std::chrono::minutes(45) + std::chrono::milliseconds(7250));
}

TEST(DateTime, DayOfWeek) {
    EXPECT_EQ(DateTime().DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(DateTime(1970, 1, 1).DayOfWeek(), DayOfWeek::Thursday);
    EXPECT_EQ(DateTime(2023, 2, 28).DayOfWeek(), DayOfWeek::Tuesday);
    // One second before midnight must still belong to the same weekday.
    EXPECT_EQ(DateTime(2023, 3, 5, 23, 59, 59).DayOfWeek(), DayOfWeek::Sunday);
}

TEST(DateTime, RejectsFieldsThatDoNotExist) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // Each row has a single field out of place, so a throw can be traced to that field. 1900-02-29
    // is refused because a century year is a leap year only when 400 divides it.
    const Case bad[] = {{0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2023, 0, 1, 0, 0, 0, 0},
                        {2023, 13, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
                        {2023, 4, 31, 0, 0, 0, 0}, {2023, 1, 0, 0, 0, 0, 0},  {2023, 1, 1, 24, 0, 0, 0},
                        {2023, 1, 1, 0, 60, 0, 0}, {2023, 1, 1, 0, 0, 60, 0}, {2023, 1, 1, 0, 0, 0, 1000},
                        {2023, 1, 1, -1, 0, 0, 0}};
    for (const Case& c : bad)
        EXPECT_THROW(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::out_of_range)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "." << c.ms;
    EXPECT_NO_THROW(DateTime(2000, 2, 29));
    EXPECT_NO_THROW(DateTime(2024, 2, 29));
    // The one-argument constructor takes raw ticks; the valid range is 0 to MaxTicks, both
    // included.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
}

TEST(DateTime, DaysInMonthFollowsLeapRules) {
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 12), 31);
    // A month or year outside the calendar throws instead of returning some default length.
    EXPECT_THROW(DateTime::DaysInMonth(2023, 13), std::out_of_range);
    EXPECT_THROW(DateTime::DaysInMonth(0, 1), std::out_of_range);
    EXPECT_FALSE(DateTime::IsLeapYear(2100));
    EXPECT_TRUE(DateTime::IsLeapYear(2400));
}

TEST(DateTime, ArithmeticCrossesMonthsYearsAndLeapDays) {
    EXPECT_EQ(DateTime(2024, 2, 28, 12, 0, 0).AddDays(1), DateTime(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(DateTime(2023, 2, 28, 12, 0, 0).AddDays(1), DateTime(2023, 3, 1, 12, 0, 0));
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59).AddSeconds(1), DateTime(2024, 1, 1));
    EXPECT_EQ(DateTime(2024, 1, 1).AddDays(-1), DateTime(2023, 12, 31));
    // Amounts may be fractional and negative: -0.5 hours steps back 30 minutes, across the year's
    // end.
    EXPECT_EQ(DateTime(2024, 1, 1).AddHours(-0.5), DateTime(2023, 12, 31, 23, 30, 0));
    EXPECT_EQ(DateTime(2024, 1, 1).AddMinutes(90), DateTime(2024, 1, 1, 1, 30, 0));
    // 1.5 ms * 10000 ticks per ms = 15000, so the fraction must survive down to ticks and not be
    // rounded to whole milliseconds.
    EXPECT_EQ(DateTime(2024, 1, 1).AddMilliseconds(1.5).Ticks() - DateTime(2024, 1, 1).Ticks(), 15000);
    EXPECT_EQ(DateTime(2024, 1, 1).AddDays(14), DateTime(2024, 1, 15));

    const DateTime a(2024, 3, 1, 0, 0, 0);
    const DateTime b(2024, 2, 28, 22, 0, 30);
    // From Feb 28 22:00:30 to Mar 1 00:00:00 is 25:59:30 because 2024 has a Feb 29, which is 26
    // hours less 30 seconds, or 93570.
    EXPECT_DOUBLE_EQ(engine::TotalSeconds(a - b), 26 * 3600.0 - 30);
    EXPECT_DOUBLE_EQ(engine::TotalSeconds(b - a), -(26 * 3600.0 - 30));
    EXPECT_EQ(b + (a - b), a);
    EXPECT_LT(b, a);
    EXPECT_GE(a, a);
}

TEST(DateTime, ArithmeticOutsideTheRangeThrows) {
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), std::out_of_range);
    // 1e300 days does not fit a 64-bit tick count, and converting such a double to an integer is
    // undefined in C++, so the range has to be checked while the value is still a double.
    EXPECT_THROW(DateTime(2024, 1, 1).AddDays(1e300), std::out_of_range);
    // NaN compares false with everything, so a plain "too small or too large" test would let it
    // through.
    EXPECT_THROW(DateTime(2024, 1, 1).AddDays(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    // A step as long as the whole range is still legal when it lands exactly on the lower end.
    EXPECT_EQ(DateTime::MaxValue().AddTicks(-DateTime::MaxTicks), DateTime::MinValue());
}

TEST(DateTime, FormatsEveryFieldZeroPaddedAndOtherCharactersLiterally) {
    const DateTime t(2023, 3, 5, 7, 8, 9);
    EXPECT_EQ(t.ToString("yyyy-MM-dd HH:mm:ss"), "2023-03-05 07:08:09");
    EXPECT_EQ(t.ToString("yyyyMMddHHmmss"), "20230305070809");
    EXPECT_EQ(t.ToString("yyyy.MM.dd"), "2023.03.05");
    // Only full runs such as dd are fields; the single d in "day" and the lone M, y and T are
    // copied as they stand.
    EXPECT_EQ(t.ToString("day dd of M/y, T"), "day 05 of M/y, T");
    EXPECT_EQ(t.ToString(""), "");
    EXPECT_EQ(DateTime(987, 1, 2).ToString("yyyy"), "0987");
    EXPECT_EQ(DateTime(2023, 1, 1, 23, 0, 0).ToString("HH"), "23");
}

TEST(DateTime, ParsesExactlyWhatItFormats) {
    const DateTime t(2024, 2, 29, 23, 59, 58);
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss", "yyyy.MM.dd", "HH:mm"}) {
        const DateTime parsed = DateTime::ParseExact(t.ToString(pattern), pattern);
        // The texts are compared, not the DateTime values, because a pattern such as "HH:mm" drops
        // the date and the parsed value cannot equal t.
        EXPECT_EQ(parsed.ToString(pattern), t.ToString(pattern)) << pattern;
    }
    EXPECT_EQ(DateTime::ParseExact("20240229235958", "yyyyMMddHHmmss"), t);
    EXPECT_EQ(DateTime::ParseExact("2024.02.29", "yyyy.MM.dd"), DateTime(2024, 2, 29));
    // Missing fields keep their smallest value.
    EXPECT_EQ(DateTime::ParseExact("10:30", "HH:mm"), DateTime(1, 1, 1, 10, 30, 0));
}

TEST(DateTime, ParseFailuresSayWhy) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* reason;
    };
    // Positions count from 0. In "2023021" the year takes 0 to 3 and the month 4 to 5, so the day
    // starts at 6 and finds one digit. Digits alone are accepted, so the letter O and the minus
    // sign are refused where the field begins. The day is judged against the length of its month,
    // hence 28 for February 2023.
    const Case cases[] = {
        {"2023021", "yyyyMMdd", "expected 2 digits for 'dd' at position 6"},
        {"202302011", "yyyyMMdd", "unexpected text after position 8"},
        {"2023O201", "yyyyMMdd", "expected 2 digits for 'MM' at position 4"},
        {"20230231", "yyyyMMdd", "day 31 does not exist in 2023-02, which has 28 days"},
        {"20230229", "yyyyMMdd", "day 29 does not exist in 2023-02, which has 28 days"},
        {"00000101", "yyyyMMdd", "year 0 is outside 1..9999"},
        {"20231301", "yyyyMMdd", "month 13 is outside 1..12"},
        {"20230101240000", "yyyyMMddHHmmss", "hour 24 is outside 0..23"},
        {"20230101006000", "yyyyMMddHHmmss", "minute 60 is outside 0..59"},
        {"2023-02-01", "yyyy.MM.dd", "expected '.' at position 4"},
        {"", "yyyyMMdd", "expected 4 digits for 'yyyy' at position 0"},
        {"2023 -2", "yyyy MM", "expected 2 digits for 'MM' at position 5"},
    };
    for (const Case& c : cases) {
        try {
            DateTime::ParseExact(c.text, c.pattern);
            // Reached only if ParseExact returned, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.text << " parsed with " << c.pattern;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + c.text + "' does not match the pattern '" + c.pattern + "': " + c.reason);
        }
        // The Try form must fail on the same inputs, but with an empty optional instead of an
        // exception.
        EXPECT_EQ(DateTime::TryParseExact(c.text, c.pattern), std::nullopt) << c.text;
    }
}

// Runs the body with the process's zone set to `tz`, then puts the old one back.
class LocalZone : public ::testing::Test {
protected:
    void SetZone(const char* tz) {
        // The last argument makes setenv replace an existing TZ; tzset then has the C library read
        // the variable again.
        setenv("TZ", tz, 1);
        tzset();
    }
    // Runs even after a failed check, so the zone does not leak into later tests. A TZ that was
    // absent is removed rather than set to an empty text, since the two do not mean the same.
    void TearDown() override {
        if (m_old) setenv("TZ", m_old->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Filled when the fixture is constructed, before a test can call SetZone. The text is copied
    // because a later setenv may invalidate the pointer from getenv.
    std::optional<std::string> m_old = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(LocalZone, NowIsLocalAndUtcNowIsNot) {
    // POSIX zone texts give the hours to add to local time to reach UTC, so "KST-9" is nine hours
    // ahead of UTC and "EST5" is five behind.
    SetZone("KST-9");
    // The local reading is taken between two UTC readings, so it can be bounded from both sides
    // without assuming how fast the calls run.
    const DateTime utcBefore = DateTime::UtcNow();
    const DateTime local = DateTime::Now();
    const DateTime utcAfter = DateTime::UtcNow();
    EXPECT_EQ(DateTime::LocalUtcOffset(), std::chrono::hours(9));
    EXPECT_GE(local, utcBefore.AddHours(9));
    EXPECT_LE(local, utcAfter.AddHours(9));

    SetZone("EST5");
    EXPECT_EQ(DateTime::LocalUtcOffset(), std::chrono::hours(-5));
    const DateTime west = DateTime::Now();
    // utcBefore is older than this reading, so it still serves as a lower bound.
    EXPECT_GE(west, utcBefore.AddHours(-5));
    EXPECT_LE(west, DateTime::UtcNow().AddHours(-5));
}

TEST_F(LocalZone, TodayIsTheLocalDateAtMidnight) {
    SetZone("KST-9");
    const DateTime before = DateTime::Now();
    const DateTime today = DateTime::Today();
    const DateTime after = DateTime::Now();
    EXPECT_EQ(today.TimeOfDay(), DateTime::Duration::zero());
    // Midnight may pass between the readings, so the date of either neighbour is accepted.
    EXPECT_TRUE(today == before.Date() || today == after.Date());
}
