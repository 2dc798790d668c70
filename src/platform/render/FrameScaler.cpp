/*
 * Resampling is split into two one-dimensional passes driven by lookup tables. Configure builds
 * one table per axis, listing for each output position the source pixels it reads (its taps) and
 * their weights. Scale uses them to blend whole source rows into a scratch row, then blends
 * columns of that row into output pixels. OutputOf and OutputRowsWithin search the same tables to
 * translate between source and output areas, relying on tap positions never decreasing. Configure
 * has to run before the others give anything useful, and again whenever a size changes.
 */
#include "platform/render/FrameScaler.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// Fills the tables for one axis; the taps of all outputs lie end to end in `weights`. Shrinking 3
// to 2 gives s = 1.5: output 0 covers [0, 1.5) and gets 171 and 85 on pixels 0 and 1, output 1
// gets 85 and 171 on pixels 1 and 2.
void FrameScaler::Axis::Build(int srcSize, int dstSize) {
    first.assign(static_cast<std::size_t>(dstSize), 0);
    count.assign(static_cast<std::size_t>(dstSize), 0);
    offset.assign(static_cast<std::size_t>(dstSize), 0);
    weights.clear();
    const double s = static_cast<double>(srcSize) / static_cast<double>(dstSize);
    std::vector<double> w;
    for (int i = 0; i < dstSize; ++i) {
        int j0 = 0;
        w.clear();
        // Equal sizes take this branch too and give a single tap of weight 256, a plain copy.
        if (s >= 1.0) {
            // The output pixel covers [lo, hi) of the source: each source pixel counts by its share.
            const double lo = i * s, hi = (i + 1) * s;
            j0 = static_cast<int>(std::floor(lo));
            // The limit keeps a product rounded slightly above srcSize from adding a tap past the
            // last pixel.
            const int j1 = std::min(srcSize, static_cast<int>(std::ceil(hi)));
            for (int j = j0; j < j1; ++j) w.push_back((std::min<double>(j + 1, hi) - std::max<double>(j, lo)) / s);
        } else {
            // Growing: the two source pixels around the output pixel's centre.
            const double c = (i + 0.5) * s - 0.5;
            // Growing 2 to 4 gives centres -0.25, 0.25, 0.75 and 1.25. The outer two have a
            // neighbour missing and take the edge pixel whole; the inner two get weights 192, 64
            // and 64, 192.
            j0 = static_cast<int>(std::floor(c));
            const double f = c - j0;
            if (j0 < 0) {
                j0 = 0;
                w = {1.0};
            } else if (j0 + 1 >= srcSize) {
                j0 = srcSize - 1;
                w = {1.0};
            } else {
                w = {1.0 - f, f};
            }
        }
        // Fixed point that sums to exactly 256, the rounding error given to the largest tap.
        std::vector<int> q(w.size());
        int sum = 0;
        std::size_t big = 0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            q[k] = static_cast<int>(std::lround(w[k] * 256.0));
            sum += q[k];
            if (w[k] > w[big]) big = k;
        }
        // Three equal taps round to 85 each, 255 in all, so the first becomes 86. An exact 256
        // keeps a flat colour unchanged, as (v * 256 + 128) >> 8 is v, and bounds the 16-bit sums
        // in Scale.
        q[big] += 256 - sum;
        // Taps that round to nothing at either end read nothing.
        std::size_t a = 0, b = q.size();
        while (a + 1 < b && q[a] == 0) ++a;
        while (b > a + 1 && q[b - 1] == 0) --b;
        // Trimming a leading tap moves the first pixel read along with it. At least one tap is
        // left, so `count` is never 0.
        first[static_cast<std::size_t>(i)] = j0 + static_cast<int>(a);
        count[static_cast<std::size_t>(i)] = static_cast<int>(b - a);
        offset[static_cast<std::size_t>(i)] = static_cast<int>(weights.size());
        for (std::size_t k = a; k < b; ++k) weights.push_back(static_cast<std::uint16_t>(q[k]));
    }
}

// Two binary searches: the first output whose taps end after a, then, from there on, the first
// whose taps begin at or after b. Starting the second at `lo` means hi is never below lo; equal
// values mean no output reads the range.
void FrameScaler::Axis::OutputsReading(int a, int b, int& lo, int& hi) const {
    // Both ends of the taps grow with the output index.
    const int n = static_cast<int>(first.size());
    int l = 0, h = n;
    while (l < h) {
        const int mid = (l + h) / 2;
        if (first[static_cast<std::size_t>(mid)] + count[static_cast<std::size_t>(mid)] > a) h = mid;
        else l = mid + 1;
    }
    lo = l;
    h = n;
    while (l < h) {
        const int mid = (l + h) / 2;
        if (first[static_cast<std::size_t>(mid)] >= b) h = mid;
        else l = mid + 1;
    }
    hi = l;
}

void FrameScaler::Configure(int srcW, int srcH, int dstW, int dstH) {
    // Raising sizes to 1 avoids a division by zero in Build. The raised values are stored, so
    // ConfiguredFor compares against them.
    m_srcW = std::max(1, srcW), m_srcH = std::max(1, srcH);
    m_dstW = std::max(1, dstW), m_dstH = std::max(1, dstH);
    m_x.Build(m_srcW, m_dstW);
    m_y.Build(m_srcH, m_dstH);
    // When no column has more than two taps they take the paired path: the weights of each, four
    // lanes apiece (a single tap reads its neighbour, or the spare lanes past the row, by zero).
    m_pairs = true;
    m_pairWeights.assign(static_cast<std::size_t>(m_dstW) * 8, 0);
    for (std::size_t x = 0; x < static_cast<std::size_t>(m_dstW) && m_pairs; ++x) {
        const int n = m_x.count[x];
        // The choice rests on tap counts, not on the ratio: 9 to 5 shrinks by 1.8, yet column 1
        // covers [1.8, 3.6) and needs three taps. The loop then stops, leaving the pair table
        // incomplete, which is harmless because Scale reads it only when m_pairs is set.
        m_pairs = n <= 2;
        const std::uint16_t* w = m_x.weights.data() + m_x.offset[x];
        for (int lane = 0; lane < 4; ++lane) {
            m_pairWeights[x * 8 + static_cast<std::size_t>(lane)] = w[0];
            m_pairWeights[x * 8 + 4 + static_cast<std::size_t>(lane)] = n == 2 ? w[1] : 0;
        }
    }
}

// Asks for containment, where OutputsReading asks for overlap. With 6 rows scaled to 4, the output
// rows read [0,2), [1,3), [3,5) and [4,6). Source rows [0, 2) yield output row 0 and [2, 6) yield
// rows 2 and 3; row 1 straddles the cut and belongs to neither, so a caller working in bands must
// handle such rows separately.
void FrameScaler::OutputRowsWithin(int a, int b, int& lo, int& hi) const {
    // Both ends of the taps grow with the output row.
    int l = 0, h = m_dstH;
    while (l < h) {
        const int mid = (l + h) / 2;
        if (SourceRowsBegin(mid) >= a) h = mid;
        else l = mid + 1;
    }
    lo = l;
    h = m_dstH;
    while (l < h) {
        const int mid = (l + h) / 2;
        if (SourceRowsEnd(mid) > b) h = mid;
        else l = mid + 1;
    }
    hi = l;
}

// The axes are independent, so the two ranges together form the exact rectangle. In a 3x3 to 2x2
// scaling, source pixel (0, 0) affects one output pixel, while (1, 1) affects all four.
PixelRect FrameScaler::OutputOf(PixelRect src) const {
    src = src.Intersect({0, 0, m_srcW, m_srcH});
    if (src.Empty() || m_dstW <= 0) return {};
    int x0, x1, y0, y1;
    m_x.OutputsReading(src.x, src.Right(), x0, x1);
    m_y.OutputsReading(src.y, src.Bottom(), y0, y1);
    // A source pixel whose weights were all trimmed away is read by no output, which leaves a
    // range empty.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Each output row is computed on its own: vertical blend into `column`, then horizontal blend into
// `dst`, rounding to 8 bits after each. The vector and scalar paths use the same arithmetic, so a
// pixel's value does not depend on where `out` begins or ends. Both `src` and `dst` point at pixel
// (0, 0) of their whole images.
void FrameScaler::Scale(const std::uint32_t* src, std::size_t srcStride, std::uint32_t* dst, std::size_t dstStride,
                        PixelRect out, bool swapRedBlue) const {
    out = out.Intersect({0, 0, m_dstW, m_dstH});
    if (out.Empty()) return;
    const auto ox = static_cast<std::size_t>(out.x), oxEnd = static_cast<std::size_t>(out.Right());
    const int sx0 = m_x.first[ox];
    // Tap ends grow with the column, so the last column's end bounds them all.
    const int sx1 = m_x.first[oxEnd - 1] + m_x.count[oxEnd - 1];
    const std::size_t bytes = static_cast<std::size_t>(sx1 - sx0) * 4;
    // The source columns of this rectangle after the vertical pass, one 16-bit lane per channel.
    thread_local std::vector<std::uint16_t> column;
    // One lane per source byte, plus spare lanes because the paired path loads two pixels even at
    // the last source column. Being per thread, the buffer lets several threads scale different
    // rectangles at once.
    column.resize(bytes + 16);
    std::uint16_t* col = column.data();
    for (int y = out.y; y < out.Bottom(); ++y) {
        const auto yi = static_cast<std::size_t>(y);
        const int rows = m_y.count[yi];
        const std::uint16_t* wy = m_y.weights.data() + m_y.offset[yi];
        const auto* row0 = reinterpret_cast<const std::uint8_t*>(src + static_cast<std::size_t>(m_y.first[yi]) * srcStride + sx0);
        const std::size_t rowBytes = srcStride * 4;
        std::size_t k = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
        if (rows == 2) {
            // The common case of shrinking by less than two: two rows, weights held in registers.
            const __m128i w0 = _mm_set1_epi16(static_cast<short>(wy[0])), w1 = _mm_set1_epi16(static_cast<short>(wy[1]));
            const std::uint8_t* row1 = row0 + rowBytes;
            for (; k + 16 <= bytes; k += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + k));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + k));
                const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1));
                const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w0),
                                                 _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(col + k), _mm_srli_epi16(_mm_add_epi16(lo, half), 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(col + k + 8), _mm_srli_epi16(_mm_add_epi16(hi, half), 8));
            }
        }
        // Handles other row counts, four pixels at a time; after the two-row loop nothing is left
        // for it.
        for (; k + 16 <= bytes; k += 16) {
            // Weights sum to 256, so a lane reaches at most 255 * 256 + 128 = 65408 and fits 16
            // unsigned bits.
            __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
            for (int t = 0; t < rows; ++t) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + t * rowBytes + k));
                const __m128i w = _mm_set1_epi16(static_cast<short>(wy[t]));
                lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), w));
                hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), w));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + k), _mm_srli_epi16(_mm_add_epi16(lo, half), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + k + 8), _mm_srli_epi16(_mm_add_epi16(hi, half), 8));
        }
#endif
        // Finishes the bytes that do not fill a 16-byte block, or the whole row without SSE2, so
        // no load reaches beyond the needed source columns.
        for (; k < bytes; ++k) {
            unsigned acc = 0;
            for (int t = 0; t < rows; ++t) acc += wy[t] * row0[t * rowBytes + k];
            col[k] = static_cast<std::uint16_t>((acc + 128) >> 8);
        }

        std::uint32_t* d = dst + yi * dstStride;
#if defined(__SSE2__)
        if (m_pairs) {
            // Every output pixel reads two neighbours (any shrink by less than two): one load,
            // one multiply by both weights, the halves added.
            const __m128i* wv = reinterpret_cast<const __m128i*>(m_pairWeights.data());
            for (std::size_t x = ox; x < oxEnd; ++x) {
                const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + static_cast<std::size_t>(m_x.first[x] - sx0) * 4));
                const __m128i prod = _mm_mullo_epi16(two, _mm_loadu_si128(wv + x));
                // Adds the second pixel's weighted channels to the first's. Values 200 and 100
                // with weights 171 and 85 give 42700, which rounds to 167.
                __m128i acc = _mm_add_epi16(prod, _mm_unpackhi_epi64(prod, prod));
                acc = _mm_srli_epi16(_mm_add_epi16(acc, half), 8);
                // Exchanges lanes 0 and 2, leaving green and alpha in place.
                if (swapRedBlue) acc = _mm_shufflelo_epi16(acc, _MM_SHUFFLE(3, 0, 1, 2));
                d[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc))) | 0xFF000000u;
            }
            continue;
        }
#endif
        for (std::size_t x = ox; x < oxEnd; ++x) {
            const int taps = m_x.count[x];
            const std::uint16_t* wx = m_x.weights.data() + m_x.offset[x];
            const std::uint16_t* c = col + static_cast<std::size_t>(m_x.first[x] - sx0) * 4;
#if defined(__SSE2__)
            // Columns with more taps accumulate one pixel at a time; the 8-byte load takes exactly
            // one pixel's four lanes.
            __m128i acc = _mm_setzero_si128();
            for (int t = 0; t < taps; ++t)
                acc = _mm_add_epi16(acc, _mm_mullo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 4 * t)),
                                                         _mm_set1_epi16(static_cast<short>(wx[t]))));
            acc = _mm_srli_epi16(_mm_add_epi16(acc, half), 8);
            if (swapRedBlue) acc = _mm_shufflelo_epi16(acc, _MM_SHUFFLE(3, 0, 1, 2));
            d[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc))) | 0xFF000000u;
#else
            // Alpha is not accumulated, since the output's is set to 255 regardless.
            unsigned ch[3] = {0, 0, 0};
            for (int t = 0; t < taps; ++t)
                for (int i = 0; i < 3; ++i) ch[i] += wx[t] * c[4 * t + i];
            for (unsigned& v : ch) v = (v + 128) >> 8;
            if (swapRedBlue) std::swap(ch[0], ch[2]);
            d[x] = ch[0] | (ch[1] << 8) | (ch[2] << 16) | 0xFF000000u;
#endif
        }
    }
}

}  // namespace engine
