#pragma once
// Small clips made with the project's own writer: each frame's top half shows
// its number as a grey level, the bottom half is blue, so a test can tell which
// frame is showing and that the picture is the right way up.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/video/OggTheoraWriter.h"

namespace video_test {

struct ClipShape {
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 20;
    int keyframeInterval = 4;
    int soundChannels = 1;
    double soundSeconds = -1;  ///< -1: as long as the picture
};

inline std::uint8_t GreyOf(int frame) { return static_cast<std::uint8_t>(16 + (frame * 11) % 224); }

inline std::string MakeClip(const ClipShape& shape = {}) {
    makeover::video::WriterSettings s;
    s.width = shape.width;
    s.height = shape.height;
    s.fpsNumerator = shape.fps;
    s.keyframeInterval = shape.keyframeInterval;
    s.quality = 48;
    s.soundRate = 22050;
    s.soundChannels = shape.soundChannels;
    makeover::video::OggTheoraWriter w(s);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(shape.width) * shape.height);
    for (int f = 0; f < shape.frames; ++f) {
        const std::uint32_t g = GreyOf(f);
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                px[static_cast<std::size_t>(y) * shape.width + x] =
                    y < shape.height / 2 ? (g | (g << 8) | (g << 16) | 0xFF000000u) : 0xFFE00000u;
        w.AddFrame(px);
    }
    if (shape.soundChannels > 0) {
        const double seconds = shape.soundSeconds >= 0 ? shape.soundSeconds : static_cast<double>(shape.frames) / shape.fps;
        std::vector<float> sound(static_cast<std::size_t>(seconds * 22050) * shape.soundChannels);
        for (std::size_t i = 0; i < sound.size(); ++i)
            sound[i] = 0.5f * static_cast<float>(std::sin(static_cast<double>(i / shape.soundChannels) * 2 * M_PI * 440 / 22050));
        w.AddSound(sound);
    }
    return w.Finish();
}

}  // namespace video_test
