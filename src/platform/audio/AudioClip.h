#pragma once
// A decoded sound. Every clip is converted to the mixer's format when it is
// built (48 kHz, stereo, interleaved float), so the mixer never resamples
// and a clip's length is an exact number of mixer frames.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace audio_detail {
struct DecodedAudio;
}

/// Sample rate of the mixer and of every clip, in frames per second.
inline constexpr int kMixerRate = 48000;
/// Channels of the mixer and of every clip (interleaved left, right).
inline constexpr int kMixerChannels = 2;

class AudioClip {
    struct Private {};

public:
    /// Loads a .wav, .ogg or synth descriptor (.json) file; the clip is named after the file's stem.
    /// A file that does not decode gives one error line naming it and null.
    static std::shared_ptr<const AudioClip> Load(const std::string& path);
    /// Loads a RIFF WAV file (PCM 8/16/24/32-bit or float 32/64-bit); null and one error line on failure.
    static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string name = {});
    /// Loads an OGG Vorbis file; null and one error line on failure.
    static std::shared_ptr<const AudioClip> LoadOgg(const std::string& path, std::string name = {});

    /// Builds a clip from interleaved samples at any rate and channel count (mono is doubled, more than
    /// two channels keep the front pair); resampled to the mixer rate. Null for empty input or a bad format.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                        std::span<const float> interleaved);
    /// Wraps samples that already are mixer frames (48 kHz stereo interleaved); null when empty or odd-sized.
    static std::shared_ptr<const AudioClip> FromMixerFrames(std::string name, std::vector<float> stereo);

    AudioClip(Private, std::string name, std::vector<float> stereo, int sourceFrequency, int sourceChannels);

    /// Asset name: what clip tables look clips up by.
    const std::string& name() const { return m_name; }
    /// Always kMixerRate.
    int frequency() const { return kMixerRate; }
    /// Always kMixerChannels.
    int channels() const { return kMixerChannels; }
    /// Number of frames (samples per channel).
    int samples() const { return static_cast<int>(m_data.size() / kMixerChannels); }
    /// samples() / frequency(), in seconds.
    float length() const { return static_cast<float>(lengthSeconds()); }
    /// The same length in double precision, for callers that accumulate time.
    double lengthSeconds() const { return static_cast<double>(samples()) / kMixerRate; }
    /// Interleaved stereo frames.
    std::span<const float> data() const { return m_data; }
    /// Rate of the file or buffer the clip was made from, before resampling.
    int sourceFrequency() const { return m_sourceFrequency; }
    /// Channel count of the file or buffer the clip was made from.
    int sourceChannels() const { return m_sourceChannels; }

private:
    static std::shared_ptr<const AudioClip> FromDecoded(std::string name, const audio_detail::DecodedAudio& decoded);
    /// A decoder's result as a clip, with the one error line a failed file gets.
    template <class Decode>
    static std::shared_ptr<const AudioClip> LoadDecoded(const std::string& path, std::string name, Decode decode);

    std::string m_name;
    std::vector<float> m_data;
    int m_sourceFrequency;
    int m_sourceChannels;
};

/// Clip name for a file path: the file name without its last extension ("a/b/btn.wav" -> "btn").
std::string ClipNameFromPath(std::string_view path);

}  // namespace engine
