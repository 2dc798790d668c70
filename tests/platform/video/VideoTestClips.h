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

struct ClipSpec {
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 20;
    int keyframeInterval = 4;
    int soundChannels = 1;
    double soundSeconds = -1;  ///< -1: as long as the picture
};

inline std::uint8_t GreyOf(int frame) { return static_cast<std::uint8_t>(16 + (frame * 11) % 224); }

inline std::string MakeClip(const ClipSpec& spec = {}) {
    makeover::video::WriterSettings s;
    s.width = spec.width;
    s.height = spec.height;
    s.fpsNumerator = spec.fps;
    s.keyframeInterval = spec.keyframeInterval;
    s.quality = 48;
    s.soundRate = 22050;
    s.soundChannels = spec.soundChannels;
    makeover::video::OggTheoraWriter w(s);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(spec.width) * spec.height);
    for (int f = 0; f < spec.frames; ++f) {
        const std::uint32_t g = GreyOf(f);
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
                px[static_cast<std::size_t>(y) * spec.width + x] =
                    y < spec.height / 2 ? (g | (g << 8) | (g << 16) | 0xFF000000u) : 0xFFE00000u;
        w.AddFrame(px);
    }
    if (spec.soundChannels > 0) {
        const double seconds = spec.soundSeconds >= 0 ? spec.soundSeconds : static_cast<double>(spec.frames) / spec.fps;
        std::vector<float> sound(static_cast<std::size_t>(seconds * 22050) * spec.soundChannels);
        for (std::size_t i = 0; i < sound.size(); ++i)
            sound[i] = 0.5f * static_cast<float>(std::sin(static_cast<double>(i / spec.soundChannels) * 2 * M_PI * 440 / 22050));
        w.AddSound(sound);
    }
    return w.Finish();
}

}  // namespace video_test
