/*
 * Checks JSON text with one linear scan and reads files under a byte limit. ParseJsonWithin hands
 * the text to the parser only when the scan gave no reason against it. ReadFileWithin knows
 * nothing of nesting, so its callers still have to run CheckJsonLimits on the text it returns.
 */
#include "platform/JsonLimits.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

std::string CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return "larger than " + std::to_string(limits.maxBytes) + " bytes (" + std::to_string(text.size()) + ")";
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before the comparison, so with a limit of 64 the 64th open
            // bracket passes and the 65th fails.
            if (++depth > limits.maxDepth) return "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closing bracket at depth 0 is ignored; a negative depth would let later text nest
            // deeper than the limit.
            --depth;
        }
    }
    return {};
}

Json ParseJsonWithin(std::string_view text, const JsonLimits& limits) {
    if (std::string why = CheckJsonLimits(text, limits); !why.empty()) throw JsonLimitError(why);
    return Json::parse(text);
}

std::optional<std::string> ReadFileWithin(const std::string& path, std::size_t maxBytes, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fail("does not exist");
    if (!fs::is_regular_file(status)) return fail("is not a regular file");
    // A failed size query is not an error here, because the read loop enforces the limit again.
    if (const auto size = fs::file_size(path, ec); !ec && size > maxBytes)
        return fail("is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(size) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    // Read at most one byte more than allowed: a file that grows while we read is caught too.
    std::string bytes;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail bit, yet gcount still tells how
        // many bytes arrived, so they are kept.
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) return fail("is larger than " + std::to_string(maxBytes) + " bytes");
    }
    // Only bad() means a real read error; fail() is also set by a normal end of file.
    if (in.bad()) return fail("cannot be read");
    return bytes;
}

}  // namespace engine
