/*
 * Turns play times and instants into text and back. The play-time pair is plain arithmetic on top
 * of TwoDigits, Split and ParseInt32, and parse errors there reach the caller. The instant
 * functions wrap engine::DateTime, catch the standard exceptions it throws and return a fallback.
 * The two setters clamp their numbers, build a digit string from them and parse that string to get
 * the new instant.
 */
#include "services/device/DateTimeUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "platform/Debug.h"

namespace {

// The "00" number pattern: a minus sign for negative values, then at least two digits.
std::string TwoDigits(int value) {
    // Widened before negating, because the smallest int has no positive counterpart in 32 bits.
    // The sign stands outside the padding, so -5 becomes "-05".
    const auto magnitude = value < 0 ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return fmt::format("{}{:02}", value < 0 ? "-" : "", magnitude);
}

// A decimal 32-bit integer with optional surrounding white space and sign.
int ParseInt32(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string_view s = text;
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) throw engine::FormatError(fmt::format("'{}' is not an integer", text));
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') throw engine::FormatError(fmt::format("'{}' is not an integer", text));
        value = value * 10 + (c - '0');
        // One above the int maximum is let through here, since 2147483648 is valid after a minus
        // sign; the check after the sign is applied rejects it for positive input. Testing at each
        // digit also keeps value small enough that the 64-bit product cannot overflow.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1)
            throw engine::FormatError(fmt::format("'{}' does not fit a 32-bit integer", text));
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max())
        throw engine::FormatError(fmt::format("'{}' does not fit a 32-bit integer", text));
    return static_cast<int>(value);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last character so that the final part is stored as well: "1:" gives
    // "1" and an empty part, and an empty text gives one empty part.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

std::string DateTimeUtils::ConvertTimeSecondsToText(int timeSeconds) {
    if (timeSeconds < PER_SEC_ONE_HOUR)
        return TwoDigits(timeSeconds / PER_SEC_ONE_MIN) + SPLIT_TEXT_TIME + TwoDigits(timeSeconds % PER_SEC_ONE_MIN);
    // For 3725 seconds the parts are 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, which gives
    // "01:02:05".
    return TwoDigits(timeSeconds / PER_SEC_ONE_HOUR) + SPLIT_TEXT_TIME +
           TwoDigits(timeSeconds % PER_SEC_ONE_HOUR / PER_SEC_ONE_MIN) + SPLIT_TEXT_TIME +
           TwoDigits(timeSeconds % PER_SEC_ONE_MIN);
}

int DateTimeUtils::ConvertTextToTimeSeconds(const std::optional<std::string>& timeText) {
    if (!timeText || timeText->empty() || timeText->find(SPLIT_TEXT_TIME) == std::string::npos) return -1;
    // The text holds at least one ':' at this point, so there are at least two parts and parts[1]
    // exists below.
    const auto parts = Split(*timeText, SPLIT_TEXT_TIME);
    // Summed in 64 bits and cut to 32 so that huge parts wrap instead of overflowing.
    std::int64_t total = 0;
    if (parts.size() == 3)
        total = std::int64_t{ParseInt32(parts[0])} * PER_SEC_ONE_HOUR + std::int64_t{ParseInt32(parts[1])} * PER_SEC_ONE_MIN +
                ParseInt32(parts[2]);
    else
        total = std::int64_t{ParseInt32(parts[0])} * PER_SEC_ONE_MIN + ParseInt32(parts[1]);
    return static_cast<int>(static_cast<std::uint32_t>(total));
}

std::string DateTimeUtils::ConvertDateTimeToText(const engine::DateTime& dateTime, std::string_view format) {
    try {
        return dateTime.ToString(format);
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ConvertDateTimeToText :") + e.what());
        return "";
    }
}

engine::DateTime DateTimeUtils::ConvertTextToDateTime(std::string_view txtDateTime, std::string_view format) {
    try {
        return engine::DateTime::ParseExact(txtDateTime, format);
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ConvertTextToDateTime :") + e.what());
        return engine::DateTime::UtcNow();
    }
}

engine::DateTime DateTimeUtils::SetHWSDateTime(const engine::DateTime& standardTime, int hour, int min, int sec) {
    engine::DateTime result = engine::DateTime::UtcNow();
    try {
        // Clamping keeps each part at two digits, as the pattern below needs: 25, 7 and -3 become
        // "230700".
        const std::string text = standardTime.ToString("yyyyMMdd") + TwoDigits(std::clamp(hour, 0, 23)) +
                                 TwoDigits(std::clamp(min, 0, 59)) + TwoDigits(std::clamp(sec, 0, 59));
        // ConvertTextToDateTime catches its own parse failures, so the catch below serves the
        // formatting step above.
        result = ConvertTextToDateTime(text, "yyyyMMddHHmmss");
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] SetHWSDateTime :") + e.what());
    }
    return result;
}

engine::DateTime DateTimeUtils::SetYMDDateTime(const engine::DateTime& standardTime, int year, int month, int day) {
    try {
        // The lower bound keeps std::to_string at four digits, which the "yyyy" of the pattern
        // needs.
        year = std::clamp(year, 1000, 9999);
        month = std::clamp(month, 1, 12);
        // Has to follow the year and month clamps, because they decide the upper bound: day 31 in
        // February 2023 becomes 28.
        day = std::clamp(day, 1, engine::DateTime::DaysInMonth(year, month));
        const std::string text = std::to_string(year) + TwoDigits(month) + TwoDigits(day);
        return engine::DateTime::ParseExact(text, "yyyyMMdd")
            .AddHours(standardTime.Hour())
            .AddMinutes(standardTime.Minute())
            .AddSeconds(standardTime.Second());
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
        return engine::DateTime::UtcNow();
    }
}
