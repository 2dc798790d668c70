// What a frame costs from drawing to a 1280x720 window on a machine without a graphics processor:
// the frame drawn at 1920x1080, then brought to the window's size.
//
// Two screens: a makeover stage (a full-screen background, a character of a dozen mostly clear
// 600x640 layers swaying under a degree, bubbles drifting, a tool turning) and the idle main menu
// (a background drawn at twice its size, a mascot and a balloon bobbing at a scale under one,
// cards drifting by fractions of a pixel, labels). Argument 0: every frame drawn whole and scaled
// by SDL's software renderer into a window-sized surface (the way frames reached the window
// before). Argument 1: only the tiles whose draws changed are drawn, and only they are scaled by
// the frame scaler into the window-sized surface. Argument 2: the window presenter itself, on
// SDL's dummy video driver (its window surface is plain memory): a small change is drawn on one
// thread and each band scaled into the window right after it is drawn, larger ones as in 1. The
// upload to the display server is left out of all. CPU time counts every thread of the process.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "BenchSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Canvas2D.h"
#include "platform/render/FrameScaler.h"
#include "platform/render/RenderWorkers.h"
#include "platform/render/ShapeSprite.h"
#include "platform/render/WindowPresenter.h"

namespace {
using namespace engine;

constexpr int kWindowW = 1280, kWindowH = 720;

SpritePtr Blob(int w, int h, int cx, int cy, int rx, int ry, const char* from, const char* to) {
    const std::string json = "{\"size\": [" + std::to_string(w) + ", " + std::to_string(h) +
                             "], \"layers\": [{\"type\": \"ellipse\", \"center\": [" + std::to_string(cx) + ", " +
                             std::to_string(cy) + "], \"radius\": [" + std::to_string(rx) + ", " + std::to_string(ry) +
                             "], \"gradient\": {\"from\": \"" + from + "\", \"to\": \"" + to +
                             "\"}, \"outline\": \"#3F1F0F\", \"outlineWidth\": 5}]}";
    return Sprite::Trim(ShapeSprite::FromString(json, "blob"));
}

// One screen's frame at time t (seconds).
class WindowScreen {
public:
    explicit WindowScreen(bool menu) : m_menu(menu) {
        Debug::SetQuiet(true);
        if (menu) {
            m_background = ShapeSprite::FromString(
                R"({"size": [960, 540], "layers": [{"type": "rect", "rect": [0, 0, 960, 540], "gradient": {"from": "#8FD3FF", "to": "#BFF0B0", "angle": 90}},
                    {"type": "ellipse", "center": [480, 600], "radius": [700, 220], "fill": "#7CCB6A"}]})",
                "sky");
            m_layers.push_back(Blob(350, 408, 175, 220, 150, 170, "#C9B6FF", "#8E6FE0"));  // mascot
            m_layers.push_back(Blob(172, 323, 86, 100, 80, 95, "#FF8FB0", "#E0305F"));    // balloon
            for (int i = 0; i < 4; ++i) m_layers.push_back(Blob(460, 560, 230, 280, 220, 270, "#FFE0EC", "#FF9CC2"));
        } else {
            m_background = ShapeSprite::FromString(bench_support::kBackgroundSprite, "background");
            const int blobs[][4] = {{300, 330, 250, 280}, {300, 360, 210, 230}, {230, 300, 40, 44}, {370, 300, 40, 44},
                                    {300, 420, 50, 20},   {300, 180, 260, 120}, {160, 250, 70, 180}, {440, 250, 70, 180},
                                    {300, 560, 120, 60},  {300, 120, 120, 60},  {220, 380, 30, 20},  {380, 380, 30, 20}};
            for (const auto& b : blobs) m_layers.push_back(Blob(600, 640, b[0], b[1], b[2], b[3], "#FFD2B0", "#8A4B2A"));
            m_bubble = Sprite::Trim(ShapeSprite::FromString(bench_support::kBubbleSprite, "bubble"));
            m_dryer = Sprite::Trim(ShapeSprite::FromString(bench_support::kDryerSprite, "dryer"));
        }
    }

    void Draw(Canvas2D& c, float t) const {
        if (m_menu) {
            c.DrawSprite(*m_background, PixelTransform::Scale(2, 2) * PixelTransform::Translate(480, 270));
            c.DrawSprite(*m_layers[0], Vec2f{215, 570 + 4 * std::sin(t * 2.0f)}, 0, {0.95f, 0.95f});
            c.DrawSprite(*m_layers[1], Vec2f{975, 230 + 5 * std::sin(t * 1.3f)}, 0, {0.909f, 0.909f});
            for (int i = 0; i < 4; ++i)
                c.DrawSprite(*m_layers[2 + static_cast<std::size_t>(i)],
                             Vec2f{650.f + 560.f * static_cast<float>(i), 505 + 1.5f * std::sin(t * 1.7f + static_cast<float>(i))});
            return;
        }
        const float sway = 0.8f * std::sin(t * 2.1f);
        c.DrawSprite(*m_background, Vec2f{960, 540});
        for (std::size_t i = 0; i < m_layers.size(); ++i) c.DrawSprite(*m_layers[i], Vec2f{960, 700}, sway);
        for (int i = 0; i < 6; ++i)
            c.DrawSprite(*m_bubble, Vec2f{300.f + static_cast<float>(i) * 250.f, 200.f + 40.f * std::sin(t + static_cast<float>(i))}, 0,
                         {0.8f, 0.8f});
        c.DrawSprite(*m_dryer, Vec2f{1500, 500}, 10 * std::sin(t));
    }

private:
    bool m_menu;
    SpritePtr m_background, m_bubble, m_dryer;
    std::vector<SpritePtr> m_layers;
};

void RunPresentedFrames(benchmark::State& state, bool menu) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto presenter = WindowPresenter::Create("bench", kWindowW, kWindowH);
    if (!presenter || presenter->Accelerated()) {
        state.SkipWithError("no window surface on the dummy video driver");
        return;
    }
    const WindowScreen screen(menu);
    RenderTarget frame(1920, 1080);
    Canvas2D canvas(frame);
    canvas.SetDamageTracking(true);
    float t = 0;
    double pixels = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        canvas.BeginRecording();
        canvas.Clear({0, 0, 0, 255});
        screen.Draw(canvas, t);
        ReplayListener* rows = presenter->RowsListener(frame);
        canvas.Replay(4, rows);
        if (rows && presenter->RowsTaken()) presenter->FinishRows();
        else presenter->Present(frame, canvas.Damage());
        for (const PixelRect& r : canvas.Damage()) pixels += static_cast<double>(r.w) * r.h;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawnMpx"] = pixels / 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void RunWindowFrames(benchmark::State& state, bool menu) {
    if (state.range(0) == 2) {
        RunPresentedFrames(state, menu);
        return;
    }
    const bool tracked = state.range(0) != 0;
    const WindowScreen screen(menu);
    RenderTarget frame(1920, 1080);
    Canvas2D canvas(frame);
    canvas.SetDamageTracking(tracked);
    // The window: an X11-like surface (B, G, R, X in memory).
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, kWindowW, kWindowH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* software = tracked ? nullptr : SDL_CreateSoftwareRenderer(window);
    SDL_Texture* texture = software ? SDL_CreateTexture(software, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, 1920, 1080)
                                    : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    FrameScaler scaler;
    scaler.Configure(1920, 1080, kWindowW, kWindowH);
    float t = 0;
    double pixels = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        canvas.BeginRecording();
        canvas.Clear({0, 0, 0, 255});
        screen.Draw(canvas, t);
        canvas.Replay(4);
        if (texture) {
            SDL_UpdateTexture(texture, nullptr, frame.Pixels(), 1920 * 4);
            SDL_RenderCopy(software, texture, nullptr, nullptr);
            pixels += 1920.0 * 1080.0;
        } else {
            std::vector<PixelRect> strips;
            for (const PixelRect& r : canvas.Damage()) {
                const PixelRect o = scaler.OutputOf(r);
                pixels += static_cast<double>(r.w) * r.h;
                for (int y = o.y; y < o.Bottom(); y += 32) strips.push_back({o.x, y, o.w, std::min(32, o.Bottom() - y)});
            }
            RunInParallel(static_cast<int>(strips.size()), 4, [&](int i, int) {
                scaler.Scale(frame.Pixels(), 1920, static_cast<std::uint32_t*>(window->pixels), static_cast<std::size_t>(window->pitch) / 4,
                             strips[static_cast<std::size_t>(i)], true);
            });
        }
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawnMpx"] = pixels / 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (texture) SDL_DestroyTexture(texture);
    if (software) SDL_DestroyRenderer(software);
    SDL_FreeSurface(window);
}

void BM_WindowStageFrame(benchmark::State& state) { RunWindowFrames(state, false); }
void BM_WindowIdleMenuFrame(benchmark::State& state) { RunWindowFrames(state, true); }

}  // namespace

BENCHMARK(BM_WindowStageFrame)->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowIdleMenuFrame)->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
