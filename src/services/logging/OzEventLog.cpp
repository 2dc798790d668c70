/*
 * Holds an event's name, time and ordered parameters and converts them to JSON in two shapes.
 * ToStoredJson nests the parameters under "data", and FromStoredJson rebuilds an event from that
 * shape; ToLogJson flattens them beside the name and time and has no reader here. Both writers
 * share ToJson, so a parameter looks the same in either.
 */
#include "services/logging/OzEventLog.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "platform/DateTime.h"

namespace Tamsel::Util {

using engine::Json;

static_assert(std::is_same_v<std::variant_alternative_t<0, EventLogValue>, std::string>,
              "text first: a string literal must become text, never a boolean");

EventLogData::EventLogData(std::initializer_list<Entry> entries) {
    // Goes through Add, so a key listed twice throws during construction.
    for (const Entry& e : entries) Add(e.first, e.second);
}

void EventLogData::Add(std::string key, EventLogValue value) {
    if (Find(key)) throw std::invalid_argument("[Exception] event parameter '" + key + "' is already there");
    m_entries.emplace_back(std::move(key), std::move(value));
}

// Overwrites where Add would throw. A replaced value keeps its original position, so the order
// stays that of first insertion.
void EventLogData::Set(std::string key, EventLogValue value) {
    for (Entry& e : m_entries) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

// Returns a pointer into the stored entries, not a copy, or null when the key is absent; it must
// not outlive this object.
const EventLogValue* EventLogData::Find(std::string_view key) const {
    for (const Entry& e : m_entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

Json ToJson(const EventLogValue& value) {
    if (const float* f = std::get_if<float>(&value)) {
        // Through its shortest text, so 0.1f is sent as 0.1 and not as 0.10000000149011612.
        char text[32];
        // to_chars writes no terminating zero, so the returned end marks where the text stops. 32
        // characters are enough for the shortest form of a float.
        const auto end = std::to_chars(text, text + sizeof text, *f).ptr;
        // Starts from the plain conversion, which remains if from_chars cannot parse the text,
        // since it leaves its target untouched on failure.
        double widened = *f;
        std::from_chars(text, end, widened);
        return Json(widened);
    }
    return std::visit([](const auto& v) { return Json(v); }, value);
}

// Takes the time at construction, so a later send still carries the moment the event was made. The
// other constructor accepts a given time, which keeps a reloaded event from being re-dated.
OzEventLog::OzEventLog(std::string eventName, std::optional<EventLogData> eventData)
    : name(std::move(eventName)), time(engine::DateTime::Now().ToString(TIME_FORMAT)), data(std::move(eventData)) {}

OzEventLog::OzEventLog(std::string eventName, std::string eventTime, std::optional<EventLogData> eventData)
    : name(std::move(eventName)), time(std::move(eventTime)), data(std::move(eventData)) {}

Json OzEventLog::ToStoredJson() const {
    Json stored = Json::object();
    stored["name"] = name;
    stored["time"] = time;
    if (data) {
        Json params = Json::object();
        for (const auto& [key, value] : *data) params[key] = ToJson(value);
        stored["data"] = std::move(params);
    } else {
        // Null records that there were no parameters at all, which FromStoredJson keeps apart from
        // an empty object.
        stored["data"] = nullptr;
    }
    return stored;
}

namespace {

std::optional<EventLogValue> ValueFromJson(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: return v.get<std::string>();
        case Json::value_t::boolean: return v.get<bool>();
        case Json::value_t::number_integer: {
            const auto n = v.get<std::int64_t>();
            // JSON does not record the integer width, so the smallest fitting type is chosen: 5
            // comes back as 32-bit even if it was stored from a 64-bit value, and -3000000000
            // stays 64-bit.
            if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(n);
            return n;
        }
        case Json::value_t::number_unsigned: {
            const auto n = v.get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return static_cast<std::int32_t>(n);
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(n);
            // Above the int64_t maximum no integer type used here fits; double keeps the magnitude
            // but may lose the low digits.
            return static_cast<double>(n);
        }
        // A float comes back as a double, because ToJson already widened it.
        case Json::value_t::number_float: return v.get<double>();
        // The writer turns a NaN or infinite number into null; it stays what it was sent as.
        case Json::value_t::null: return std::numeric_limits<double>::quiet_NaN();
        // Arrays and objects have no parameter type; the empty result makes FromStoredJson reject
        // the record.
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<OzEventLog> OzEventLog::FromStoredJson(const Json& stored) {
    if (!stored.is_object()) return std::nullopt;
    const auto name = stored.find("name");
    const auto time = stored.find("time");
    if (name == stored.end() || !name->is_string() || time == stored.end() || !time->is_string())
        return std::nullopt;
    std::optional<EventLogData> data;
    // A missing "data" and a null one both mean no parameters; anything else that is not an object
    // rejects the record.
    if (const auto d = stored.find("data"); d != stored.end() && !d->is_null()) {
        if (!d->is_object()) return std::nullopt;
        data.emplace();
        for (const auto& [key, value] : d->items()) {
            auto v = ValueFromJson(value);
            // One unreadable parameter discards the whole event, so a partly restored one is not
            // returned.
            if (!v) return std::nullopt;
            data->Set(key, std::move(*v));
        }
    }
    return OzEventLog(name->get<std::string>(), time->get<std::string>(), std::move(data));
}

Json OzEventLog::ToLogJson() const {
    Json entry = Json::object();
    entry["event"] = name;
    entry["time"] = time;
    if (data) {
        for (const auto& [key, value] : *data) {
            // The record's own two members win: a parameter may not rename or re-date the event.
            if (key == "event" || key == "time") continue;
            // Parameters sit at the top level: "main_menu" with type "Zebb_Nail" gives "event",
            // "time" and "type" side by side.
            entry[key] = ToJson(value);
        }
    }
    return entry;
}

}  // namespace Tamsel::Util
