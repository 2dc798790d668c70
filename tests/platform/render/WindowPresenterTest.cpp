#include "platform/render/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "RenderTestUtil.h"
#include "platform/render/FrameScaler.h"

namespace engine {
namespace {

TEST(WindowPresenter, LetterboxKeepsTheAspectCentred) {
    struct Case {
        int ow, oh, sw, sh;
        PixelRect expected;
    };
    for (const Case& c : {Case{1920, 1080, 1920, 1080, {0, 0, 1920, 1080}}, Case{960, 540, 1920, 1080, {0, 0, 960, 540}},
                          Case{1000, 1000, 1920, 1080, {0, 218, 1000, 563}},
                          Case{2560, 1080, 1920, 1080, {320, 0, 1920, 1080}}, Case{1080, 1920, 1920, 1080, {0, 656, 1080, 608}},
                          Case{0, 100, 1920, 1080, {0, 0, 0, 0}}})
        EXPECT_EQ(WindowPresenter::Letterbox(c.ow, c.oh, c.sw, c.sh), c.expected) << c.ow << "x" << c.oh;
}

// A frame of fine detail: every pixel differs from its neighbours.
void Pattern(RenderTarget& t, int seed) {
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            t.Row(y)[x] = PremultiplyPixel({static_cast<std::uint8_t>((x * 7 + y * 3 + seed) & 255),
                                            static_cast<std::uint8_t>((x * x + y * 11) & 255),
                                            static_cast<std::uint8_t>((y * y + seed * 5) & 255), 255});
}

std::vector<std::uint32_t> ScaleWhole(const FrameScaler& s, const RenderTarget& t, bool swap = false) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.OutputWidth()) * s.OutputHeight());
    s.Scale(t.Pixels(), t.Width(), out.data(), s.OutputWidth(), {0, 0, s.OutputWidth(), s.OutputHeight()}, swap);
    return out;
}

TEST(FrameScaler, AveragesWhatEachOutputPixelCovers) {
    // Three columns into two: each output pixel is 2/3 of one column and 1/3 of the next.
    RenderTarget t(3, 1);
    for (int x = 0; x < 3; ++x) t.Row(0)[x] = PremultiplyPixel({static_cast<std::uint8_t>(90 * x), 0, 255, 255});
    FrameScaler s;
    s.Configure(3, 1, 2, 1);
    const auto out = ScaleWhole(s, t);
    EXPECT_EQ(UnpremultiplyPixel(out[0]), (Rgba{30, 0, 255, 255}));
    EXPECT_EQ(UnpremultiplyPixel(out[1]), (Rgba{150, 0, 255, 255}));
    // Lines one pixel wide do not fall between samples when halving: all become grey.
    RenderTarget lines(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) lines.Row(y)[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    s.Configure(8, 8, 4, 4);
    for (std::uint32_t p : ScaleWhole(s, lines)) EXPECT_EQ(p, 0xFF808080u);
    // The window surface's order swaps red and blue.
    RenderTarget red(4, 4);
    red.Clear({255, 0, 0, 255});
    s.Configure(4, 4, 3, 3);
    for (std::uint32_t p : ScaleWhole(s, red, true)) EXPECT_EQ(p, 0xFFFF0000u);
}

TEST(FrameScaler, APartRedoneAloneMatchesTheWhole) {
    struct Case {
        int sw, sh, dw, dh;
    };
    for (const Case& c : {Case{1920, 1080, 1280, 720}, Case{240, 200, 97, 61}, Case{64, 48, 64, 48}, Case{50, 40, 123, 101}}) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        FrameScaler s;
        s.Configure(c.sw, c.sh, c.dw, c.dh);
        // A flat colour stays exactly that colour (the weights add up to one).
        RenderTarget flat(c.sw, c.sh);
        flat.Clear({13, 200, 77, 255});
        for (std::uint32_t p : ScaleWhole(s, flat)) ASSERT_EQ(p, PremultiplyPixel({13, 200, 77, 255}));
        // Changing a rectangle of the frame and redoing only the output it reaches gives the
        // output of the new frame scaled whole.
        RenderTarget a(c.sw, c.sh), b(c.sw, c.sh);
        Pattern(a, 1);
        std::memcpy(b.Pixels(), a.Pixels(), static_cast<std::size_t>(c.sw) * c.sh * 4);
        const PixelRect changed{c.sw / 3, c.sh / 4, c.sw / 5 + 1, c.sh / 3 + 1};
        for (int y = changed.y; y < changed.Bottom(); ++y)
            for (int x = changed.x; x < changed.Right(); ++x) b.Row(y)[x] ^= 0x00FFFFFFu;
        auto out = ScaleWhole(s, a);
        const PixelRect part = s.OutputOf(changed);
        ASSERT_FALSE(part.Empty());
        s.Scale(b.Pixels(), c.sw, out.data(), c.dw, part, false);
        EXPECT_EQ(out, ScaleWhole(s, b));
    }
}

TEST(WindowPresenter, PresentsIntoAWindowAndMapsPointsBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto presenter = WindowPresenter::Create("render test", 320, 180);
    if (!presenter) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    RenderTarget frame(1920, 1080);
    frame.Clear({10, 20, 30, 255});
    ASSERT_TRUE(presenter->Present(frame));
    EXPECT_EQ(presenter->Viewport(), (PixelRect{0, 0, 320, 180}));
    float fx = 0, fy = 0;
    EXPECT_TRUE(presenter->WindowToFrame(160, 90, fx, fy));
    EXPECT_NEAR(fx, 960, 0.01);
    EXPECT_NEAR(fy, 540, 0.01);

    // A wider window gets bars left and right; points on a bar are not on the frame.
    SDL_SetWindowSize(presenter->Window(), 400, 180);
    ASSERT_TRUE(presenter->Present(frame));
    EXPECT_EQ(presenter->Viewport(), (PixelRect{40, 0, 320, 180}));
    EXPECT_FALSE(presenter->WindowToFrame(10, 90, fx, fy));
    EXPECT_TRUE(presenter->WindowToFrame(200, 90, fx, fy));
    EXPECT_NEAR(fx, 960, 0.01);

    // A new frame size replaces the streaming texture.
    RenderTarget small(640, 360);
    EXPECT_TRUE(presenter->Present(small));
}

TEST(WindowPresenter, WithoutAGraphicsProcessorOnlyTheChangedPartsAreScaledIntoTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto presenter = WindowPresenter::Create("render test", 400, 180);
    if (!presenter) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    ASSERT_FALSE(presenter->Accelerated());
    SDL_Surface* surface = SDL_GetWindowSurface(presenter->Window());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    const bool bgra = surface->format->Rshift == 16;
    RenderTarget frame(640, 360);
    Pattern(frame, 1);
    ASSERT_TRUE(presenter->Present(frame));
    const PixelRect vp = presenter->Viewport();
    ASSERT_EQ(vp, (PixelRect{40, 0, 320, 180}));
    FrameScaler s;
    s.Configure(640, 360, vp.w, vp.h);
    auto inWindow = [&] {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(vp.w) * vp.h);
        for (int y = 0; y < vp.h; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * vp.w],
                        static_cast<const std::uint8_t*>(surface->pixels) + (y + vp.y) * surface->pitch + vp.x * 4,
                        static_cast<std::size_t>(vp.w) * 4);
        return px;
    };
    EXPECT_EQ(inWindow(), ScaleWhole(s, frame, bgra));
    const auto bar = static_cast<const std::uint32_t*>(surface->pixels)[5];
    EXPECT_EQ(bar & 0xFFFFFFu, 0u);

    // A changed part is scaled alone; a stale pixel elsewhere in the window shows it is left alone.
    auto* window = static_cast<std::uint32_t*>(surface->pixels);
    window[(vp.y + 170) * (surface->pitch / 4) + vp.x + 5] = 0xFF123456u;
    const PixelRect changed{300, 40, 90, 60};
    for (int y = changed.y; y < changed.Bottom(); ++y)
        for (int x = changed.x; x < changed.Right(); ++x) frame.Row(y)[x] ^= 0x00FFFFFFu;
    ASSERT_TRUE(presenter->Present(frame, {changed}));
    auto got = inWindow();
    EXPECT_EQ(got[170 * static_cast<std::size_t>(vp.w) + 5], 0xFF123456u);
    got[170 * static_cast<std::size_t>(vp.w) + 5] = ScaleWhole(s, frame, bgra)[170 * static_cast<std::size_t>(vp.w) + 5];
    EXPECT_EQ(got, ScaleWhole(s, frame, bgra));

    // Once the window has lost its picture, the next frame goes whole whatever changed.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(presenter->Window());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    SDL_PumpEvents();
    EXPECT_TRUE(presenter->NeedsRepaint());
    window[(vp.y + 170) * (surface->pitch / 4) + vp.x + 5] = 0xFF123456u;
    ASSERT_TRUE(presenter->Present(frame, {}));
    EXPECT_EQ(inWindow(), ScaleWhole(s, frame, bgra));
}

TEST(WindowPresenter, AReplayIsScaledIntoTheWindowBandByBandAsItIsDrawn) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto presenter = WindowPresenter::Create("render test", 640, 360);
    if (!presenter) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    SDL_Surface* surface = SDL_GetWindowSurface(presenter->Window());
    ASSERT_NE(surface, nullptr);
    const bool bgra = surface->format->Rshift == 16;
    // 3:2, so that some window rows read source rows of two tile bands.
    RenderTarget frame(960, 540);
    Canvas2D canvas(frame);
    canvas.SetDamageTracking(true);
    auto draw = [&](float x, Rgba clear) {
        canvas.BeginRecording();
        canvas.Clear(clear);
        canvas.FillRect(RectF{20, 10, 400, 480}, {200, 120, 40, 255});
        canvas.FillRect(RectF{x, 25.5f, 70.25f, 150.5f}, {30, 90, 220, 180});
    };
    draw(100, {250, 250, 240, 255});
    canvas.Replay(1);
    ASSERT_TRUE(presenter->Present(frame));
    FrameScaler s;
    s.Configure(960, 540, 640, 360);
    auto inWindow = [&] {
        std::vector<std::uint32_t> px(640u * 360u);
        for (int y = 0; y < 360; ++y)
            std::memcpy(&px[static_cast<std::size_t>(y) * 640], static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        640u * 4);
        return px;
    };
    auto* window = static_cast<std::uint32_t*>(surface->pixels);
    const std::size_t stale = 170u * (static_cast<std::size_t>(surface->pitch) / 4) + 300;

    // The moved rectangle (across several bands) is drawn on one thread and scaled band by band;
    // nothing outside what it touched is written.
    for (float x : {131.5f, 160.75f}) {
        draw(x, {250, 250, 240, 255});
        window[stale] = 0xFF123456u;
        ReplayListener* rows = presenter->RowsListener(frame);
        ASSERT_NE(rows, nullptr);
        canvas.Replay(1, rows);
        ASSERT_TRUE(presenter->RowsTaken());
        ASSERT_TRUE(presenter->FinishRows());
        auto got = inWindow();
        EXPECT_EQ(got[170u * 640u + 300], 0xFF123456u);
        got[170u * 640u + 300] = ScaleWhole(s, frame, bgra)[170u * 640u + 300];
        EXPECT_EQ(got, ScaleWhole(s, frame, bgra)) << x;
    }

    // A change of the whole frame is drawn on several threads, each scaling the bands it drew.
    draw(160.75f, {10, 10, 10, 255});
    ReplayListener* rows = presenter->RowsListener(frame);
    ASSERT_NE(rows, nullptr);
    canvas.Replay(4, rows);
    ASSERT_TRUE(presenter->RowsTaken());
    ASSERT_TRUE(presenter->FinishRows());
    EXPECT_EQ(inWindow(), ScaleWhole(s, frame, bgra));

    // A window that lost its picture takes no listener.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(presenter->Window());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    SDL_PumpEvents();
    EXPECT_EQ(presenter->RowsListener(frame), nullptr);
}

}  // namespace
}  // namespace engine
