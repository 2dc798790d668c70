// The video path, piece by piece, on a 1280x720 clip made like the game's films (shape art on a
// gradient, moving every frame): Theora decoding alone, the colour conversion alone, drawing the
// frame into a frame of its size and into the reference screen, and the memory a playing video
// holds beyond what the engine had before (resident set, reported as a counter in MB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "platform/GameObject.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/ShapeSprite.h"
#include "platform/video/OggTheoraDemux.h"
#include "platform/video/TheoraDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "tools/video/OggTheoraWriter.h"

namespace {

/// A clip of `seconds` at 24 fps: a background with a bubble and a dryer moving over it.
std::string MakeClip(int width, int height, double seconds, int quality = 30) {
    // A keyframe interval of 48 frames is two seconds at 24 fps, the whole length of the 720p
    // clip.
    makeover::video::WriterSettings s;
    s.width = width;
    s.height = height;
    s.quality = quality;
    s.keyframeInterval = 48;
    s.soundRate = 48000;
    makeover::video::OggTheoraWriter w(s);
    engine::RenderTarget frame(width, height);
    engine::Canvas2D canvas(frame);
    auto bg = engine::ShapeSprite::FromString(bench_support::kBackgroundSprite, "bg");
    auto bubble = engine::ShapeSprite::FromString(bench_support::kBubbleSprite, "bubble");
    auto dryer = engine::ShapeSprite::FromString(bench_support::kDryerSprite, "dryer");
    // The cast drops any part frame: 2 seconds give 48 frames and 37 seconds give 888.
    const int frames = static_cast<int>(seconds * 24);
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 24;
        // Scales about the background's pivot and then moves it to the middle of the frame. The
        // factors are relative to 1920x1080, so a 1280x720 clip uses two thirds both ways. The
        // next frame is painted over this one without a clear.
        canvas.DrawSprite(*bg, engine::PixelTransform::Translate(width / 2.f, height / 2.f) *
                                   engine::PixelTransform::Scale(width / 1920.f, height / 1080.f));
        // Bubbles stand at 0.1 to 0.87 of the width and rise from 0.8 of the height towards 0.1,
        // then wrap, one lap taking 3.5 seconds. For b = 5 at t = 1 the sum 0.85 wraps to 0.15, so
        // y is 0.65 of the height, 468 at 720.
        for (int b = 0; b < 12; ++b)
            canvas.DrawSprite(*bubble, engine::Vec2f{width * (0.1f + 0.07f * b), height * (0.8f - std::fmod(t * 0.2f + b * 0.13f, 0.7f))});
        canvas.DrawSprite(*dryer, engine::Vec2f{width * 0.5f + 200 * std::sin(t), height * 0.4f}, 10 * std::sin(t * 2));
        // The cast comes before the multiplication so that the pixel count is worked out in size_t
        // and not in int.
        w.AddFrame({frame.Pixels(), static_cast<std::size_t>(width) * height});
    }
    // Two floats for each of the 48,000 samples a second, so a 2-second clip holds 192,000.
    std::vector<float> sound(static_cast<std::size_t>(seconds * 48000) * 2);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = 0.3f * static_cast<float>(std::sin(i * 0.01));
    w.AddSound(sound);
    return w.Finish();
}

// Encoded at the first call and kept for the process. The library may run a benchmark function
// several times to settle its iteration count, and this avoids encoding again each time.
const std::string& Clip720() {
    static const std::string clip = MakeClip(1280, 720, 2.0);
    return clip;
}

void BM_TheoraDecode720(benchmark::State& state) {
    auto video = engine::DemuxOggTheora(Clip720());
    engine::TheoraDecoder dec(video);
    for (auto _ : state) {
        // A failed decode is taken as the end of the clip: the decoder goes back to the first
        // keyframe and decodes that. Each iteration so aims at one decoded frame, with the rewind
        // counted in the average.
        if (!dec.Decode(nullptr)) {
            dec.SeekToKeyframe(0);
            dec.Decode(nullptr);
        }
    }
    state.SetLabel("per frame, no conversion");
}
BENCHMARK(BM_TheoraDecode720)->Unit(benchmark::kMillisecond);

void BM_YuvToRgba720(benchmark::State& state) {
    // The two chroma planes have half the width and half the height of the luma plane, a quarter
    // of its samples.
    std::vector<std::uint8_t> y(1280 * 720, 120), u(640 * 360, 100), v(640 * 360, 160);
    // Replaces the flat fill with a ramp from 16 to 234, so neighbouring pixels differ.
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<std::uint8_t>(16 + i % 219);
    engine::YuvPlane planes[3] = {{1280, 720, 1280, y.data()}, {640, 360, 640, u.data()}, {640, 360, 640, v.data()}};
    std::vector<std::uint32_t> out(1280 * 720);
    for (auto _ : state) {
        engine::ConvertYuvToRgba(planes, 0, 0, 1280, 720, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_YuvToRgba720)->Unit(benchmark::kMillisecond);

// Places the video as a player would, then times the draw alone. Both targets are 16:9 like the
// source, so the fitted rectangle fills them: the scale is 1 at 1280x720 and 1.5 at 1920x1080.
void DrawFrame(benchmark::State& state, int targetW, int targetH) {
    std::vector<std::uint32_t> px(1280 * 720, 0xFF336699u);
    engine::Texture tex(1280, 720, std::move(px));
    engine::RenderTarget target(targetW, targetH);
    engine::Canvas2D canvas(target);
    const engine::RectF r = engine::FitVideoRect(engine::VideoAspectRatio::FitInside, 1280, 720, targetW, targetH);
    const auto place = engine::PixelTransform::Translate(r.x, r.y) * engine::PixelTransform::Scale(r.w / 1280, r.h / 720);
    for (auto _ : state) canvas.DrawTexture(tex, {0, 0, 1280, 720}, place, engine::Rgba::White(), engine::Sampling::Bilinear,
                                            engine::kEdgeNone);
}
void BM_DrawFrame720(benchmark::State& state) { DrawFrame(state, 1280, 720); }
void BM_DrawFrame720To1080(benchmark::State& state) { DrawFrame(state, 1920, 1080); }
BENCHMARK(BM_DrawFrame720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame720To1080)->Unit(benchmark::kMillisecond);

// Reads the first two fields of Linux's statm, total and resident pages, and counts 4096 bytes a
// page: 25,600 resident pages are 100 MB. If the file can't be opened, the result is 0.
double ResidentMegabytes() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * 4096.0 / (1024 * 1024);
}

/// A 37-second 854x480 clip at the films' quality (the phone shape) playing in a headless engine.
void BM_PlayingVideoMemory(benchmark::State& state) {
    // Made before the baseline is read, so the encoded bytes held here are already part of it.
    const std::string clip = MakeClip(854, 480, 37.0, 10);
    for (auto _ : state) {
        auto eng = bench_support::HeadlessEngine();
        // Two frames run first, so that what the engine allocates at its start falls into the
        // baseline and not into the video's share.
        eng->RunFrames(2);
        const double before = ResidentMegabytes();
        auto* go = engine::GameObject::Create("Video");
        auto* player = go->AddComponent<engine::VideoPlayer>();
        player->SetClip(engine::VideoClip::FromBytes("bench", "bench.ogv", clip));
        player->Play();
        eng->RunFor(3.0);
        state.counters["MB_beyond_engine"] = ResidentMegabytes() - before;
        state.counters["clip_MB"] = clip.size() / (1024.0 * 1024.0);
    }
}
// One iteration only: memory the process keeps from a first pass could raise the baseline of a
// second, and each pass overwrites the counters.
BENCHMARK(BM_PlayingVideoMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
