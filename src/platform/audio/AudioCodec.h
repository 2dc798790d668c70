#pragma once
// Decoders, the resampler and the output limiter shared by the clip loader,
// the synthesizer and the mixer. Internal to the audio folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::audio_detail {

/// A file that is not decodable; the message says why, without the path.
struct AudioFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    /// Which decoded channels are front left and front right (formats order surround channels differently).
    int leftIndex = 0;
    int rightIndex = 1;
    std::vector<float> samples;  ///< interleaved
};

/// Parses a RIFF WAV image; throws AudioFormatError.
DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes);
/// Decodes an OGG Vorbis file; throws AudioFormatError.
DecodedAudio DecodeOgg(const std::string& path);

/// The channels a clip keeps, as 16-bit: mono stays mono, the front pair of wider layouts, and a
/// stereo sound whose two sides are the same becomes mono. `channels` receives 1 or 2.
std::vector<std::int16_t> ToClipPcm(const DecodedAudio& audio, int& channels);

/// Band-limited (Kaiser-windowed sinc) conversion from one rate to the mixer's, worked out ahead for
/// every position a whole mixer frame can fall on. Mixer frame j reads source frames around
/// j * from / to; as the ratio reduces to fromStep / phases, only `phases` distinct filters exist.
struct PolyphaseBank {
    int fromRate = 0;
    std::int64_t fromStep = 0;  ///< fromRate / gcd
    std::int64_t phases = 0;  ///< mixer rate / gcd
    int taps = 0;  ///< per phase
    int reach = 0;  ///< the first tap reads source frame i0 - reach + 1
    double scale = 1.0;  ///< cutoff as a fraction of the source rate's half
    double halfWidth = 0.0;  ///< in source frames
    std::vector<float> coefficients;  ///< phases * taps, normalised
};
/// The shared bank for a source rate (not the mixer's); null for rates whose ratio to the mixer's
/// has too many phases to tabulate, which then take the kernel directly.
std::shared_ptr<const PolyphaseBank> BankForRate(int fromRate);
/// The value at mixer position `position` (mixer frames, fractional for pitched playback) of a
/// channel of `frames` source frames at `fromRate`, read through `at(k)`.
template <class At>
float ResampleAt(const PolyphaseBank* bank, int fromRate, std::int64_t frames, double position, At&& at);
/// The windowed sinc at `u` zero crossings from its centre.
float KernelAt(double u);
/// Source taps on each side at a cutoff `scale`.
double KernelHalfWidth(double scale);
double CutoffScale(int fromRate);

/// Writes a 16-bit PCM WAV file; false when the file cannot be written.
bool WriteWav16(const std::string& path, std::span<const std::int16_t> interleaved, int rate, int channels);

/// A 16-bit PCM WAV file written as the samples come: the header's sizes are fixed up at Finish.
class WavStreamWriter {
public:
    WavStreamWriter() = default;
    ~WavStreamWriter();
    WavStreamWriter(const WavStreamWriter&) = delete;
    WavStreamWriter& operator=(const WavStreamWriter&) = delete;

    /// Creates (or empties) the file and writes the header; false when it cannot.
    bool Open(const std::string& path, int rate, int channels);
    /// Appends interleaved samples; a failure is remembered and reported by Finish.
    void Append(std::span<const std::int16_t> interleaved);
    /// Writes the final sizes and closes; false when any write failed.
    bool Finish();
    std::uint64_t dataBytes() const { return m_dataBytes; }

private:
    std::FILE* m_file = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    std::uint64_t m_dataBytes = 0;
    bool m_ok = true;
};

/// Level above which SoftLimit starts bending the signal.
inline constexpr float kLimiterKnee = 0.8f;
/// Level that SoftLimit approaches but never passes.
inline constexpr float kLimiterCeiling = 0.99f;

/// Transparent below the knee, then a tanh shoulder (same slope at the knee, so no kink) that flattens
/// out at the ceiling: however many sounds add up, the sum never clips.
inline float SoftLimit(float x) {
    const float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    constexpr float range = kLimiterCeiling - kLimiterKnee;
    const float y = kLimiterKnee + range * std::tanh((a - kLimiterKnee) / range);
    return x < 0 ? -y : y;
}

/// Float sample to 16-bit PCM, rounded and clamped.
inline std::int16_t ToPcm16(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(x * 32767.0f), -32768.0f, 32767.0f));
}

template <class At>
float ResampleAt(const PolyphaseBank* bank, int fromRate, std::int64_t frames, double position, At&& at) {
    constexpr int kMixer = 48000;
    const double whole = std::floor(position);
    if (bank && whole == position) {
        // A whole mixer frame: exact position i0 + phase / phases, one tabulated filter.
        const auto j = static_cast<std::int64_t>(whole);
        const std::int64_t num = j * bank->fromStep;
        const std::int64_t i0 = num / bank->phases;
        const float* c = bank->coefficients.data() + (num % bank->phases) * bank->taps;
        const std::int64_t first = i0 - bank->reach + 1;
        const std::int64_t lo = std::max<std::int64_t>(0, first);
        const std::int64_t hi = std::min<std::int64_t>(frames, first + bank->taps);
        float sum = 0.0f;
        for (std::int64_t k = lo; k < hi; ++k) sum += at(k) * c[k - first];
        return sum;
    }
    const double scale = bank ? bank->scale : CutoffScale(fromRate);
    const double halfWidth = bank ? bank->halfWidth : KernelHalfWidth(scale);
    const double x = position * fromRate / kMixer;
    const double fl = std::floor(x);
    const auto i0 = static_cast<std::int64_t>(fl);
    const double frac = x - fl;
    const auto reach = static_cast<std::int64_t>(std::ceil(halfWidth));
    const std::int64_t lo = std::max<std::int64_t>(0, i0 - reach + 1);
    const std::int64_t hi = std::min<std::int64_t>(frames - 1, i0 + reach);
    float sum = 0.0f;
    for (std::int64_t k = lo; k <= hi; ++k) {
        const double d = std::fabs(static_cast<double>(i0 - k) + frac);
        if (d >= halfWidth) continue;
        sum += at(k) * KernelAt(d * scale);
    }
    return sum * static_cast<float>(scale);
}

}  // namespace engine::audio_detail
