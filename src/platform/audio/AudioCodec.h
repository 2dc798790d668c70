#pragma once
// Decoders, the resampler and the output limiter shared by the clip loader,
// the synthesizer and the mixer. Internal to the audio folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

/// Interleaved stereo from any channel layout (mono doubled, front pair of wider layouts).
std::vector<float> ToStereo(const DecodedAudio& audio);
/// Band-limited (windowed sinc) conversion of interleaved stereo; output has round(n * to / from) frames.
std::vector<float> ResampleStereo(std::span<const float> stereo, int fromRate, int toRate);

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

}  // namespace engine::audio_detail
