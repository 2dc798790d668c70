#pragma once
// Writes an Ogg file with a Theora picture track and a Vorbis sound track:
// what the video tool makes its clips with, and what tests make their small
// clips with. Pictures go in as RGBA8 frames, sound as interleaved float.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace makeover::video {

struct WriterSettings {
    int width = 854;
    int height = 480;
    int fpsNumerator = 24;
    int fpsDenominator = 1;
    /// Theora quality 0 to 63; 0 with a bitrate set uses the bitrate instead.
    int quality = 32;
    int bitrate = 0;
    /// At most this many frames between keyframes (seeking decodes from the keyframe before).
    int keyframeInterval = 24;
    /// Sound; 0 channels writes no sound track at all.
    int soundRate = 44100;
    int soundChannels = 2;
    /// Vorbis quality -0.1 to 1.
    float soundQuality = 0.2f;
};

class OggTheoraWriter {
public:
    /// Throws std::runtime_error when the encoders refuse the settings.
    explicit OggTheoraWriter(const WriterSettings& settings);
    ~OggTheoraWriter();
    OggTheoraWriter(const OggTheoraWriter&) = delete;
    OggTheoraWriter& operator=(const OggTheoraWriter&) = delete;

    /// One frame of width x height pixels, bytes R, G, B, A (alpha ignored), rows top to bottom.
    void AddFrame(std::span<const std::uint32_t> rgba);
    /// Sound frames, `soundChannels` floats each.
    void AddSound(std::span<const float> interleaved);
    /// Ends both tracks and returns the whole file.
    std::string Finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace makeover::video
