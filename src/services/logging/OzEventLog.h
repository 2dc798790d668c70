#pragma once
// One event record for the maker's log server: a name, the local time it was
// made at, and optional parameters kept in the order they were added.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Json.h"

namespace Tamsel::Util {

/// A parameter value: text, an integer, a floating-point number or a boolean.
using EventLogValue = std::variant<std::string, std::int32_t, std::int64_t, float, double, bool>;

/// Event parameters in insertion order (the order they are sent in).
class EventLogData {
public:
    using Entry = std::pair<std::string, EventLogValue>;

    EventLogData() = default;
    /// Throws std::invalid_argument when a key repeats.
    EventLogData(std::initializer_list<Entry> entries);

    /// Appends; throws std::invalid_argument when the key is already there.
    void Add(std::string key, EventLogValue value);
    /// Replaces the value of an existing key in place, else appends.
    void Set(std::string key, EventLogValue value);
    /// The value of the key, or null.
    const EventLogValue* Find(std::string_view key) const;

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const EventLogData&) const = default;

private:
    std::vector<Entry> m_entries;
};

/// A value as JSON: text as a string, numbers as numbers, booleans as true or false.
engine::Json ToJson(const EventLogValue& value);

class OzEventLog {
public:
    /// The pattern of `time`.
    static constexpr const char* TIME_FORMAT = "yyyy-MM-dd HH:mm:ss";

    /// A record stamped with the current local time.
    explicit OzEventLog(std::string eventName, std::optional<EventLogData> eventData = std::nullopt);
    /// A record with a stamp of its own (one read back from the failed-event file).
    OzEventLog(std::string eventName, std::string eventTime, std::optional<EventLogData> eventData);

    std::string name;
    std::string time;
    std::optional<EventLogData> data;

    /// {"name", "time", "data"} as the failed-event file stores a record (data null when absent).
    engine::Json ToStoredJson() const;
    /// The record from its stored form; nothing when it is not one (a missing or mistyped member,
    /// a parameter that is not text, number or boolean).
    static std::optional<OzEventLog> FromStoredJson(const engine::Json& stored);
    /// {"event", "time", then every parameter under its own key} as the log server receives it.
    engine::Json ToLogJson() const;

    bool operator==(const OzEventLog&) const = default;
};

}  // namespace Tamsel::Util
