/*
 * Checks how a canvas gets its scale and size and how it converts between screen pixels and canvas
 * units. The scaler's arithmetic is tested alone first, then through a root canvas, a canvas seen
 * by a camera, nested canvases and one built from JSON. Layout is brought up to date by a frame,
 * by UpdateRootLayout or by instantiation, so the layout tests set their inputs, trigger one of
 * these and only then read results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UITestSupport.h"
#include "platform/Camera.h"
#include "platform/Template.h"

using namespace engine;
using ui_test::UITest;

class CanvasTest : public UITest {};

// At 2400x1080 the width ratio is 1.25 and the height ratio 1, so match 0.5 must give sqrt(1.25),
// about 1.118. A linear blend would give 1.125, which the 1e-4 tolerance rejects.
TEST_F(CanvasTest, ScalerMatchesWidthHeightOrABlendInLogSpace) {
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1920, 1080};
    struct Case {
        float w, h, match;
        CanvasScaler::ScreenMatchMode mode;
        float want;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // Expand takes the smaller ratio and Shrink the larger. Match 0 alone would give 1.25, so the
    // Expand row also shows that the mode overrides it.
    const Case cases[] = {
        {1920, 1080, 0.5f, M::MatchWidthOrHeight, 1.0f},
        {2400, 1080, 0.0f, M::MatchWidthOrHeight, 1.25f},
        {2400, 1080, 1.0f, M::MatchWidthOrHeight, 1.0f},
        {2400, 1080, 0.5f, M::MatchWidthOrHeight, std::sqrt(1.25f)},
        {2048, 1536, 1.0f, M::MatchWidthOrHeight, 1536.f / 1080.f},
        {2048, 1536, 0.0f, M::MatchWidthOrHeight, 2048.f / 1920.f},
        {2400, 1080, 0.0f, M::Expand, 1.0f},
        {2400, 1080, 0.0f, M::Shrink, 1.25f},
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        scaler.screenMatchMode = c.mode;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.w, c.h, 420), c.want, 1e-4f) << c.w << "x" << c.h << " m" << c.match;
    }
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_NEAR(scaler.ComputeScaleFactor(1920, 1080, 192), 2.0f, 1e-5f);
}

TEST_F(CanvasTest, RootCanvasCoversTheScreenInCanvasUnitsAndFollowsScreenChanges) {
    Canvas* c = MakeCanvas("Root");
    auto* scaler = c->gameObject().AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 1;
    SetScreen(2400, 1080);
    RunFrames(1);
    EXPECT_FLOAT_EQ(c->scaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(c->rectTransform()->rect().width, 2400);
    SetScreen(2048, 1536);
    RunFrames(1);
    // Match 1 looks at the height only: 1536 / 1080 is about 1.422, so the canvas is 1440 units
    // wide and stays 1080 high.
    float sf = 1536.f / 1080.f;
    EXPECT_NEAR(c->scaleFactor, sf, 1e-5f);
    EXPECT_NEAR(c->rectTransform()->rect().width, 2048 / sf, 1e-2f);
    EXPECT_NEAR(c->rectTransform()->rect().height, 1080, 1e-2f);
    // Canvas units map onto pixels: the canvas's top-right corner is the screen's.
    Vector2 tr = c->CanvasToScreenPoint({c->rectTransform()->rect().xMax(), c->rectTransform()->rect().yMax()});
    EXPECT_NEAR(tr.x, 2048, 1e-2f);
    EXPECT_NEAR(tr.y, 1536, 1e-2f);
    Vector2 back = c->ScreenToCanvasPoint({0, 0});
    // Canvas points are measured from the centre and screen points from the bottom-left corner, so
    // pixel x = 0 becomes -720.
    EXPECT_NEAR(back.x, -2048 / sf / 2, 1e-2f);
}

TEST_F(CanvasTest, CameraCanvasMapsPixelsThroughItsCamera) {
    GameObject* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 5.4f;
    camGo->transform().SetPosition({3, 2, -10});
    Canvas* c = MakeCanvas("CamCanvas");
    c->renderMode = RenderMode::ScreenSpaceCamera;
    c->worldCamera = cam;
    c->UpdateRootLayout();
    EXPECT_FALSE(c->drawsAsOverlay());
    EXPECT_EQ(c->eventCamera(), cam);
    // 1080 pixels show 10.8 world units: one canvas unit is 0.01 units.
    EXPECT_NEAR(c->transform().localScale().x, 0.01f, 1e-6f);
    EXPECT_NEAR(c->transform().position().x, 3, 1e-5f);
    // Pixel (1060, 490) lies 100 right of and 50 below the centre of a 1920x1080 screen. Y grows
    // upwards in both spaces, hence -50.
    Vector2 p = c->ScreenToCanvasPoint({960 + 100, 540 - 50});
    EXPECT_NEAR(p.x, 100, 1e-2f);
    EXPECT_NEAR(p.y, -50, 1e-2f);
    Vector2 s = c->CanvasToScreenPoint({-960, 540});
    EXPECT_NEAR(s.x, 0, 1e-2f);
    EXPECT_NEAR(s.y, 1080, 1e-2f);
    // Under a scaled parent (a game working in pixels) the canvas still covers the screen.
    GameObject* game = GameObject::Create("Game");
    game->transform().SetLocalScale({0.01f, 0.01f, 1});
    c->transform().SetParent(&game->transform());
    c->UpdateRootLayout();
    // World scale is the parent's scale times the local one, so under a parent of 0.01 the local
    // scale has to come out as 1.
    EXPECT_NEAR(c->transform().lossyScale().x, 0.01f, 1e-6f);
    p = c->ScreenToCanvasPoint({960 + 100, 540 - 50});
    EXPECT_NEAR(p.x, 100, 1e-2f);
    EXPECT_NEAR(p.y, -50, 1e-2f);
    // Without a camera the canvas behaves as an overlay.
    c->worldCamera = nullptr;
    // The render mode is still ScreenSpaceCamera, so the answer depends on the camera as well as
    // the mode.
    EXPECT_TRUE(c->drawsAsOverlay());
}

TEST_F(CanvasTest, NestedCanvasesSortOnTheirOwnOnlyWithOverrideSorting) {
    Canvas* root = MakeCanvas("Root", "UI", 5);
    GameObject* nestedGo = GameObject::CreateUI("Nested");
    nestedGo->transform().SetParent(&root->transform(), false);
    auto* nested = nestedGo->AddComponent<Canvas>();
    // This order has no effect until overrideSorting is set; before that the root's sorting
    // applies.
    nested->sortingOrder = 99;
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    EXPECT_EQ(&nested->sortingCanvas(), root);
    nested->overrideSorting = true;
    EXPECT_EQ(&nested->sortingCanvas(), nested);
}

TEST_F(CanvasTest, TemplateChildrenAreLaidOutInTheScreenSizedCanvas) {
    Json node = Json::parse(R"({
      "name": "Menu", "rect": {},
      "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI"},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
         "matchWidthOrHeight": 1}
      ],
      "children": [{"name": "TopBar", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                               "sizeDelta": [0, 120]}}]})");
    SetScreen(2400, 1080);
    Template t("Menu", "menu.json", node);
    // No frame runs before the checks, so the canvas must already have its screen size when
    // Instantiate returns.
    GameObject* go = t.Instantiate();
    auto* bar = dynamic_cast<RectTransform*>(go->transform().Find("TopBar"));
    // The anchors span the 2400 units and sizeDelta adds 0. The pivot sits on the top edge, 1080 /
    // 2 = 540 above the centre.
    EXPECT_FLOAT_EQ(bar->rect().width, 2400);
    EXPECT_FLOAT_EQ(bar->localPosition().y, 540);
    EXPECT_FALSE(HasLineContaining("menu.json")) << LogText();
}
