#include "platform/Fnv1a.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The published 64-bit FNV-1a values: a wrong offset or prime changes every one of them, and
// hand-over socket names made by an older build would no longer be found.
TEST(Fnv1a, MatchesThePublishedValues) {
    const struct {
        std::string_view text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::Fnv1a(c.text), c.hash) << c.text;
        EXPECT_EQ(engine::Fnv1aBytes(c.text.data(), c.text.size()), c.hash) << c.text;
    }
    // Hashing in pieces gives the hash of the whole.
    EXPECT_EQ(engine::Fnv1a("bar", engine::Fnv1a("foo")), engine::Fnv1a("foobar"));
}

}  // namespace
