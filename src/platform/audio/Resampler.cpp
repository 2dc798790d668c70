// Channel layout conversion when a clip is built, and the sample-rate
// conversion the mixer does as it plays. A Kaiser-windowed sinc keeps speech
// recorded at 22.05 kHz and music at 44.1 kHz free of the aliasing that linear
// interpolation adds; tabulated per phase, a mixer frame costs one short dot
// product per channel.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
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

std::vector<std::int16_t> ToClipPcm(const DecodedAudio& audio, int& channels) {
    const std::size_t ch = static_cast<std::size_t>(audio.channels);
    const std::size_t frames = audio.samples.size() / ch;
    const std::size_t l = ch == 1 ? 0 : static_cast<std::size_t>(audio.leftIndex);
    const std::size_t r = ch == 1 ? 0 : static_cast<std::size_t>(audio.rightIndex);
    std::vector<std::int16_t> out(frames * 2);
    bool same = true;
    for (std::size_t f = 0; f < frames; ++f) {
        out[2 * f] = ToPcm16(audio.samples[f * ch + l]);
        out[2 * f + 1] = ToPcm16(audio.samples[f * ch + r]);
        same = same && out[2 * f] == out[2 * f + 1];
    }
    channels = same ? 1 : 2;
    if (same) {
        for (std::size_t f = 0; f < frames; ++f) out[f] = out[2 * f];
        out.resize(frames);
        out.shrink_to_fit();
    }
    return out;
}

float KernelAt(double u) { return SharedKernel().At(u); }

double CutoffScale(int fromRate) { return std::min(1.0, 48000.0 / static_cast<double>(fromRate)) * kCutoff; }

double KernelHalfWidth(double scale) { return kZeroCrossings / scale; }

std::shared_ptr<const PolyphaseBank> BankForRate(int fromRate) {
    // Past this many phases a table would cost more memory than the clips it serves.
    constexpr std::int64_t kMaxPhases = 4096;
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const PolyphaseBank>> banks;
    std::lock_guard lock(mutex);
    if (auto it = banks.find(fromRate); it != banks.end()) return it->second;
    const std::int64_t g = std::gcd<std::int64_t>(fromRate, 48000);
    auto bank = std::make_shared<PolyphaseBank>();
    bank->fromRate = fromRate;
    bank->fromStep = fromRate / g;
    bank->phases = 48000 / g;
    if (bank->phases > kMaxPhases) return banks[fromRate] = nullptr;
    bank->scale = CutoffScale(fromRate);
    bank->halfWidth = KernelHalfWidth(bank->scale);
    bank->reach = static_cast<int>(std::ceil(bank->halfWidth));
    bank->taps = 2 * bank->reach;
    bank->coefficients.assign(static_cast<std::size_t>(bank->phases * bank->taps), 0.0f);
    const Kernel& kernel = SharedKernel();
    for (std::int64_t p = 0; p < bank->phases; ++p) {
        const double frac = static_cast<double>(p) / static_cast<double>(bank->phases);
        for (int t = 0; t < bank->taps; ++t) {
            // Tap t reads source frame i0 - reach + 1 + t, at distance |reach - 1 - t + frac|.
            const double d = std::fabs(static_cast<double>(bank->reach - 1 - t) + frac);
            if (d >= bank->halfWidth) continue;
            bank->coefficients[static_cast<std::size_t>(p * bank->taps + t)] =
                static_cast<float>(kernel.At(d * bank->scale) * bank->scale);
        }
    }
    return banks[fromRate] = std::move(bank);
}

}  // namespace engine::audio_detail
