// Channel layout conversion and sample-rate conversion, done once when a
// clip is built. A Kaiser-windowed sinc keeps speech recorded at 22.05 kHz
// and music at 44.1 kHz free of the aliasing that linear interpolation adds.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioCodec.h"

namespace engine::audio_detail {
namespace {

constexpr int kZeroCrossings = 16;  // per side of the kernel
constexpr int kTableResolution = 512;  // table entries per zero crossing
constexpr double kKaiserBeta = 8.5;
constexpr double kCutoff = 0.95;  // fraction of the lower Nyquist frequency that passes

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

class Kernel {
public:
    Kernel() {
        const double norm = BesselI0(kKaiserBeta);
        for (std::size_t i = 0; i < m_table.size(); ++i) {
            const double u = static_cast<double>(i) / kTableResolution;  // in zero crossings
            const double r = u / kZeroCrossings;
            if (r >= 1.0) {
                m_table[i] = 0.0f;
                continue;
            }
            const double sinc = u == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
            m_table[i] = static_cast<float>(sinc * window);
        }
    }
    /// Kernel value at `u` zero crossings from the centre (u >= 0).
    float At(double u) const {
        const double x = u * kTableResolution;
        const auto i = static_cast<std::size_t>(x);
        if (i + 1 >= m_table.size()) return 0.0f;
        const float f = static_cast<float>(x - static_cast<double>(i));
        return m_table[i] + (m_table[i + 1] - m_table[i]) * f;
    }

private:
    std::array<float, kZeroCrossings * kTableResolution + 2> m_table{};
};

const Kernel& SharedKernel() {
    static const Kernel kernel;
    return kernel;
}

}  // namespace

std::vector<float> ToStereo(const DecodedAudio& audio) {
    const std::size_t ch = static_cast<std::size_t>(audio.channels);
    const std::size_t frames = audio.samples.size() / ch;
    std::vector<float> out(frames * 2);
    const std::size_t l = ch == 1 ? 0 : static_cast<std::size_t>(audio.leftIndex);
    const std::size_t r = ch == 1 ? 0 : static_cast<std::size_t>(audio.rightIndex);
    for (std::size_t f = 0; f < frames; ++f) {
        out[2 * f] = audio.samples[f * ch + l];
        out[2 * f + 1] = audio.samples[f * ch + r];
    }
    return out;
}

std::vector<float> ResampleStereo(std::span<const float> in, int fromRate, int toRate) {
    if (fromRate == toRate) return {in.begin(), in.end()};
    const std::int64_t inFrames = static_cast<std::int64_t>(in.size() / 2);
    const std::int64_t from = fromRate, to = toRate;
    const std::int64_t outFrames = (inFrames * to + from / 2) / from;
    const double scale = std::min(1.0, static_cast<double>(to) / static_cast<double>(from)) * kCutoff;
    const double halfWidth = kZeroCrossings / scale;  // in input frames
    const Kernel& kernel = SharedKernel();
    std::vector<float> out(static_cast<std::size_t>(outFrames) * 2);
    for (std::int64_t j = 0; j < outFrames; ++j) {
        // Exact position in input frames: i0 + frac, kept apart so long clips lose no precision.
        const std::int64_t num = j * from;
        const std::int64_t i0 = num / to;
        const double frac = static_cast<double>(num % to) / static_cast<double>(to);
        const auto reach = static_cast<std::int64_t>(std::ceil(halfWidth));
        const std::int64_t lo = std::max<std::int64_t>(0, i0 - reach + 1);
        const std::int64_t hi = std::min<std::int64_t>(inFrames - 1, i0 + reach);
        double sumL = 0.0, sumR = 0.0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            const double d = std::fabs(static_cast<double>(i0 - k) + frac);
            if (d >= halfWidth) continue;
            const double w = kernel.At(d * scale);
            sumL += in[static_cast<std::size_t>(2 * k)] * w;
            sumR += in[static_cast<std::size_t>(2 * k + 1)] * w;
        }
        out[static_cast<std::size_t>(2 * j)] = static_cast<float>(sumL * scale);
        out[static_cast<std::size_t>(2 * j + 1)] = static_cast<float>(sumR * scale);
    }
    return out;
}

}  // namespace engine::audio_detail
