// A video file as a downloaded bundle or a damaged cache hands it to the player: the reader either
// refuses it with a VideoFormatError or gives a video whose every frame decodes (or is refused the
// same way) into a picture of the size it promised, and whose sound fits its own format.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/video/OggTheoraDemux.h"
#include "platform/video/TheoraDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small limits keep each input quick; they are checked the same way as the real ones.
    engine::VideoLimits limits;
    limits.maxFileBytes = 1u << 20;
    limits.maxPictureSide = 512;
    limits.maxFrames = 64;
    limits.maxSoundSeconds = 5;
    std::shared_ptr<engine::DemuxedVideo> video;
    try {
        video = engine::DemuxOggTheora(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    } catch (const engine::VideoFormatError&) {
        return 0;
    }
    if (video->FrameCount() < 1 || video->pictureWidth < 1 || video->pictureHeight < 1) std::abort();
    if (video->pictureX + video->pictureWidth > video->frameWidth ||
        video->pictureY + video->pictureHeight > video->frameHeight)
        std::abort();
    if (video->soundChannels < 1 || video->sound.size() % static_cast<std::size_t>(video->soundChannels) != 0) std::abort();
    try {
        engine::TheoraDecoder decoder(video);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(video->pictureWidth) * video->pictureHeight);
        int frames = 0;
        while (decoder.Decode(pixels.data())) ++frames;
        if (frames != video->FrameCount()) std::abort();
        decoder.SeekToKeyframe(video->FrameCount() / 2);
        while (decoder.Decode(nullptr)) {
        }
    } catch (const engine::VideoFormatError&) {
    }
    return 0;
}
