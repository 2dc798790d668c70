/*
 * Decodes posted log bodies into JSON, appends JSON values to a file one per line, and decides
 * which calls should be made to fail. DecodeLogBody tries the body as raw JSON first and falls
 * back to form decoding through FormDecode. The file writer and the fail policy work independently
 * of it.
 */
#include "tools/server/Collector.h"

#include <cstdio>
#include <stdexcept>

namespace makeover::server {

namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> ParseJson(std::string_view text) {
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Two more characters must follow: "%4" is refused, while "%2B" gives 2 * 16 + 11 =
            // 43, a plus sign.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<Json> DecodeLogBody(std::string_view body) {
    constexpr std::string_view kField = "data=";
    // The game sends the JSON unencoded; its strings may hold '&', '+' or '%', so that reading wins.
    if (body.substr(0, kField.size()) == kField) {
        // Splitting data={"a":"x&y"} at the '&' would cut the JSON in two, so everything after the
        // prefix is tried whole first.
        if (auto value = ParseJson(body.substr(kField.size()))) return value;
    }
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view field = body.substr(start, end - start);
        if (field.substr(0, kField.size()) == kField) {
            auto text = FormDecode(field.substr(kField.size()));
            // The first data field decides; if it does not decode, later ones are not tried.
            return text ? ParseJson(*text) : std::nullopt;
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool JsonLinesFile::Append(const Json& value) {
    // Invalid UTF-8 is replaced instead of throwing. Line breaks inside strings are escaped, so
    // each value takes exactly one line.
    const std::string line = value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::lock_guard lock(m_mutex);
    std::FILE* out = std::fopen(m_file.c_str(), "ab");
    if (!out) return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0;
    // Closed even after a failed write, and checked because closing can fail too.
    const bool closed = std::fclose(out) == 0;
    return written && closed;
}

std::uint64_t FailPolicy::ParseEvery(std::string_view text) {
    if (text == "always") return 1;
    std::uint64_t every = 0;
    // At most 18 digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (text.empty() || text.size() > 18) throw std::invalid_argument("expected \"always\" or a number >= 1");
    for (char c : text) {
        if (c < '0' || c > '9') throw std::invalid_argument("expected \"always\" or a number >= 1");
        every = every * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (every == 0) throw std::invalid_argument("expected \"always\" or a number >= 1");
    return every;
}

bool FailPolicy::NextFails() {
    const std::uint64_t number = ++m_count;
    // With m_every at 3, calls 3, 6 and 9 fail; at 1 every call does, and 0 turns failures off.
    return m_every != 0 && number % m_every == 0;
}

}  // namespace makeover::server
