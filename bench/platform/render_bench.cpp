// Frame cost of the software renderer at the 1920x1080 reference size:
// an opaque background, 300 sprites (unscaled, scaled, rotated) and 50 texts.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/ShapeSprite.h"

namespace {
using namespace engine;
using bench_support::kBackgroundSprite;
using bench_support::kBubbleSprite;
using bench_support::kDryerSprite;

// Everything a frame draws, worked out once so that the timed loop holds only drawing. Items keep
// raw sprite pointers into what bubble and dryer own, so they are valid only while those two
// members keep their sprites.
struct Scene {
    SpritePtr background, bubble, dryer;
    struct Item {
        const Sprite* sprite;
        PixelTransform m;
        Rgba tint;
    };
    std::vector<Item> items;
    std::vector<std::string> texts;

    // kinds: bit 0 unscaled, bit 1 scaled, bit 2 rotated.
    explicit Scene(unsigned kinds) {
        Debug::SetQuiet(true);
        background = ShapeSprite::FromString(kBackgroundSprite, "background");
        bubble = ShapeSprite::FromString(kBubbleSprite, "bubble");
        dryer = ShapeSprite::FromString(kDryerSprite, "dryer");
        std::uint32_t seed = 12345;
        // A linear congruential generator from a fixed seed, so a build gets the same layout on
        // each run. The unsigned multiply wraps at 32 bits by design. Dropping the low 8 bits
        // leaves 24, which a float holds exactly, and dividing by 2^24 gives a fraction from 0 to
        // just under 1.
        auto rnd = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 300; ++i) {
            // Dryers fall on i % 10 of 0 and 5, which are both unscaled slots. The scaled and
            // rotated items are therefore all bubbles, and 60 of the 180 unscaled ones are dryers.
            const Sprite* s = (i % 5 == 0) ? dryer.get() : bubble.get();
            // Out of every ten items six are unscaled, two scaled and two rotated: 180, 60 and 60
            // of the 300. Rotated items are scaled as well.
            const int kind = i % 10 < 6 ? 0 : i % 10 < 8 ? 1 : 2;
            // Skipped items leave before drawing random numbers, so a filtered scene doesn't put
            // its sprites where the full scene has them.
            if (!(kinds & (1u << kind))) continue;
            // Floored to whole pixels, so the random position adds no fractional offset to the
            // unscaled sprites.
            const Vec2f pos{std::floor(rnd(0, 1800)), std::floor(rnd(0, 1000))};
            PixelTransform m = PixelTransform::Translate(pos.x, pos.y);
            if (kind == 1) m = m * PixelTransform::Scale(rnd(0.5f, 1.5f), rnd(0.5f, 1.5f));
            // The rightmost factor acts first: a sprite is scaled, then turned, then moved to pos.
            // Swapping the rotation and the uneven scale would shear the sprite.
            if (kind == 2) m = m * PixelTransform::Rotate(rnd(0, 360)) * PixelTransform::Scale(rnd(0.6f, 1.2f), rnd(0.6f, 1.2f));
            const Vec2f pivot = s->PivotPixels();
            // The pivot shift stands last in the product and so acts first. It brings the pivot to
            // the origin, which makes scale and rotation work around it and lands it exactly on
            // pos.
            items.push_back({s, m * PixelTransform::Translate(-pivot.x, -pivot.y),
                             i % 7 == 0 ? Rgba{255, 220, 220, 230} : Rgba::White()});
        }
        // Each of the 50 strings is different, so no label can reuse another's text: i = 3 gives
        // "Score 111", while even numbers give a Korean line with non-ASCII glyphs.
        for (int i = 0; i < 50; ++i)
            texts.push_back(i % 2 ? "Score " + std::to_string(i * 37) : "별 " + std::to_string(i) + "개 모았어요!");
    }

    // There is no clear between frames: the opaque background goes first and paints over the last
    // frame, then the sprites in list order, then the texts on top. Texts fill five columns and
    // ten rows, so i = 12 lands at x = 40 + 2 * 370 = 780 and y = 60 + 2 * 100 = 260.
    void Draw(Canvas2D& canvas, bool withTexts) const {
        canvas.DrawTexture(*background->GetTexture(), background->Rect(), PixelTransform::Identity());
        for (const auto& it : items) canvas.DrawTexture(*it.sprite->GetTexture(), it.sprite->Rect(), it.m, it.tint);
        if (!withTexts) return;
        TextStyle style;
        style.size = 36;
        for (std::size_t i = 0; i < texts.size(); ++i)
            canvas.DrawText(texts[i], Vec2f{static_cast<float>(40 + (i % 5) * 370), static_cast<float>(60 + (i / 5) * 100)},
                            style, Rgba{60, 40, 90, 255});
    }
};

// Shared body of the BM_Frame benchmarks: kinds is the bit mask handed to Scene, texts switches
// the labels on. The scene, the target and one full draw come before the loop and aren't timed.
void RunFrames(benchmark::State& state, unsigned kinds, bool texts) {
    Scene scene(kinds);
    RenderTarget target(1920, 1080);
    Canvas2D canvas(target);
    scene.Draw(canvas, texts);  // warms the text cache as a running game would
    for (auto _ : state) {
        scene.Draw(canvas, texts);
        // Handing the pixel pointer out and then clobbering memory makes the compiler treat the
        // frame as read, so it can't drop the pixel writes.
        benchmark::DoNotOptimize(target.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The background isn't counted. Masks 7, 1, 2, 4 and 0 give 300, 180, 60, 60 and 0, so frame
    // times of different masks have to be weighed against this number.
    state.counters["sprites"] = static_cast<double>(scene.items.size());
}

void BM_Frame_300Sprites_50Texts(benchmark::State& state) { RunFrames(state, 7, true); }
void BM_Frame_UnscaledOnly(benchmark::State& state) { RunFrames(state, 1, false); }
void BM_Frame_ScaledOnly(benchmark::State& state) { RunFrames(state, 2, false); }
void BM_Frame_RotatedOnly(benchmark::State& state) { RunFrames(state, 4, false); }
void BM_Frame_BackgroundAndTexts(benchmark::State& state) { RunFrames(state, 0, true); }

// The frame of a makeover stage: a full-screen background, a character of a dozen 600x640 head
// and body layers that are mostly clear (an eye layer shows under a tenth of its canvas) and
// sway by under a degree, tools and bubbles around it. Arguments: trim the sprites (0/1),
// draw threads. Trimmed on one thread against untrimmed on one thread is the sprite work;
// the thread count is the banded drawing.
void BM_StageFrame_SwayingCharacter(benchmark::State& state) {
    const bool trim = state.range(0) != 0;
    const int threads = static_cast<int>(state.range(1));
    Debug::SetQuiet(true);
    // Both settings go through the same helper, so the runs differ only in the sprites they draw,
    // and the trimming itself happens before the timed loop.
    auto prepare = [trim](SpritePtr s) { return trim ? Sprite::Trim(s) : s; };
    const SpritePtr background = prepare(ShapeSprite::FromString(kBackgroundSprite, "background"));
    const SpritePtr bubble = prepare(ShapeSprite::FromString(kBubbleSprite, "bubble"));
    const SpritePtr dryer = prepare(ShapeSprite::FromString(kDryerSprite, "dryer"));
    // Head layers: each a blob of its own size and place on the same 600x640 canvas.
    std::vector<SpritePtr> layers;
    // Each row is centre x, centre y, radius x, radius y. The third, 230, 300, 40, 44, covers
    // about 5,500 of the canvas's 384,000 pixels, under 2 percent; the first covers about 57
    // percent.
    const int blobs[][4] = {{300, 330, 250, 280}, {300, 360, 210, 230}, {230, 300, 40, 44}, {370, 300, 40, 44},
                            {300, 420, 50, 20},   {300, 180, 260, 120}, {160, 250, 70, 180}, {440, 250, 70, 180},
                            {300, 560, 120, 60},  {300, 120, 120, 60},  {220, 380, 30, 20},  {380, 380, 30, 20}};
    // All layers share one canvas size and one pivot, so drawing them at the same point and angle
    // stacks them into a single figure.
    for (const auto& b : blobs)
        layers.push_back(prepare(ShapeSprite::FromString(
            R"({"size": [600, 640], "pivot": [0.5, 0.06], "layers": [{"type": "ellipse", "center": [)" + std::to_string(b[0]) +
                ", " + std::to_string(b[1]) + "], \"radius\": [" + std::to_string(b[2]) + ", " + std::to_string(b[3]) +
                R"(], "gradient": {"from": "#FFD2B0", "to": "#8A4B2A"}, "outline": "#3F1F0F", "outlineWidth": 5}]})",
            "layer")));
    RenderTarget target(1920, 1080);
    Canvas2D canvas(target);
    float t = 0;
    for (auto _ : state) {
        // Time advances by a sixtieth of a second per iteration, not by the clock, so frame n
        // shows the same picture however fast the machine is. The sway peaks at 0.8 degrees and
        // repeats about every 3 seconds, or 180 frames.
        t += 1.0f / 60.0f;
        const float sway = 0.8f * std::sin(t * 2.1f);
        // From here the draws are recorded, and Replay carries them out on the given number of
        // threads. The pixels must be looked at only after Replay.
        canvas.BeginRecording();
        canvas.DrawSprite(*background, Vec2f{960, 540});
        for (const auto& layer : layers) canvas.DrawSprite(*layer, Vec2f{960, 1000}, sway);
        // Six bubbles from x = 300 to 1550. Adding i to the phase keeps them from bobbing in step.
        for (int i = 0; i < 6; ++i) canvas.DrawSprite(*bubble, Vec2f{300.f + i * 250.f, 200.f + 40.f * std::sin(t + i)}, 0, {0.8f, 0.8f});
        canvas.DrawSprite(*dryer, Vec2f{1500, 500}, 10 * std::sin(t));
        canvas.Replay(threads);
        benchmark::DoNotOptimize(target.Pixels());
        benchmark::ClobberMemory();
    }
    std::int64_t bytes = 0;
    // Adds up the twelve head layers only, to show what trimming saves in texture memory. The
    // background, bubble and dryer are left out.
    for (const auto& l : layers) bytes += static_cast<std::int64_t>(l->GetTexture()->Bytes());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["layerMB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_RasterizeCharacterHead(benchmark::State& state) {
    const char* head = R"({"size": [400, 440], "layers": [
      {"type": "ellipse", "center": [200, 215], "radius": [185, 200], "gradient": {"from": "#8A4B2A", "to": "#5C2E17"}, "outline": "#3F1F0F", "outlineWidth": 5},
      {"type": "ellipse", "center": [200, 250], "radius": [150, 155], "gradient": {"type": "radial", "from": "#FFE9DA", "to": "#FFD2B0"}, "outline": "#8A5A44", "outlineWidth": 5},
      {"type": "group", "mirrorX": 200, "layers": [
        {"type": "ellipse", "center": [140, 255], "radius": [30, 36], "fill": "#FFFFFF", "outline": "#4A2C20", "outlineWidth": 4},
        {"type": "circle", "center": [143, 262], "radius": 11, "fill": "#1A0C05"},
        {"type": "circle", "center": [134, 249], "radius": 8, "fill": "#FFFFFF"}]},
      {"type": "arc", "center": [200, 300], "radius": 30, "start": 20, "end": 160, "width": 6, "color": "#8A3B3B"},
      {"type": "line", "points": [[168, 58], [140, 80], [118, 128]], "smooth": true, "width": 6, "widthEnd": 1, "color": "#C07A4C"}]})";
    Debug::SetQuiet(true);
    // Parsed once outside the loop, so the timing covers FromJson and not the reading of the JSON
    // text.
    const auto desc = nlohmann::json::parse(head);
    for (auto _ : state) benchmark::DoNotOptimize(ShapeSprite::FromJson(desc, "head"));
}

}  // namespace

BENCHMARK(BM_Frame_300Sprites_50Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_UnscaledOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_ScaledOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_RotatedOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_BackgroundAndTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame_SwayingCharacter)->Args({0, 1})->Args({1, 1})->Args({1, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterizeCharacterHead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
