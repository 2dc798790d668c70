/*
 * Checks the helpers that turn seconds into clock text and back, dates into text and back, and
 * those that replace the time or the date of a DateTime. Out-of-range parts are clamped there,
 * while bad number text raises FormatError. Text that is no valid date yields the current UTC time
 * plus one log line, so these tests start a debug capture before the call they watch.
 */
#include "services/device/DateTimeUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/Debug.h"

using engine::DateTime;

TEST(DateTimeUtils, SecondsToText) {
    // The hour part appears from 3600 on and may grow past two digits: INT_MAX is 596523 h with
    // 847 s left, which is 14:07. Division truncates toward zero, so -61 gives -1 minute and -1
    // second, each with its own sign.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"},       {59, "00:59"},        {61, "01:01"},          {3599, "59:59"},
        {3600, "01:00:00"}, {3661, "01:01:01"},   {36000, "10:00:00"},    {360000, "100:00:00"},
        {INT_MAX, "596523:14:07"}, {-1, "00:-01"}, {-61, "-01:-01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(DateTimeUtils::ConvertTimeSecondsToText(seconds), text) << seconds;
}

TEST(DateTimeUtils, TextToSeconds) {
    // Two parts mean minutes and seconds, three mean hours first; absent text or a single part
    // gives -1. Four parts use the first two, so "1:2:3:4" is 1 * 60 + 2 = 62. A sign belongs to
    // its own part alone: "-1:30" is -60 + 30 = -30.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {"02:30", 150},      {"1:02:03", 3723}, {"5", -1},   {"1:2:3:4", 62}, {"", -1},
        {std::nullopt, -1},  {"00:00", 0},      {" 7 : 08", 428}, {"-1:30", -30}, {"+2:00:01", 7201},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(DateTimeUtils::ConvertTextToTimeSeconds(text), seconds) << text.value_or("<absent>");
}

TEST(DateTimeUtils, TextToSecondsPassesNumberErrorsOn) {
    // Spaces around a number are fine, as " 7 : 08" shows above, but not inside one. 2147483648 is
    // one more than a 32-bit int can hold.
    for (const char* text : {"a:b", "1:", ":5", "1:2:x", "1.5:00", "2147483648:0", "1:-", "1:2 3"})
        EXPECT_THROW(DateTimeUtils::ConvertTextToTimeSeconds(text), engine::FormatError) << text;
    // Only the first two parts count when there are not exactly three.
    EXPECT_EQ(DateTimeUtils::ConvertTextToTimeSeconds("1:2:3:junk"), 62);
}

TEST(DateTimeUtils, DateTimeToTextUsesThePattern) {
    const DateTime t(2023, 11, 4, 21, 5, 9);
    EXPECT_EQ(DateTimeUtils::ConvertDateTimeToText(t, "yyyy-MM-dd HH:mm:ss"), "2023-11-04 21:05:09");
    EXPECT_EQ(DateTimeUtils::ConvertDateTimeToText(t, "yyyy.MM.dd"), "2023.11.04");
}

TEST(DateTimeUtils, TextToDateTimeParsesExactly) {
    engine::Debug::BeginCapture();
    EXPECT_EQ(DateTimeUtils::ConvertTextToDateTime("20231104210509", "yyyyMMddHHmmss"), DateTime(2023, 11, 4, 21, 5, 9));
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

TEST(DateTimeUtils, UnparsableTextGivesUtcNowAndLogsWhy) {
    for (const char* text : {"20230231120000", "2023023112000", "2023-02-01 12:00:00", "abc"}) {
        // A fresh capture for every text, because the last check expects exactly one line.
        engine::Debug::BeginCapture();
        std::string reason;
        try {
            // Parses directly first to learn the exact reason, which the logged line must repeat
            // word for word.
            DateTime::ParseExact(text, "yyyyMMddHHmmss");
        } catch (const engine::FormatError& e) {
            reason = e.what();
        }
        // An empty reason would mean the text parsed, and the fallback would not be exercised.
        ASSERT_FALSE(reason.empty()) << text;

        const DateTime before = DateTime::UtcNow();
        const DateTime result = DateTimeUtils::ConvertTextToDateTime(text, "yyyyMMddHHmmss");
        const DateTime after = DateTime::UtcNow();
        EXPECT_GE(result, before) << text;
        EXPECT_LE(result, after) << text;
        EXPECT_TRUE(engine::Debug::HasLine("[Exception] ConvertTextToDateTime :" + reason)) << text;
        EXPECT_EQ(engine::Debug::Captured().size(), 1u);
    }
}

TEST(DateTimeUtils, SetHWSDateTimeKeepsTheDateAndClampsTheTime) {
    const DateTime d(2024, 2, 29, 17, 42, 13, 500);
    // Hour 30 becomes 23, minute 75 becomes 59 and second -5 becomes 0; the 500 ms of the input
    // are dropped.
    EXPECT_EQ(DateTimeUtils::SetHWSDateTime(d, 30, 75, -5), DateTime(2024, 2, 29, 23, 59, 0));
    EXPECT_EQ(DateTimeUtils::SetHWSDateTime(d, 9, 0, 0), DateTime(2024, 2, 29, 9, 0, 0));
    EXPECT_EQ(DateTimeUtils::SetHWSDateTime(d, -3, 7, 60), DateTime(2024, 2, 29, 0, 7, 59));
    // The reminder schedule: 09:00 on a day some days ahead, across a month end.
    EXPECT_EQ(DateTimeUtils::SetHWSDateTime(DateTime(2023, 12, 25, 22, 0, 0).AddDays(7), 9, 0, 0),
              DateTime(2024, 1, 1, 9, 0, 0));
    // The year is left alone here, even below 1000, where SetYMDDateTime would raise it.
    EXPECT_EQ(DateTimeUtils::SetHWSDateTime(DateTime(987, 6, 5), 1, 2, 3), DateTime(987, 6, 5, 1, 2, 3));
}

TEST(DateTimeUtils, SetYMDDateTimeClampsTheDateAndKeepsTheWholeSecondTime) {
    const DateTime standard(2020, 7, 1, 10, 20, 30, 999);
    struct Case {
        int y, m, d;
        DateTime expected;
    };
    // Years are held to 1000..9999 and months to 1..12, and the day is then limited by the length
    // of the resulting month: 2023, 13, 99 becomes December, then the 31st. The 999 ms of the
    // standard time are dropped in each result.
    const Case cases[] = {
        {2023, 2, 31, DateTime(2023, 2, 28, 10, 20, 30)},  {2024, 2, 31, DateTime(2024, 2, 29, 10, 20, 30)},
        {1900, 2, 29, DateTime(1900, 2, 28, 10, 20, 30)},  {2000, 2, 30, DateTime(2000, 2, 29, 10, 20, 30)},
        {2023, 4, 31, DateTime(2023, 4, 30, 10, 20, 30)},  {2023, 0, 0, DateTime(2023, 1, 1, 10, 20, 30)},
        {2023, 13, 99, DateTime(2023, 12, 31, 10, 20, 30)}, {5, 6, 7, DateTime(1000, 6, 7, 10, 20, 30)},
        {12345, 6, 7, DateTime(9999, 6, 7, 10, 20, 30)},
    };
    engine::Debug::BeginCapture();
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeUtils::SetYMDDateTime(standard, c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DateTimeUtils::SetYMDDateTime(DateTime(2020, 1, 1, 23, 59, 59), 9999, 12, 31),
              DateTime(9999, 12, 31, 23, 59, 59));
    // Clamping is ordinary behaviour here and must not be logged.
    EXPECT_TRUE(engine::Debug::Captured().empty());
}
