/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and renders them as hex. The string and
 * file helpers both run one local hasher through Update and then FinishHex, and OpenSSL failures
 * surface as exceptions.
 */
#include "contentformat/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <stdexcept>

namespace makeover::content {

struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;

    State() : ctx(EVP_MD_CTX_new()) {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
            // A throwing constructor skips the destructor, so the context is released here;
            // freeing null is harmless.
            EVP_MD_CTX_free(ctx);
            throw std::runtime_error("[Content] cannot start a SHA-256 digest");
        }
    }
    ~State() { EVP_MD_CTX_free(ctx); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {}
// Defaulted here because unique_ptr needs State complete to delete it. A moved-from hasher has
// null state and may only be destroyed or assigned to.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(const void* data, std::size_t size) {
    if (size == 0) return;
    if (EVP_DigestUpdate(m_state->ctx, data, size) != 1) {
        throw std::runtime_error("[Content] SHA-256 update failed");
    }
}

std::string Sha256::FinishHex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A finalised context takes no more data until it is initialised again.
    if (EVP_DigestFinal_ex(m_state->ctx, digest.data(), &length) != 1 ||
        EVP_DigestInit_ex(m_state->ctx, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("[Content] SHA-256 finish failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: 0x3a becomes "3a".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hasher;
    hasher.Update(bytes);
    return hasher.FinishHex();
}

std::string Sha256OfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("[Content] cannot read " + file.string());
    Sha256 hasher;
    std::array<char, 64 * 1024> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read is usually short: 100000 bytes arrive as 65536, then 34464, which sets eof
        // and ends the loop.
        hasher.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end also sets failbit, so only badbit signals an error.
    if (in.bad()) throw std::runtime_error("[Content] read error in " + file.string());
    return hasher.FinishHex();
}

bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace makeover::content
