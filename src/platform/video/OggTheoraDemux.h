#pragma once
// Reading an Ogg file that carries one Theora picture track and one Vorbis
// sound track: every page is checked, the picture packets are kept (they are
// small next to decoded frames) and the sound is decoded whole, so that a
// player can seek to any frame and clock itself by its sound.
//
// Files come from downloaded bundles and built-in resources; everything a file
// says about itself is capped before it is used (picture size, frame count,
// sound length), and any damage is a VideoFormatError with a clear message.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A video file that cannot be played; what() says why in words a log reader understands.
class VideoFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Limits on what a video file may ask for.
struct VideoLimits {
    std::size_t maxFileBytes = 256u << 20;
    int maxPictureSide = 4096;
    int maxFrames = 30 * 60 * 60;       ///< an hour at 30 frames per second
    double maxSoundSeconds = 60 * 60;
    int maxSoundChannels = 8;
};

/// One compressed picture packet: where its bytes are and what frame it is.
struct TheoraPacket {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool keyframe = false;
};

/// Everything a player needs from a file, shared read-only between its threads.
struct DemuxedVideo {
    // Picture: the coded frame and the visible region inside it.
    int frameWidth = 0, frameHeight = 0;
    int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
    int fpsNumerator = 0, fpsDenominator = 1;
    /// 0: 4:2:0, 2: 4:2:2, 3: 4:4:4 (the Theora pixel formats).
    int pixelFormat = 0;
    /// The three Theora header packets, then the picture packets, each frame one packet.
    std::vector<std::string> headers;
    std::string packetBytes;
    std::vector<TheoraPacket> frames;

    // Sound: decoded, interleaved float.
    int soundRate = 0;
    int soundChannels = 0;
    std::vector<float> sound;

    double FrameRate() const { return static_cast<double>(fpsNumerator) / fpsDenominator; }
    int FrameCount() const { return static_cast<int>(frames.size()); }
    /// Frames / frame rate.
    double LengthSeconds() const { return FrameCount() / FrameRate(); }
    /// The last keyframe at or before `frame` (0 when none is earlier).
    int KeyframeAtOrBefore(int frame) const;
    std::string_view PacketData(int frame) const {
        const TheoraPacket& p = frames[static_cast<std::size_t>(frame)];
        return std::string_view(packetBytes).substr(p.offset, p.size);
    }
};

/// Reads a whole file; throws VideoFormatError for anything that is not a complete Ogg file with one
/// Theora and one Vorbis track and at least one frame.
std::shared_ptr<DemuxedVideo> DemuxOggTheora(std::string_view bytes, const VideoLimits& limits = {});

}  // namespace engine
