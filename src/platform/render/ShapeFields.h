/*
 * Reads typed values out of one JSON object and turns a missing or mistyped one into a
 * DescriptorError that starts with the object's place in the descriptor. The typed getters go
 * through Raw, which notes the key as used before checking that it exists. A caller reads
 * everything it understands, then calls Finish, which compares the object's keys with the noted
 * ones. Finish therefore has to come after the last read, optional keys included.
 */
#pragma once
// The key checker of shape sprite descriptors: every read key is remembered,
// so a misspelt key is reported instead of silently drawing something else.
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/render/RenderTypes.h"

namespace engine::shapedesc {

using json = nlohmann::json;

struct DescriptorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Reads one JSON object; Finish() fails on any key not read.
class Fields {
public:
    // Only a reference to the JSON is kept, so the object must outlive this reader.
    Fields(const json& j, std::string where) : m_j(j), m_where(std::move(where)) {
        if (!m_j.is_object()) Fail("must be an object");
    }

    [[noreturn]] void Fail(const std::string& msg) const { throw DescriptorError(m_where + ": " + msg); }
    const std::string& Where() const { return m_where; }

    // Asking does not count as reading: a key that is only tested here still fails in Finish.
    bool Has(const char* key) const { return m_j.contains(key); }
    const json& Raw(const char* key) {
        m_used.insert(key);
        if (!m_j.contains(key)) Fail(fmt::format("missing '{}'", key));
        return m_j.at(key);
    }
    float Num(const char* key) {
        const json& v = Raw(key);
        if (!v.is_number()) Fail(fmt::format("'{}' must be a number", key));
        // Checked as a double, before narrowing; the limit of a million either way also keeps a
        // later cast to int in range.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(fmt::format("'{}' is out of range", key));
        return static_cast<float>(d);
    }
    float Num(const char* key, float def) { return Has(key) ? Num(key) : (m_used.insert(key), def); }
    float Positive(const char* key, float def) {
        const float v = Num(key, def);
        // Zero is accepted; only values below it fail.
        if (v < 0) Fail(fmt::format("'{}' must not be negative", key));
        return v;
    }
    Vec2f Point(const json& v, const std::string& what) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            Fail(fmt::format("'{}' must be [x, y]", what));
        return {v[0].get<float>(), v[1].get<float>()};
    }
    Vec2f Vec(const char* key) { return Point(Raw(key), key); }
    Vec2f Vec(const char* key, Vec2f def) { return Has(key) ? Vec(key) : (m_used.insert(key), def); }
    /// A number n reads as [n, n].
    Vec2f VecOrNum(const char* key) {
        const json& v = Raw(key);
        if (v.is_number()) return {v.get<float>(), v.get<float>()};
        return Point(v, key);
    }
    Vec2f VecOrNum(const char* key, Vec2f def) { return Has(key) ? VecOrNum(key) : (m_used.insert(key), def); }
    std::vector<Vec2f> Points(const char* key) {
        const json& v = Raw(key);
        if (!v.is_array()) Fail(fmt::format("'{}' must be a list of [x, y]", key));
        std::vector<Vec2f> out;
        for (const auto& p : v) out.push_back(Point(p, key));
        return out;
    }
    std::string Str(const char* key) {
        const json& v = Raw(key);
        if (!v.is_string()) Fail(fmt::format("'{}' must be a string", key));
        return v.get<std::string>();
    }
    std::string Str(const char* key, const std::string& def) { return Has(key) ? Str(key) : (m_used.insert(key), def); }
    bool Bool(const char* key, bool def) {
        // Nothing needs noting here, since Finish looks only at keys the object has.
        if (!Has(key)) return def;
        const json& v = Raw(key);
        if (!v.is_boolean()) Fail(fmt::format("'{}' must be true or false", key));
        return v.get<bool>();
    }
    Rgba Color(const char* key) { return ParseColor(Raw(key), key); }
    // `what` only names the value in the error, so a colour inside a list can be read as well as
    // one under a key.
    Rgba ParseColor(const json& v, const std::string& what) const {
        Rgba c;
        if (!v.is_string() || !ParseHtmlColor(v.get<std::string>(), c))
            Fail(fmt::format("'{}' is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")", what));
        return c;
    }
    /// Every key not read yet is an error.
    void Finish() const {
        // Only this object's own keys are checked; a nested object needs a Fields of its own.
        // "name" and "comment" may be present without being read.
        for (const auto& [key, value] : m_j.items())
            if (!m_used.count(key) && key != "name" && key != "comment") Fail(fmt::format("unknown key '{}'", key));
    }
    // Accepts a key without looking at its value.
    void Allow(const char* key) { m_used.insert(key); }

private:
    const json& m_j;
    std::string m_where;
    std::set<std::string, std::less<>> m_used;
};

}  // namespace engine::shapedesc
