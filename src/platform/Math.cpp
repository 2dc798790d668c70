/*
 * Converts colours between HTML-style text and float channels, where 255 in the text corresponds
 * to 1, and supplies the engine's random numbers. All random functions draw from one generator
 * with a fixed initial seed, so the same calls in the same order repeat the same results. That
 * generator has no lock, so concurrent calls need outside synchronisation.
 */
#include "platform/Math.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The negative result marks an invalid digit; TryParseHtmlString tests for it before it does
    // arithmetic on digits.
    return -1;
}
std::mt19937& Rng() {
    static std::mt19937 rng(20261222u);
    return rng;
}
}  // namespace

bool TryParseHtmlString(const std::string& text, Color& out) {
    static const struct {
        const char* name;
        Color c;
    } kNamed[] = {{"red", {1, 0, 0, 1}},         {"cyan", {0, 1, 1, 1}},     {"blue", {0, 0, 1, 1}},
                  {"darkblue", {0, 0, 0.627f, 1}}, {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
                  {"purple", {0.502f, 0, 0.502f, 1}}, {"yellow", {1, 1, 0, 1}},  {"lime", {0, 1, 0, 1}},
                  {"fuchsia", {1, 0, 1, 1}},       {"magenta", {1, 0, 1, 1}},  {"white", {1, 1, 1, 1}},
                  {"silver", {0.753f, 0.753f, 0.753f, 1}}, {"grey", {0.502f, 0.502f, 0.502f, 1}},
                  {"gray", {0.502f, 0.502f, 0.502f, 1}}, {"black", {0, 0, 0, 1}},  {"orange", {1, 0.647f, 0, 1}},
                  {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"maroon", {0.502f, 0, 0, 1}},
                  {"green", {0, 0.502f, 0, 1}},    {"olive", {0.502f, 0.502f, 0, 1}},
                  {"navy", {0, 0, 0.502f, 1}},     {"teal", {0, 0.502f, 0.502f, 1}},
                  {"aqua", {0, 1, 1, 1}},          {"transparent", {0, 0, 0, 0}}};
    // Must come before text[0] is examined. On each false return, out keeps its old value.
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower;
        // The cast matters because tolower is undefined for negative char values other than EOF.
        for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& n : kNamed)
            if (lower == n.name) {
                out = n.c;
                return true;
            }
        return false;
    }
    std::string hex = text.substr(1);
    for (char c : hex)
        if (HexDigit(c) < 0) return false;
    // Two digits form one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    auto byte = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.f; };
    // Multiplying by 17 doubles the digit, so "8" becomes 136, the same as "88", and "F" reaches
    // the full 255.
    auto nib = [&](size_t i) { return HexDigit(hex[i]) * 17 / 255.f; };
    // Only the length is left to check; a lone "#" has length 0 and fails in the default case.
    switch (hex.size()) {
        case 3: out = {nib(0), nib(1), nib(2), 1}; return true;
        case 4: out = {nib(0), nib(1), nib(2), nib(3)}; return true;
        case 6: out = {byte(0), byte(2), byte(4), 1}; return true;
        case 8: out = {byte(0), byte(2), byte(4), byte(6)}; return true;
        default: return false;
    }
}

std::string ToHtmlStringRGBA(const Color& c) {
    // Clamping first keeps each channel within two hex digits. A value of 0.5 gives 127.5, which
    // lround takes to 128, printed as 80.
    auto b = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

void Random::InitState(uint32_t seed) { Rng().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns its lower bound without drawing, so the generator does
    // not advance. Otherwise Range(0, 3) yields 0, 1 or 2.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Rng());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(Rng());
}

float Random::value() { return Range(0.f, 1.f); }

}  // namespace engine
