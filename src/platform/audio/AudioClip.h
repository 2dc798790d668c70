#pragma once
// A decoded sound, kept as 16-bit samples at the rate and channel count it was
// made with (mono stays mono). The mixer converts it to its own 48 kHz stereo
// as it plays, so a clip costs a quarter to an eighth of what a float stereo
// copy at the mixer rate would. Lengths and play positions are still counted in
// mixer frames: a clip lasts exactly samples() frames of the mix.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace audio_detail {
struct DecodedAudio;
struct PolyphaseBank;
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

    /// Builds a clip from interleaved samples at any rate and channel count (more than two channels keep
    /// the front pair). Null for empty input or a bad format.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                        std::span<const float> interleaved);
    /// Takes samples that already are mixer frames (48 kHz stereo interleaved); kept as mono when both
    /// sides are the same. Null when empty or odd-sized.
    static std::shared_ptr<const AudioClip> FromMixerFrames(std::string name, std::vector<float> stereo);

    /// `pcm` is interleaved at `rate` with `storedChannels` (1 or 2) channels.
    AudioClip(Private, std::string name, std::vector<std::int16_t> pcm, int rate, int storedChannels,
              int sourceChannels);
    ~AudioClip();

    /// Asset name: what clip tables look clips up by.
    const std::string& name() const { return m_name; }
    /// Always kMixerRate: the rate lengths and positions are counted in.
    int frequency() const { return kMixerRate; }
    /// Always kMixerChannels: what the mixer hears.
    int channels() const { return kMixerChannels; }
    /// Number of mixer frames the clip lasts.
    int samples() const { return static_cast<int>(m_frames); }
    /// samples() / frequency(), in seconds.
    float length() const { return static_cast<float>(lengthSeconds()); }
    /// The same length in double precision, for callers that accumulate time.
    double lengthSeconds() const { return static_cast<double>(m_frames) / kMixerRate; }
    /// Rate of the file or buffer the clip was made from: the rate it is kept at.
    int sourceFrequency() const { return m_rate; }
    /// Channel count of the file or buffer the clip was made from.
    int sourceChannels() const { return m_sourceChannels; }
    /// Channels kept: 1 (mono, or a stereo sound whose sides are the same) or 2.
    int storedChannels() const { return m_storedChannels; }
    /// Bytes of sample memory the clip holds.
    std::size_t sampleBytes() const { return m_pcm.size() * sizeof(std::int16_t); }

    /// The mixer frame at `position` (mixer frames, may be fractional) as left and right.
    /// Frames outside the clip are silent. Safe from any thread: a clip never changes.
    void FrameAt(double position, float& left, float& right) const;
    /// The whole clip as the mixer hears it: interleaved 48 kHz stereo floats.
    std::vector<float> MixerFrames() const;
    /// The same samples under another name.
    std::shared_ptr<const AudioClip> Renamed(std::string name) const;

    /// A decoder's output as a clip (the audio folder's loaders); null when it holds no frame.
    static std::shared_ptr<const AudioClip> FromDecoded(std::string name, const audio_detail::DecodedAudio& decoded);

private:
    /// A decoder's result as a clip, with the one error line a failed file gets.
    template <class Decode>
    static std::shared_ptr<const AudioClip> LoadDecoded(const std::string& path, std::string name, Decode decode);
    float Sample(std::int64_t frame, int side) const {
        return static_cast<float>(m_pcm[static_cast<std::size_t>(frame * m_storedChannels + (side < m_storedChannels ? side : 0))]) *
               (1.0f / 32767.0f);
    }

    std::string m_name;
    std::vector<std::int16_t> m_pcm;
    std::int64_t m_sourceFrames = 0;
    std::int64_t m_frames = 0;  // mixer frames
    int m_rate;
    int m_storedChannels;
    int m_sourceChannels;
    std::shared_ptr<const audio_detail::PolyphaseBank> m_bank;  // null at the mixer rate
};

/// Clip name for a file path: the file name without its last extension ("a/b/btn.wav" -> "btn").
std::string ClipNameFromPath(std::string_view path);

}  // namespace engine
