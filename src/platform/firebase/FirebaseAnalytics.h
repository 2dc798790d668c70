#pragma once
// The analytics side of the Firebase SDK as the game sees it. Every logged
// event is appended as one JSON line to "analytics_events.jsonl" in the
// persistent data folder:
//
//   {"time":"2024-05-01 09:30:00","event":"main_menu","params":{"type":"Zebb_Nail"}}
//
// Parameters keep their kind: 64-bit integers and 64-bit floats as JSON
// numbers (a float always with a fraction or exponent), text as strings.
// Events are also kept in memory (the latest kCaptureLimit) for tests.
// Safe to call from any thread; the SDK's callbacks may arrive off the main one.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// One event parameter: a signed 64-bit integer, a 64-bit float or text.
struct AnalyticsParameter {
    using Value = std::variant<std::int64_t, double, std::string>;

    AnalyticsParameter(std::string parameterName, std::int64_t v) : name(std::move(parameterName)), value(v) {}
    AnalyticsParameter(std::string parameterName, int v) : name(std::move(parameterName)), value(std::int64_t{v}) {}
    AnalyticsParameter(std::string parameterName, double v) : name(std::move(parameterName)), value(v) {}
    AnalyticsParameter(std::string parameterName, std::string v) : name(std::move(parameterName)), value(std::move(v)) {}
    AnalyticsParameter(std::string parameterName, const char* v) : name(std::move(parameterName)), value(std::string(v)) {}

    std::string name;
    Value value;

    bool operator==(const AnalyticsParameter&) const = default;
};

/// One logged event as it was handed to the SDK.
struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;

    /// The parameter of that name, or null.
    const AnalyticsParameter* Find(std::string_view parameterName) const;
    /// Text of the named text parameter, or "" when there is none or it is not text.
    std::string Text(std::string_view parameterName) const;
};

class FirebaseAnalytics {
public:
    FirebaseAnalytics() = delete;

    /// The SDK's predefined screen-view event and its screen-name parameter.
    static constexpr const char* kEventScreenView = "screen_view";
    static constexpr const char* kParameterScreenName = "screen_name";
    /// The file in the persistent data folder that receives every event.
    static constexpr const char* kFileName = "analytics_events.jsonl";
    /// How many of the latest events Captured() keeps.
    static constexpr std::size_t kCaptureLimit = 10000;

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters);
    static void LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters) {
        LogEvent(name, std::span<const AnalyticsParameter>(parameters.begin(), parameters.size()));
    }
    /// The predefined screen-view event with its screen-name parameter.
    static void LogScreenView(std::string_view screenName);

    /// While off, logged events are dropped (neither written nor captured). On at start, as in the SDK.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();

    /// The events logged since the process started or the last ClearCaptured, oldest first.
    static std::vector<AnalyticsEvent> Captured();
    /// Captured events of one name.
    static std::vector<AnalyticsEvent> Captured(std::string_view name);
    static void ClearCaptured();

    /// The events file of the current persistent data folder.
    static std::string FilePath();
};

}  // namespace engine
