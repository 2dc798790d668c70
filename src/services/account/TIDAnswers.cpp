/*
 * Reads answers in two steps: ParseAnswer opens the envelope, then one of the value parsers reads
 * the JSON text held inside its value. Both steps go through ParseObject, which applies the size
 * and depth limits and accepts objects only. MakeAnswer builds the envelope that ParseAnswer takes
 * apart.
 */
#include "services/account/TIDAnswers.h"

#include <nlohmann/json.hpp>

namespace Kestrano::Tid {

namespace {

using Json = nlohmann::json;

// Answers are flat; anything nested deeper than this is not one of ours.
constexpr int kMaxDepth = 8;

std::optional<Json> ParseObject(std::string_view text) {
    if (text.size() > kMaxAnswerLength) return std::nullopt;
    int depth = 0;
    bool tooDeep = false;
    Json value = Json::parse(
        text,
        [&](int d, Json::parse_event_t event, Json&) {
            if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
                // The outermost object comes with d = 0 and counts as depth 1, so eight levels
                // pass and a ninth sets tooDeep. Returning false merely discards values; the flag
                // is what rejects the whole text.
                depth = d + 1;
                if (depth > kMaxDepth) tooDeep = true;
            }
            return !tooDeep;
        },
        /*allow_exceptions=*/false);
    if (tooDeep || value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<TIDAnswer> ParseAnswer(std::string_view message) {
    if (message.size() < 2) return std::nullopt;
    auto json = ParseObject(message);
    if (!json) return std::nullopt;
    auto id = json->find("identifier");
    auto value = json->find("value");
    if (id == json->end() || !id->is_string() || value == json->end() || !value->is_string()) return std::nullopt;
    return TIDAnswer{id->get<std::string>(), value->get<std::string>()};
}

TIDCallbackResult ParseCallbackValue(std::string_view value) {
    auto json = ParseObject(value);
    if (!json) return {};
    TIDCallbackResult out;
    // Each member is read on its own: one that is missing or of another type keeps its default.
    if (auto it = json->find("success"); it != json->end() && it->is_boolean()) out.success = it->get<bool>();
    if (auto it = json->find("accessToken"); it != json->end() && it->is_string()) {
        out.accessToken = it->get<std::string>();
    }
    return out;
}

bool ParseBooleanValue(std::string_view value) {
    auto json = ParseObject(value);
    if (!json) return false;
    auto it = json->find("result");
    return it != json->end() && it->is_boolean() && it->get<bool>();
}

std::optional<int> ParseStatusValue(std::string_view value) {
    auto json = ParseObject(value);
    if (!json) return std::nullopt;
    auto it = json->find("status");
    if (it == json->end() || !it->is_number_integer()) return std::nullopt;
    // Read as 64 bits so that the range is tested before narrowing: 3000000000 gives nothing
    // instead of a wrapped int.
    const auto status = it->get<std::int64_t>();
    if (status < INT32_MIN || status > INT32_MAX) return std::nullopt;
    return static_cast<int>(status);
}

std::string MakeAnswer(std::string_view identifier, std::string_view value) {
    return Json{{"identifier", identifier}, {"value", value}}.dump();
}

}  // namespace Kestrano::Tid
