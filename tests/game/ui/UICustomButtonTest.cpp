/*
 * Drives a UICustomButton with injected pointers and reads the result from its image's tint, its
 * click count and its size. The fixture gives the button a slow one-second fade, so a single frame
 * tells a colour set at once from one that is still fading.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "game/ui/GameUIComponents.h"
#include "game/ui/UICustomButton.h"
#include "platform/render/Sprite.h"

using namespace engine;
using Tamsel::Dev::UICustomButton;
using ui_test::UITest;

class UICustomButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Tamsel::Dev::RegisterGameUIComponents();
        Canvas* canvas = MakeCanvas("UICanvas");
        MakeEventSystem();
        image = MakeImage(canvas->transform(), "btn_check", {0, 0}, {200, 200});
        button = image->gameObject().AddComponent<UICustomButton>();
        button->colors.fadeDuration = 1;  // a plain button would take a second for every change
        clicks = 0;
        button->onClick.AddListener([this] { ++clicks; });
    }
    Image* image = nullptr;
    UICustomButton* button = nullptr;
    int clicks = 0;
};

TEST_F(UICustomButtonTest, LookFollowsTheFingerOffAndBackOntoTheButtonAtOnce) {
    const float pressed = button->colors.pressedColor.r;
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    // After one frame of a one-second fade the tint has barely left its starting colour.
    EXPECT_GT(image->tint().r, pressed);  // pressing itself fades as usual
    pointers.Move(0, Px({400, 0}));
    RunFrames(1);
    EXPECT_FLOAT_EQ(image->tint().r, button->colors.normalColor.r);
    pointers.Move(0, Px({10, 0}));
    RunFrames(1);
    EXPECT_FLOAT_EQ(image->tint().r, pressed);
    // The release is over the button again, so the press counts as a click although the finger
    // left in between.
    pointers.Up(0);
    RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UICustomButtonTest, EnteringWithoutAPressKeepsTheUsualLook) {
    pointers.MouseMove(Px({0, 0}));
    RunFrames(1);
    // The tint may still be fading towards the highlight, so it is only bounded from below, with a
    // little room for rounding.
    EXPECT_GT(image->tint().r, button->colors.highlightedColor.r - 1e-6f);
    EXPECT_NE(image->tint().r, button->colors.pressedColor.r);
}

TEST_F(UICustomButtonTest, EventTriggerCallbackSizesTheImageToItsSprite) {
    auto tex = Texture::FromStraightRgba(2, 2, std::vector<std::uint8_t>(16, 255).data());
    // 50 pixels per unit against the canvas's 100: each sprite pixel is two canvas units.
    image->sprite = std::make_shared<const Sprite>("icon", tex, PixelRect{0, 0, 2, 2}, Vec2f{0.5f, 0.5f}, 50.f);
    button->CreateEventTrigger();
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().width, 200);
    button->OnEventTriggerCallback();
    // 2 pixels / 50 per unit * 100 canvas units = 4.
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().width, 4);
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().height, 4);
}
