#pragma once

// 64-bit FNV-1a: a cheap, stable hash for keys that only need to tell byte strings apart (not
// against an adversary). Stable across runs and builds, so it may name things on disk.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr std::uint64_t kFnv1aOffset = 14695981039346656037ull;
inline constexpr std::uint64_t kFnv1aPrime = 1099511628211ull;

// Folds `n` bytes into `hash` (start from kFnv1aOffset). A name of its own: an overload taking a
// pointer and a size would catch Fnv1a("text", hash) before the string form does.
inline std::uint64_t Fnv1aBytes(const void* data, std::size_t n, std::uint64_t hash = kFnv1aOffset) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * kFnv1aPrime;
    return hash;
}

constexpr std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = kFnv1aOffset) {
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kFnv1aPrime;
    return hash;
}

// One FNV step over a whole 64-bit word: chains hashes that are already mixed, in order.
constexpr std::uint64_t Fnv1aChain(std::uint64_t hash, std::uint64_t word) { return (hash ^ word) * kFnv1aPrime; }

}  // namespace engine
