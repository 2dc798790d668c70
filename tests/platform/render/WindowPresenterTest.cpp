#include "platform/render/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderTestUtil.h"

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

}  // namespace
}  // namespace engine
