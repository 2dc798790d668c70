#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/ScrollRect.h"

using namespace engine;
using ui_test::UITest;

namespace {
// A view whose content placement records every position the base view asks for.
class RecordingScrollRect : public ScrollRect {
public:
    std::vector<Vector2> requested;

protected:
    void SetContentAnchoredPosition(Vector2 p) override {
        requested.push_back(p);
        ScrollRect::SetContentAnchoredPosition(p);
    }
};
}  // namespace

class ScrollRectTest : public UITest {
protected:
    // A 400x300 viewport at the canvas centre with a 1200x300 content strip
    // anchored at its left edge.
    template <class T = ScrollRect>
    T* MakeStrip(ScrollRect::MovementType type) {
        Canvas* ui = MakeCanvas("UICanvas");
        Image* view = MakeImage(ui->transform(), "View", {0, 0}, {400, 300});
        auto* sr = view->gameObject().AddComponent<T>();
        content = MakeRect(view->transform(), "Content", {0, 0}, {1200, 300});
        content->SetAnchors({0, 0.5f}, {0, 0.5f});
        content->SetPivot({0, 0.5f});
        content->SetAnchoredPosition({0, 0});
        sr->content = content;
        sr->vertical = false;
        sr->movementType = type;
        EventSystem* es = MakeEventSystem();
        es->pixelDragThreshold = 5;
        return sr;
    }
    void Drag(float fromX, float toX, int steps) {
        pointers.Down(0, Px({fromX, 0}));
        RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            pointers.Move(0, Px({fromX + (toX - fromX) * i / steps, 0}));
            RunFrames(1);
        }
        pointers.Up(0);
        RunFrames(1);
    }
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentAndInertiaCarriesItOnWhileSlowingDown) {
    ScrollRect* sr = MakeStrip(ScrollRect::MovementType::Elastic);
    std::vector<Vector2> values;
    sr->onValueChanged.AddListener([&](Vector2 v) { values.push_back(v); });
    Drag(100, -100, 10);
    float afterDrag = content->anchoredPosition().x;
    EXPECT_LT(afterDrag, -150);
    EXPECT_LT(sr->velocity().x, -500);  // heading for 20 units a frame at 60 frames a second
    float v1 = sr->velocity().x;
    RunFrames(10);
    EXPECT_LT(content->anchoredPosition().x, afterDrag);
    EXPECT_GT(sr->velocity().x, v1);  // slower, same direction
    EXPECT_LT(sr->velocity().x, 0);
    RunFor(5);
    EXPECT_EQ(sr->velocity().x, 0);
    ASSERT_FALSE(values.empty());
    EXPECT_GT(values.back().x, 0);
    EXPECT_LE(values.back().x, 1);
}

TEST_F(ScrollRectTest, ClampedContentNeverPassesTheViewEdges) {
    ScrollRect* sr = MakeStrip(ScrollRect::MovementType::Clamped);
    Drag(-100, 150, 5);  // towards the right: already at the left end
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    sr->SetVelocity({-20000, 0});
    RunFrames(30);
    // The content's right end stops at the view's right end: 1200 - 400 = 800 scrolled.
    EXPECT_NEAR(content->anchoredPosition().x, -800, 1e-2f);
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 1, 1e-4f);
}

TEST_F(ScrollRectTest, ElasticContentOverstretchesWhileDraggedAndSpringsBack) {
    ScrollRect* sr = MakeStrip(ScrollRect::MovementType::Elastic);
    pointers.Down(0, Px({-100, 0}));
    RunFrames(1);
    pointers.Move(0, Px({-90, 0}));  // the drag begins here
    RunFrames(1);
    pointers.Move(0, Px({100, 0}));
    RunFrames(1);
    float stretched = content->anchoredPosition().x;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 150);  // rubber band: well short of the 190 the finger moved
    pointers.Up(0);
    RunFor(1);
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.5f);
    (void)sr;
}

TEST_F(ScrollRectTest, NormalizedPositionReadsAndSetsTheContentPlace) {
    ScrollRect* sr = MakeStrip(ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(sr->horizontalNormalizedPosition(), 0);
    sr->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().x, -400, 1e-3f);
    EXPECT_NEAR(sr->horizontalNormalizedPosition(), 0.5f, 1e-5f);
    sr->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(content->anchoredPosition().x, -800, 1e-3f);
    // Content narrower than the view reads 0 at rest.
    content->SetSizeDelta({300, 300});
    content->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(sr->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, DraggingAndInertiaPassThroughTheOverridablePlacement) {
    auto* sr = MakeStrip<RecordingScrollRect>(ScrollRect::MovementType::Unrestricted);
    Drag(0, -60, 3);
    ASSERT_FALSE(sr->requested.empty());
    size_t duringDrag = sr->requested.size();
    RunFrames(3);
    EXPECT_GT(sr->requested.size(), duringDrag);  // inertia too
    EXPECT_FLOAT_EQ(sr->requested.back().x, content->anchoredPosition().x);
    // With the view switched off for an axis the content keeps that coordinate.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
}
