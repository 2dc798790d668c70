#pragma once
// Conversions between times and their texts that the services share: play
// times as "mm:ss" / "hh:mm:ss", instants through the patterns of DateTime
// ("yyyy-MM-dd HH:mm:ss" in log records, "yyyyMMddHHmmss" for stored instants,
// "yyyyMMdd", "yyyy.MM.dd"). The date-time conversions never throw: they log
// the reason and fall back, so a bad stored value cannot stop a caller.
#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

class DateTimeUtils {
public:
    DateTimeUtils() = delete;

    static constexpr int PER_SEC_ONE_MIN = 60;
    static constexpr int PER_SEC_ONE_HOUR = 3600;
    static constexpr char SPLIT_TEXT_TIME = ':';

    /// "mm:ss" below an hour, else "hh:mm:ss"; every part at least two digits (100 hours give "100:00:00").
    static std::string ConvertTimeSecondsToText(int timeSeconds);
    /// -1 for an absent or empty text or one without ':'; "h:m:s" with three parts, else parts[0] * 60 + parts[1].
    /// Throws engine::FormatError when a part it reads is not a 32-bit decimal integer.
    static int ConvertTextToTimeSeconds(const std::optional<std::string>& timeText);
    /// The formatted text, or "" after logging the reason.
    static std::string ConvertDateTimeToText(const engine::DateTime& dateTime, std::string_view format);
    /// The exactly parsed value, or the current UTC time after logging the reason.
    static engine::DateTime ConvertTextToDateTime(std::string_view txtDateTime, std::string_view format);
    /// The calendar date of `standardTime` at hour:min:sec, each clamped into its range (hour 0..23, others 0..59).
    static engine::DateTime SetHWSDateTime(const engine::DateTime& standardTime, int hour, int min, int sec);
    /// The given date (year clamped to 1000..9999, month to 1..12, day to the month's days) at the
    /// whole-second time of day of `standardTime`.
    static engine::DateTime SetYMDDateTime(const engine::DateTime& standardTime, int year, int month, int day);
};
