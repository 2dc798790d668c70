#pragma once
// Inner-loop pixel arithmetic on premultiplied RGBA8 (internal to the renderer).
// Two channels are processed per 32-bit multiply ("SWAR"): the 0x00FF00FF
// lanes leave 8 spare bits above each channel, enough for a product by 0..256.
#include <cstdint>

#include "platform/render/RenderTypes.h"

namespace engine::pixel {

/// p * a / 255 per channel, rounded exactly like (v*a + 127) / 255 would be up to +-1.
inline std::uint32_t Mul(std::uint32_t p, std::uint32_t a) {
    std::uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

/// Source-over for premultiplied pixels.
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0) return dst;
    return src + Mul(dst, 255 - sa);
}

/// a + (b - a) * f / 256 per channel, f in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline std::uint32_t Bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                              std::uint32_t fx, std::uint32_t fy) {
    return Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
}

/// A tint colour prepared for the inner loops (multiplies a premultiplied pixel).
struct Tint {
    bool identity = true;   // opaque white: the pixel is unchanged
    bool alphaOnly = true;  // white with alpha: one Mul
    std::uint32_t r = 255, g = 255, b = 255, a = 255;  // premultiplied factors 0..255

    explicit Tint(Rgba c) {
        a = c.a;
        r = (c.r * a + 127) / 255;
        g = (c.g * a + 127) / 255;
        b = (c.b * a + 127) / 255;
        identity = c == Rgba::White();
        alphaOnly = c.r == 255 && c.g == 255 && c.b == 255;
    }
    std::uint32_t Apply(std::uint32_t p) const {
        if (identity) return p;
        if (alphaOnly) return Mul(p, a);
        auto mul = [](std::uint32_t v, std::uint32_t f) { return ((v * f + 128) * 257) >> 16; };
        return mul(p & 0xFF, r) | (mul((p >> 8) & 0xFF, g) << 8) | (mul((p >> 16) & 0xFF, b) << 16) |
               (mul(p >> 24, a) << 24);
    }
};

}  // namespace engine::pixel
