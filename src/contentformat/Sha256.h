#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace makeover::content {

/// Incremental SHA-256 so a download can be hashed while it is written to disk.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    /// Feeds more bytes; may be called any number of times before Finish.
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    /// Ends the digest and returns it as 64 lower-case hex characters; the hasher then starts over.
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// SHA-256 of a byte string, lower-case hex.
std::string Sha256Hex(std::string_view bytes);

/// SHA-256 of a file's content, lower-case hex; throws std::runtime_error when it cannot be read.
std::string Sha256OfFile(const std::filesystem::path& file);

/// True for exactly 64 lower-case hex characters.
bool IsSha256Hex(std::string_view text);

}  // namespace makeover::content
