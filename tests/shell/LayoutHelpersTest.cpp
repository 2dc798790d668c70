/*
 * Checks the layout components that adapt panels, grids and cameras to different screen shapes.
 * Most tests set a screen size, build a canvas with an inactive panel, add the component and its
 * settings, and then activate the object so that the component works with the final values. The
 * results are compared with sizes computed by hand or by the same formula in the test. Loops
 * destroy their canvas and run a frame before the next case, so one screen's objects do not reach
 * into the next.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/Camera.h"
#include "platform/ui/LayoutGroup.h"
#include "shell/layout/AspectRatioClamper.h"
#include "shell/layout/AspectRatioMatchSize.h"
#include "shell/layout/CameraCanvasSync.h"
#include "shell/layout/GridLayoutGroupWidthScaler.h"
#include "shell/layout/ShellComponents.h"
#include "shell/layout/UISafeAreaMarginPos.h"
#include "shell/layout/UISafeAreaMarginScale.h"
#include "services/device/OzAndroidApplication.h"

using namespace engine;
using namespace Tamsel::InteractiveCore::Utils;
using ui_test::UITest;

class LayoutHelpersTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Tamsel::Dev::RegisterShellComponents();
    }
    /// A root canvas of the screen's pixel size with an inactive child panel.
    RectTransform* Panel() {
        Canvas* c = MakeCanvas("Canvas");
        RectTransform* panel = MakeRect(c->transform(), "Panel", {0, 0}, {100, 100});
        // Inactive, so that a component added later does its work only on activation, after the
        // test has filled in its fields.
        panel->gameObject().SetActive(false);
        return panel;
    }
};

TEST_F(LayoutHelpersTest, ClamperKeepsThePanelInsideTheAspectRange) {
    struct Case {
        int w, h;
        float width, height;
    };
    const Case cases[] = {
        {2400, 1000, 1000 * 21.f / 9.f, 1000},  // 2.4:1 narrowed to 21:9
        {1920, 1080, 1920, 1080},               // inside the range
        {1440, 1080, 1440, 1080},               // exactly 4:3 stays
        {1280, 1024, 1280, 960},                // 5:4 lowered to 4:3
    };
    for (const Case& c : cases) {
        SetScreen(c.w, c.h);
        RectTransform* panel = Panel();
        panel->gameObject().AddComponent<AspectRatioClamper>();
        panel->gameObject().SetActive(true);
        EXPECT_NEAR(panel->rect().width, c.width, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(panel->rect().height, c.height, 0.01f) << c.w << "x" << c.h;
        // The clamped panel stays centred, so the space taken off is shared equally by opposite
        // sides.
        EXPECT_NEAR(panel->localPosition().x, 0, 1e-3f);
        Destroy(panel->transform().root().gameObject());
        RunFrames(1);
    }
}

TEST_F(LayoutHelpersTest, MatchSizeMatchesHeightOnlyBeyondSixteenByNine) {
    struct Case {
        int w, h;
        float match;
    };
    // 2400 / 1000 = 2.4 lies beyond 16:9 (about 1.78) and gives 1. Exactly 16:9 and the narrower
    // 4:3 both give 0.5.
    for (Case c : {Case{2400, 1000, 1.0f}, Case{1920, 1080, 0.5f}, Case{2048, 1536, 0.5f}}) {
        SetScreen(c.w, c.h);
        Canvas* canvas = MakeCanvas("Canvas");
        auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        // The canvas is active, so the component acts as it is added; the scaler it adjusts must
        // already be there.
        canvas->gameObject().AddComponent<AspectRatioMatchSize>();
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
        if (c.match == 1.0f) {
            // A match of 1 scales by height alone, so the canvas is 1080 units high although the
            // screen has 1000 pixels.
            EXPECT_NEAR(canvas->rectTransform()->rect().height, 1080, 0.01f);
        }
        Destroy(canvas->gameObject());
        RunFrames(1);
    }
}

TEST_F(LayoutHelpersTest, CameraSyncSizesTheCameraToTheCanvasAtFirstActivation) {
    SetScreen(2400, 1000);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 1;
    // The canvas size must be current before the camera is fitted to it in the next frame.
    canvas->UpdateRootLayout();
    GameObject* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = 0;
    auto* sync = camGo->AddComponent<CameraCanvasSync>();
    // At this point the size reads 8 and is not yet fitted to the canvas; the fit comes with the
    // first frame.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 8);  // creation only takes the camera
    // Setting the mode after creation is early enough, because it is read when the frame runs.
    sync->ClampRatioMode = true;
    RunFrames(1);
    // Half of the excess over 21:9 is applied: 2.4 / 2.3333 = 1.02857, so f = 1 + 0.02857 / 2 =
    // 1.0142857.
    float f = 1 + (2.4f / (21.f / 9.f) - 1) * 0.5f;
    EXPECT_NEAR(f, 1.0142857f, 1e-6f);
    // A canvas height of 1080 gives 5.4, so 100 canvas units make one world unit. With the factor
    // the size is about 5.477.
    EXPECT_NEAR(cam->orthographicSize, 5.4f * f, 1e-4f);
    // No target canvas was set, which is logged, yet the size above still matches the canvas of
    // this scene.
    EXPECT_TRUE(HasLine("타겟 Canvas가 지정되지 않았습니다"));
    EXPECT_TRUE(HasLine("onMode"));
    EXPECT_TRUE(HasLine("2.4 : 2.333333"));
    EXPECT_TRUE(HasLine("over!1.014286")) << LogText();

    // Inside the range, or with the mode off: half the canvas height in world units.
    SetScreen(1920, 1080);
    canvas->UpdateRootLayout();
    auto* other = GameObject::Create("Cam2")->AddComponent<Camera>();
    auto* sync2 = other->gameObject().AddComponent<CameraCanvasSync>();
    sync2->m_targetCanvas = canvas;
    sync2->ClampRatioMode = true;
    RunFrames(1);
    EXPECT_NEAR(other->orthographicSize, 5.4f, 1e-4f);
    // Narrower than 4:3 with the mode on: the camera shows less.
    SetScreen(1280, 1024);
    canvas->UpdateRootLayout();
    auto* third = GameObject::Create("Cam3")->AddComponent<Camera>();
    auto* sync3 = third->gameObject().AddComponent<CameraCanvasSync>();
    sync3->m_targetCanvas = canvas;
    sync3->ClampRatioMode = true;
    RunFrames(1);
    // Again half the deviation counts: 1.25 / 1.3333 = 0.9375, so g = 1 - 0.0625 / 2 = 0.96875.
    // Here the size is divided by it, giving about 5.574.
    float g = 1 + (1.25f / (4.f / 3.f) - 1) * 0.5f;
    EXPECT_NEAR(third->orthographicSize, 5.4f / g, 1e-4f);
    EXPECT_TRUE(HasLine("less!0.96875"));
}

TEST_F(LayoutHelpersTest, GridScalerSpacesSizesAndWidensTheGrid) {
    struct Case {
        int w, h;
        float spacing;
    };
    // min space 10, max 50: q = 1 gives 10 + 40 * 0.5625 = 32.5; q = 2 the maximum.
    for (Case c : {Case{1920, 1080, 32.5f}, Case{2376, 1080, 50.f}}) {
        SetScreen(c.w, c.h);
        Canvas* canvas = MakeCanvas("Canvas");
        RectTransform* holder = MakeRect(canvas->transform(), "Holder", {0, 0}, {1000, 500});
        RectTransform* gridRect = MakeRect(*holder, "Grid", {0, 0}, {100, 0});
        // Anchored to the full height of the holder with a height delta of 0, so the grid is 500
        // high.
        gridRect->SetAnchors({0, 0}, {0, 1});
        gridRect->gameObject().SetActive(false);
        // Names appended, not "i" + std::to_string(i): g++ 12 at -O3 reports a false -Wrestrict
        // overlap in the latter, which stops a Release build with warnings as errors.
        for (int i = 0; i < 7; ++i) MakeRect(*gridRect, std::string("i").append(std::to_string(i)), {0, 0}, {10, 10});
        auto* grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
        // Left, right, top and bottom. The rows get 500 - 10 - 10 = 480, and the columns carry 20
        // + 30 = 50 extra width.
        grid->padding = {20, 30, 10, 10};
        grid->startAxis = GridLayoutGroup::Axis::Vertical;
        auto* scaler = gridRect->gameObject().AddComponent<GridLayoutGroupWidthScaler>();
        scaler->m_minCellSize = {150, 100};
        scaler->m_maxCellSize = {300, 200};
        scaler->m_minSpace = 10;
        scaler->m_maxSpace = 50;
        gridRect->gameObject().SetActive(true);
        float s = c.spacing;
        EXPECT_FLOAT_EQ(grid->spacing.x, s) << c.w;
        // Rows: floor((480 + s) / (100 + s)); cell height (480 + s) / r - s.
        int r = static_cast<int>((480 + s) / (100 + s));
        // At spacing 32.5 the cell is 512.5 / 3 - 32.5 = 138.33 high; at 50 it is 530 / 3 - 50 =
        // 126.67. Both lie inside the limits of 100 and 200.
        float cell = std::clamp((480 + s) / r - s, 100.f, 200.f);
        EXPECT_NEAR(grid->cellSize.y, cell, 1e-3f);
        // The minimum and maximum cell sizes share the ratio 3:2, so the width is 1.5 times the
        // height.
        EXPECT_NEAR(grid->cellSize.x, cell * 1.5f, 1e-3f);
        // Rounds up, so a partly filled column counts: 7 items in 3 rows need 3 columns.
        int k = (7 + r - 1) / r;
        // The last column has no gap after it, so one spacing is taken off before the padding is
        // added. At spacing 32.5: 240 * 3 - 32.5 + 50 = 737.5.
        EXPECT_NEAR(gridRect->sizeDelta().x, (cell * 1.5f + s) * k - s + 50, 1e-2f);
        Destroy(canvas->gameObject());
        RunFrames(1);
    }
}

TEST_F(LayoutHelpersTest, GridScalerConstraintsAndAParentTooLowForARow) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* holder = MakeRect(canvas->transform(), "Holder", {0, 0}, {1000, 50});
    RectTransform* gridRect = MakeRect(*holder, "Grid", {0, 0}, {100, 50});
    gridRect->gameObject().SetActive(false);
    for (int i = 0; i < 3; ++i) MakeRect(*gridRect, std::string("i").append(std::to_string(i)), {0, 0}, {10, 10});
    // A fourth, inactive child, which shows the difference m_checkOnlyActive makes.
    MakeRect(*gridRect, "hidden", {0, 0}, {10, 10})->gameObject().SetActive(false);
    auto* grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
    auto* scaler = gridRect->gameObject().AddComponent<GridLayoutGroupWidthScaler>();
    scaler->m_minCellSize = {100, 100};
    scaler->m_maxCellSize = {100, 100};
    scaler->m_minSpace = scaler->m_maxSpace = 0;
    scaler->m_checkOnlyActive = true;
    gridRect->gameObject().SetActive(true);
    // 50 high cannot hold a 100 high row: one row, three columns of the active children.
    EXPECT_FLOAT_EQ(gridRect->sizeDelta().x, 300);

    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    scaler->m_checkOnlyActive = false;
    // Start is called directly to compute the width again with the changed settings.
    scaler->Start();
    EXPECT_TRUE(HasLine("GridLayoutGroupWidthScaler는 세로를 지원하지 않습니다."));
    // The unsupported constraint is only logged and the width is still set. The hidden child now
    // counts too: 4 * 100 = 400.
    EXPECT_FLOAT_EQ(gridRect->sizeDelta().x, 400);
}

TEST_F(LayoutHelpersTest, SafeAreaMarginScaleInsetsBySideMargins) {
    struct Case {
        Rect safe;
        float margin;
        const char* line;
    };
    // The unsafe width is 2400 minus the safe width: 4, 120 and 120 pixels. The last two differ
    // only in where the safe area starts, which decides between 60 and 120.
    const Case cases[] = {
        {{2, 0, 2396, 1080}, 50, nullptr},          // 4 pixels unsafe: the default margin
        {{60, 0, 2280, 1080}, 60, "Center"},        // both sides cut: half the difference each
        {{120, 0, 2280, 1080}, 120, "Not Center"},  // one side cut: the whole difference there
    };
    for (const Case& c : cases) {
        SetScreen(2400, 1080);
        Screen::safeArea = c.safe;
        // Capture starts again for each case, so that a line from an earlier case is not taken for
        // this one's.
        Debug::BeginCapture();
        RectTransform* panel = Panel();
        panel->gameObject().AddComponent<UISafeAreaMarginScale>();
        panel->gameObject().SetActive(true);
        // The margin is taken off both sides even when only one is cut: 2400 - 2 * 120 = 2160 in
        // the last case.
        EXPECT_NEAR(panel->rect().width, 2400 - 2 * c.margin, 1e-2f) << c.safe.x;
        if (c.line) {
            EXPECT_TRUE(HasLine(c.line)) << c.line;
        }
        Destroy(panel->transform().root().gameObject());
        RunFrames(1);
    }
}

TEST_F(LayoutHelpersTest, SafeAreaMarginPosShiftsAControlOffItsEdge) {
    // The Android application has read the profile's 126 pixel navigation bar.
    Tamsel::Util::OzAndroidApplication::Instance();
    RunFrames(1);
    SetScreen(2400, 1080);
    struct Case {
        Rect safe;
        UIAnchorePivot edge;
        Vector2 shift;
    };
    // Leaves 80 pixels unsafe on the left and right, 40 at the top and bottom.
    const Rect cut{80, 40, 2240, 1000};
    const Case cases[] = {
        {cut, UIAnchorePivot::Top, {0, -40}},
        {cut, UIAnchorePivot::Bottom, {0, 40}},
        {cut, UIAnchorePivot::Right, {-80, 0}},
        {cut, UIAnchorePivot::Left, {80, 0}},
        // Sides at least half the navigation bar away, even without a cut-out.
        {{0, 0, 2400, 1080}, UIAnchorePivot::Left, {63, 0}},
        {{0, 0, 2400, 1080}, UIAnchorePivot::Bottom, {0, 0}},
    };
    for (const Case& c : cases) {
        Screen::safeArea = c.safe;
        RectTransform* panel = Panel();
        // A starting point other than zero shows that the shift is added to the position: Top
        // gives 20 - 40 = -20.
        panel->SetAnchoredPosition({10, 20});
        auto* pos = panel->gameObject().AddComponent<UISafeAreaMarginPos>();
        pos->m_uiAnchorePivot = c.edge;
        panel->gameObject().SetActive(true);
        EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 10 + c.shift.x);
        EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 20 + c.shift.y);
        Destroy(panel->transform().root().gameObject());
        RunFrames(1);
    }
    // 126 / 2 = 63 is the least distance for the sides. The 80 pixel cut exceeds it and wins; the
    // bottom edge has no such minimum.
    EXPECT_TRUE(HasLine("UIInit nSoftNaviHeight : 63"));
}
