#pragma once
// Turns the picture packets of a demuxed video back into frames: Theora
// decoding (from a keyframe onwards) and the colour conversion from the
// file's Y'CbCr planes to the renderer's opaque RGBA pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video/OggTheoraDemux.h"

typedef struct th_dec_ctx th_dec_ctx;

namespace engine {

/// One plane of Y'CbCr samples as the decoder hands it out.
struct YuvPlane {
    int width = 0, height = 0, stride = 0;
    const std::uint8_t* data = nullptr;
};

/// Converts the visible region of a Y'CbCr frame (studio range, BT.601) to opaque RGBA8 pixels,
/// `width` x `height` of them, rows top to bottom. Chroma planes may be halved in either direction
/// (their sizes tell).
void ConvertYuvToRgba(const YuvPlane planes[3], int pictureX, int pictureY, int width, int height, std::uint32_t* out);

class TheoraDecoder {
public:
    /// A decoder for `video`'s picture track; throws VideoFormatError when its headers do not decode.
    explicit TheoraDecoder(std::shared_ptr<const DemuxedVideo> video);
    ~TheoraDecoder();
    TheoraDecoder(const TheoraDecoder&) = delete;
    TheoraDecoder& operator=(const TheoraDecoder&) = delete;

    /// Starts again at the keyframe at or before `frame`; the next Decode gives that keyframe.
    int SeekToKeyframe(int frame);
    /// The frame the next Decode gives.
    int NextFrame() const { return m_next; }
    /// Decodes the next frame; with `rgba` (pictureWidth x pictureHeight pixels) it is also converted.
    /// False at the end, and throws VideoFormatError for a packet that does not decode.
    bool Decode(std::uint32_t* rgba);

    const DemuxedVideo& video() const { return *m_video; }

private:
    void Open();
    void Close();

    std::shared_ptr<const DemuxedVideo> m_video;
    th_dec_ctx* m_dec = nullptr;
    int m_next = 0;
};

}  // namespace engine
