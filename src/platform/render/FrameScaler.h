#pragma once
// Resamples an opaque frame into an output of another size, for a window whose size is not the
// frame's. Shrinking averages the area each output pixel covers, so thin lines and small text
// never fall between samples; growing interpolates bilinearly. Weights are worked out once per
// pair of sizes (fixed point, 1/256), and any rectangle of the output can be redone on its own
// with the same result as the whole: a frame with a few changed tiles costs only those.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace engine {

class FrameScaler {
public:
    /// Prepares the weights for a source of srcW x srcH pixels into dstW x dstH (all >= 1).
    void Configure(int srcW, int srcH, int dstW, int dstH);
    bool ConfiguredFor(int srcW, int srcH, int dstW, int dstH) const {
        return srcW == m_srcW && srcH == m_srcH && dstW == m_dstW && dstH == m_dstH;
    }
    int OutputWidth() const { return m_dstW; }
    int OutputHeight() const { return m_dstH; }

    /// The source rows [begin, end) that output row `y` reads.
    int SourceRowsBegin(int y) const { return m_y.first[static_cast<std::size_t>(y)]; }
    int SourceRowsEnd(int y) const {
        const auto i = static_cast<std::size_t>(y);
        return m_y.first[i] + m_y.count[i];
    }
    /// The output rows [lo, hi) that read only source rows inside [a, b).
    void OutputRowsWithin(int a, int b, int& lo, int& hi) const;
    /// The output pixels whose value reads any pixel of `src` (source coordinates).
    PixelRect OutputOf(PixelRect src) const;

    /// Writes the output pixels of `out` (output coordinates, inside the output): `dst` points at
    /// output pixel (0, 0), strides are in pixels. Pixels are R, G, B, A in memory, or B, G, R, A
    /// with `swapRedBlue` (the layout of most window surfaces); alpha is written as 255.
    void Scale(const std::uint32_t* src, std::size_t srcStride, std::uint32_t* dst, std::size_t dstStride, PixelRect out,
               bool swapRedBlue) const;

private:
    /// Per output pixel of one axis: the first source pixel read and how many; their weights
    /// (summing to 256) are at `offset`.
    struct Axis {
        std::vector<int> first, count, offset;
        std::vector<std::uint16_t> weights;
        void Build(int srcSize, int dstSize);
        /// The output range [lo, hi) whose taps reach [a, b) of the source.
        void OutputsReading(int a, int b, int& lo, int& hi) const;
    };

    int m_srcW = 0, m_srcH = 0, m_dstW = 0, m_dstH = 0;
    Axis m_x, m_y;
    bool m_pairs = false;  // every column reads one or two neighbouring pixels
    std::vector<std::uint16_t> m_pairWeights;
};

}  // namespace engine
