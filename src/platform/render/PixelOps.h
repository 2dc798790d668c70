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

// --- spans: blend a row of premultiplied pixels, four at a time where SSE2 exists ---
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::pixel {

#if defined(__SSE2__)
namespace simd {
// x / 255 rounded, for 16-bit lanes holding products of two bytes.
inline __m128i Div255(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// Broadcasts each pixel's alpha (or 255 - alpha) to its four 16-bit channel lanes.
inline void AlphaLanes(__m128i alpha32, __m128i& lo, __m128i& hi) {
    const __m128i a2 = _mm_or_si128(alpha32, _mm_slli_epi32(alpha32, 16));
    lo = _mm_unpacklo_epi32(a2, a2);
    hi = _mm_unpackhi_epi32(a2, a2);
}
inline __m128i Over4(__m128i dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
    __m128i ilo, ihi;
    AlphaLanes(inv, ilo, ihi);
    const __m128i dlo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), ilo));
    const __m128i dhi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), ihi));
    return _mm_add_epi8(src, _mm_packus_epi16(dlo, dhi));
}
// Multiplies every pixel by per-channel factors (lanes r, g, b, a repeated).
inline __m128i Scale4(__m128i p, __m128i factors) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), factors));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), factors));
    return _mm_packus_epi16(lo, hi);
}
}  // namespace simd
#endif

/// Bilinear sample of columns i0, i1 in rows r0, r1 (weights 0..256).
inline std::uint32_t BilinearAt(const std::uint32_t* r0, const std::uint32_t* r1, int i0, int i1, std::uint32_t fx,
                                std::uint32_t fy) {
#if defined(__SSE2__)
    __m128i a, b;
    if (i1 == i0 + 1) {
        a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + i0));
        b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + i0));
    } else {
        a = _mm_set_epi32(0, 0, static_cast<int>(r0[i1]), static_cast<int>(r0[i0]));
        b = _mm_set_epi32(0, 0, static_cast<int>(r1[i1]), static_cast<int>(r1[i0]));
    }
    const __m128i zero = _mm_setzero_si128();
    a = _mm_unpacklo_epi8(a, zero);
    b = _mm_unpacklo_epi8(b, zero);
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<short>(256 - fy))),
                                                   _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(fy)))),
                                     8);
    const short gx = static_cast<short>(256 - fx), hx = static_cast<short>(fx);
    __m128i m = _mm_mullo_epi16(v, _mm_set_epi16(hx, hx, hx, hx, gx, gx, gx, gx));
    m = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(m, m)));
#else
    return Bilinear(r0[i0], r0[i1], r1[i0], r1[i1], fx, fy);
#endif
}

/// Two bilinear samples at once; each needs its columns i and i+1 and both rows valid.
inline void BilinearPair(const std::uint32_t* a0, const std::uint32_t* a1, int ia, std::uint32_t fxa, std::uint32_t fya,
                         const std::uint32_t* b0, const std::uint32_t* b1, int ib, std::uint32_t fxb, std::uint32_t fyb,
                         std::uint32_t* out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0 + ia)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0 + ib)));
    const __m128i bot = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1 + ia)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b1 + ib)));
    auto lanes = [](std::uint32_t lo, std::uint32_t hi) {
        // Four 16-bit lanes of `lo`, then four of `hi`.
        const __m128i l = _mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(lo)), 0);
        const __m128i h = _mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(hi)), 0);
        return _mm_unpacklo_epi64(l, h);
    };
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i wyA = _mm_shuffle_epi32(lanes(fya, fya), 0x44), wyB = _mm_shuffle_epi32(lanes(fyb, fyb), 0x44);
    const __m128i va = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), _mm_sub_epi16(k256, wyA)),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(bot, zero), wyA)),
                                      8);
    const __m128i vb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), _mm_sub_epi16(k256, wyB)),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(bot, zero), wyB)),
                                      8);
    const __m128i ma = _mm_mullo_epi16(va, lanes(256 - fxa, fxa));
    const __m128i mb = _mm_mullo_epi16(vb, lanes(256 - fxb, fxb));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(ma, mb), _mm_unpackhi_epi64(ma, mb)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(sum, sum));
#else
    out[0] = Bilinear(a0[ia], a0[ia + 1], a1[ia], a1[ia + 1], fxa, fya);
    out[1] = Bilinear(b0[ib], b0[ib + 1], b1[ib], b1[ib + 1], fxb, fyb);
#endif
}

/// dst[i] = Over(dst[i], tint(src[i])) for n pixels.
inline void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, int n, const Tint& tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i factors = _mm_set_epi16(static_cast<short>(tint.a), static_cast<short>(tint.b), static_cast<short>(tint.g),
                                          static_cast<short>(tint.r), static_cast<short>(tint.a), static_cast<short>(tint.b),
                                          static_cast<short>(tint.g), static_cast<short>(tint.r));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
        if (!tint.identity) {
            s = simd::Scale4(s, factors);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), simd::Over4(d, s));
    }
#endif
    for (; i < n; ++i)
        if (src[i] >> 24) dst[i] = Over(dst[i], tint.Apply(src[i]));
}

}  // namespace engine::pixel
