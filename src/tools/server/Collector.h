#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace makeover::server {

/// The JSON carried by a log-collector body: "data=" followed by the JSON text either as it is or
/// percent-encoded as a form field (possibly among other fields). Nothing when neither form parses.
std::optional<nlohmann::ordered_json> DecodeLogBody(std::string_view body);

/// Percent-decoding of one form value ('+' is a space); nothing for a broken %-escape.
std::optional<std::string> FormDecode(std::string_view text);

/// A file that receives one compact JSON value per line; safe to share between threads.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path file) : m_file(std::move(file)) {}
    /// Appends the value as one line and flushes it; false when the file cannot be written.
    bool Append(const nlohmann::ordered_json& value);
    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
};

/// Which collector requests are refused on purpose, for exercising the client's failed-event file.
class FailPolicy {
public:
    /// `every` = N refuses the N-th, 2N-th, ... request; 1 refuses all, 0 none.
    explicit FailPolicy(std::uint64_t every = 0) : m_every(every) {}
    /// Reads "always" (1) or a whole number N >= 1; throws std::invalid_argument otherwise.
    static std::uint64_t ParseEvery(std::string_view text);

    /// Counts one request (the first is 1) and tells whether it is to be refused.
    bool NextFails();

private:
    std::uint64_t m_every;
    std::atomic<std::uint64_t> m_count{0};
};

}  // namespace makeover::server
