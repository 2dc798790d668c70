#pragma once
// Limits for JSON that comes from outside the program: files of the data folder, device profiles,
// answers of the network. The size and the nesting are checked before a parser sees the text, so
// a damaged or hostile file costs at most `maxBytes` of reading and never runs the stack out in a
// later copy or dump of a deeply nested value.
//
//   std::string why;
//   auto text = ReadFileWithin(path, kStateFileLimits.maxBytes, &why);
//   if (!text || !(why = CheckJsonLimits(*text, kStateFileLimits)).empty()) SetAside(path, why);
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace engine {

struct JsonLimits {
    std::size_t maxBytes;
    int maxDepth;
};

/// State files the game keeps in its data folder (preferences, the failed-event file, stored
/// version files) and small answers of the network.
inline constexpr JsonLimits kStateFileLimits{4u * 1024 * 1024, 64};
/// Templates, scenes and other content documents, built in or downloaded in a bundle; objects
/// nest a few levels per child, so the depth leaves room for deep hierarchies and no more.
inline constexpr JsonLimits kContentLimits{64u * 1024 * 1024, 128};
/// Files the user names on the command line (device profiles).
inline constexpr JsonLimits kProfileLimits{1u * 1024 * 1024, 32};

/// A text over a limit; the message says which one.
class JsonLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Empty when `text` is within the limits, else why not ("nested deeper than 64 levels").
/// Brackets inside strings do not count; the text need not be valid JSON.
std::string CheckJsonLimits(std::string_view text, const JsonLimits& limits);

/// Parses `text` once it is within the limits. Throws JsonLimitError over a limit and
/// Json::parse_error for text that is not JSON.
Json ParseJsonWithin(std::string_view text, const JsonLimits& limits);

/// The whole file when it can be read and holds at most `maxBytes`; nothing otherwise, with the
/// reason in `why` (when given). A larger file is not read past its size check.
std::optional<std::string> ReadFileWithin(const std::string& path, std::size_t maxBytes, std::string* why = nullptr);

}  // namespace engine
