/*
 * Builds a small menu screen from inline JSON, renders it through SceneRenderer and compares
 * single pixels with a layout worked out by hand. The screen gets two frames before the first
 * render. The rendered frame is then saved as a PNG and its signature checked. Last, a pointer is
 * held down on the button and the scene is rendered again, so that the same pixel can be compared
 * before and after the press.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "UITestSupport.h"
#include "platform/Template.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "shell/layout/ShellComponents.h"

using namespace engine;
using ui_test::UITest;

namespace {

// A menu-like screen: a black background, a 21:9 clamped panel, a green
// button with a label.
const char* kScreen = R"({
  "name": "Screen", "rect": {},
  "components": [
    {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI"},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
     "matchWidthOrHeight": 1},
    {"type": "GraphicRaycaster"}
  ],
  "children": [{
    "name": "Panel", "rect": {},
    "components": [{"type": "Image", "color": "#3060C0"}, {"type": "AspectRatioClamper"}],
    "children": [{
      "name": "btn_play", "rect": {"sizeDelta": [400, 200]},
      "components": [{"type": "Image", "color": "#20C040"},
                     {"type": "Button", "colors": {"fadeDuration": 0}}],
      "children": [{
        "name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.4], "sizeDelta": [0, 0]},
        "components": [{"type": "Text", "text": "놀이 Play", "fontSize": 60, "color": "#FFFFFF",
                        "alignment": "MiddleCenter"}]
      }]
    }]
  }]
})";

// Compares red, green and blue with a tolerance that is inclusive per channel; alpha is ignored.
bool Near(Rgba a, Rgba b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace

class UIScreenshotTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Tamsel::Dev::RegisterShellComponents();
    }
};

TEST_F(UIScreenshotTest, AWideScreenShowsTheClampedPanelTheButtonAndItsLabel) {
    // With matchWidthOrHeight at 1 the scale follows the height: 1080 / 1080 = 1, so canvas units
    // equal pixels in the sums below.
    SetScreen(2640, 1080);
    MakeEventSystem();
    Template t("Screen", "screen.json", Json::parse(kScreen));
    GameObject* screen = t.Instantiate();
    EXPECT_FALSE(HasLineContaining("screen.json")) << LogText();
    RunFrames(2);
    SceneRenderer* renderer = SceneRenderer::Get();
    ASSERT_NE(renderer, nullptr);
    const RenderTarget& frame = renderer->Render();
    ASSERT_EQ(frame.Width(), 2640);

    const Rgba panel{0x30, 0x60, 0xC0, 255}, green{0x20, 0xC0, 0x40, 255};
    // 1080 high at 21:9 is 2520 wide, centred: 60 pixels of background each side.
    EXPECT_TRUE(Near(frame.ReadPixel(30, 540), Rgba::Black()));
    // The panel spans x 60 to 2580, so 62 and 2577 lie just inside its two edges.
    EXPECT_TRUE(Near(frame.ReadPixel(62, 540), panel));
    EXPECT_TRUE(Near(frame.ReadPixel(2577, 540), panel));
    EXPECT_TRUE(Near(frame.ReadPixel(2610, 540), Rgba::Black()));
    // The button fills 400x200 around the centre; its label sits in the lower part.
    EXPECT_TRUE(Near(frame.ReadPixel(1320 - 190, 540 - 90), green));
    EXPECT_TRUE(Near(frame.ReadPixel(1320 + 210, 540 - 90), panel));
    int white = 0;
    // y counts down from the top. The button covers 440 to 640, and the label's anchors take the
    // lower 0.4 of its 200 units, which is the 80 rows from 560 to 640.
    for (int y = 540 + 20; y < 540 + 100; ++y)
        for (int x = 1320 - 200; x < 1320 + 200; ++x)
            if (Near(frame.ReadPixel(x, y), Rgba::White(), 40)) ++white;
    EXPECT_GT(white, 500) << "the label's glyphs";

    std::filesystem::path png = dataDir() / "ui_screen.png";
    ASSERT_TRUE(frame.SavePng(png.string()));
    std::string bytes = testing_support::ReadFile(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");

    // Pressed, the button shows the darker tint of its pressed look.
    pointers.Down(0, Px({-150, 60}));
    // One frame is enough for the full tint because the button's fadeDuration is 0.
    RunFrames(1);
    Rgba pressed = renderer->Render().ReadPixel(1320 - 190, 540 - 90);
    EXPECT_LT(pressed.g, green.g - 30);
    // 192 * 0.7843 is about 150.6, which also satisfies the limit of 192 - 30 = 162 above.
    EXPECT_NEAR(pressed.g, green.g * 0.7843f, 3);
    pointers.Up(0);
    RunFrames(1);
    (void)screen;
}
