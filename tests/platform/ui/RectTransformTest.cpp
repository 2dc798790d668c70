/*
 * Checks how anchors, pivot, size delta and anchored position combine into a local position, a
 * rectangle and world corners, and how these stay consistent when the parent resizes or changes.
 * Most tests hang children under one 400x200 parent whose lower-left corner is the origin, so
 * expected values can be read as distances from that corner. The last test sets the same
 * properties through a JSON template. Comparisons go through small helpers with a tolerance of
 * 0.001, because the values are floats.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/Template.h"

using namespace engine;
using ui_test::UITest;

namespace {
// Returns null for an object with a plain transform, which the defaults test uses to tell the two
// kinds apart.
RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(&go->transform()); }

void ExpectVec(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}
void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}
}  // namespace

class RectTransformTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        parent = RT(GameObject::CreateUI("Parent"));
        parent->SetSizeDelta({400, 200});
        // The pivot is the origin of an object's local space. With it in the lower-left corner and
        // the parent at the world origin, local and world positions of direct children are the
        // same, unless a test moves the parent.
        parent->SetPivot({0, 0});
    }
    RectTransform* Child(const std::string& name = "Child") {
        GameObject* go = GameObject::CreateUI(name);
        // Passing false keeps the child's local values instead of its world position, so it starts
        // with the default anchors and an anchored position of zero.
        go->transform().SetParent(parent, false);
        return RT(go);
    }
    RectTransform* parent = nullptr;
};

TEST_F(RectTransformTest, UIObjectsGetARectTransformWithPlatformDefaults) {
    GameObject* go = GameObject::CreateUI("X");
    RectTransform* rt = RT(go);
    ASSERT_NE(rt, nullptr);
    // A rectangle is given relative to its own pivot: 100x100 around a centred pivot starts at
    // (-50, -50).
    ExpectRect(rt->rect(), {-50, -50, 100, 100});
    EXPECT_EQ(rt->TypeName(), "RectTransform");
    EXPECT_EQ(dynamic_cast<RectTransform*>(&GameObject::Create("Plain")->transform()), nullptr);
}

// Size delta is added to the area the anchors span. In the third case that area is 400x200, so -20
// gives 380x180; in the first the anchors coincide and the size delta is the whole size. In the
// last, the pivot hangs 5 below the top edge: 200 - 5 = 195.
TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectangleInTheParent) {
    // Parent: 400x200 with its pivot at the lower-left, so its rect is (0,0)-(400,200).
    struct Case {
        Vector2 amin, amax, pivot, size, pos;
        Vector2 wantLocal;
        Rect wantRect;
    };
    const Case cases[] = {
        // Centre anchors: the pivot sits at the parent's centre plus the anchored position.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, -20}, {210, 80}, {-50, -25, 100, 50}},
        // Lower-left anchor with a top-right pivot.
        {{0, 0}, {0, 0}, {1, 1}, {40, 30}, {100, 100}, {100, 100}, {-40, -30, 40, 30}},
        // Stretched across the parent, inset by 10 on every side.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {200, 100}, {-190, -90, 380, 180}},
        // Stretched horizontally along the top edge, 30 high.
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -5}, {200, 195}, {-200, -30, 400, 30}},
    };
    for (const Case& c : cases) {
        // A new child for each case, so no anchors or offsets carry over from the one before.
        RectTransform* rt = Child();
        rt->SetAnchors(c.amin, c.amax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.pos);
        Vector3 lp = rt->localPosition();
        ExpectVec({lp.x, lp.y}, c.wantLocal);
        ExpectRect(rt->rect(), c.wantRect);
        ExpectVec(rt->anchoredPosition(), c.pos);
    }
}

TEST_F(RectTransformTest, ChildrenKeepTheirAnchoredPositionWhenTheParentResizes) {
    RectTransform* stretched = Child("Stretched");
    stretched->SetAnchors({0, 0}, {1, 1});
    stretched->SetSizeDelta({-20, -20});
    RectTransform* corner = Child("Corner");
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetAnchoredPosition({-15, -15});
    RectTransform* grandchild = MakeRect(*stretched, "Grand", {0, 0}, {10, 10});
    grandchild->SetAnchors({0, 0}, {0, 0});
    grandchild->SetAnchoredPosition({5, 5});

    // Only the parent is changed, and the grandchild has to follow through two levels. The
    // stretched child becomes 780x580 and the corner child moves to (800 - 15, 600 - 15).
    parent->SetSizeDelta({800, 600});

    ExpectRect(stretched->rect(), {-390, -290, 780, 580});
    ExpectVec({stretched->localPosition().x, stretched->localPosition().y}, {400, 300});
    ExpectVec({corner->localPosition().x, corner->localPosition().y}, {785, 585});
    ExpectVec(corner->anchoredPosition(), {-15, -15});
    // The grandchild sits 5 units in from its parent's new lower-left corner.
    ExpectVec({grandchild->localPosition().x, grandchild->localPosition().y}, {-385, -285});
    auto w = grandchild->GetWorldCorners();
    // The stretched child's lower-left corner is at (10, 10). The grandchild's pivot lies 5
    // further in and its 10x10 rectangle reaches 5 back, so the two corners meet.
    ExpectVec({w[0].x, w[0].y}, {10, 10});
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    RectTransform* rt = Child();
    rt->SetAnchors({0, 0}, {1, 1});
    // Clears the default size delta, so the child fills the parent exactly before the offsets are
    // set. They then cut the size to 400 - 20 - 40 = 340 by 200 - 10 - 30 = 160.
    rt->SetSizeDelta({0, 0});
    rt->SetOffsetMin({20, 10});
    rt->SetOffsetMax({-40, -30});
    ExpectVec(rt->offsetMin(), {20, 10});
    ExpectVec(rt->offsetMax(), {-40, -30});
    ExpectRect(rt->rect(), {-170, -80, 340, 160});
    auto w = rt->GetWorldCorners();
    ExpectVec({w[0].x, w[0].y}, {20, 10});
    ExpectVec({w[2].x, w[2].y}, {360, 170});
    // Moving the lower-left corner leaves the upper-right one where it was.
    rt->SetOffsetMin({0, 0});
    // The corners were copied into w earlier and have to be fetched again after a change.
    w = rt->GetWorldCorners();
    ExpectVec({w[0].x, w[0].y}, {0, 0});
    ExpectVec({w[2].x, w[2].y}, {360, 170});
}

TEST_F(RectTransformTest, WorldCornersFollowScaleRotationAndParentPlacement) {
    // The child's pivot ends up at (1000 + 10, 500 + 20). It is also the child's lower-left
    // corner, so scaling and rotating leave that corner in place.
    parent->SetLocalPosition({1000, 500, 0});
    RectTransform* rt = Child();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({100, 50});
    rt->SetAnchoredPosition({10, 20});
    rt->SetLocalScale({2, 2, 1});
    auto w = rt->GetWorldCorners();
    ExpectVec({w[0].x, w[0].y}, {1010, 520});  // bottom-left
    ExpectVec({w[1].x, w[1].y}, {1010, 620});  // top-left
    ExpectVec({w[2].x, w[2].y}, {1210, 620});  // top-right
    ExpectVec({w[3].x, w[3].y}, {1210, 520});  // bottom-right
    rt->SetLocalScale({1, 1, 1});
    rt->SetLocalEulerAngles({0, 0, 90});
    w = rt->GetWorldCorners();
    // A quarter turn counter-clockwise takes the top-right corner from (100, 50) to (-50, 100)
    // around the pivot.
    ExpectVec({w[2].x, w[2].y}, {1010 - 50, 520 + 100});
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndInsetFromEdges) {
    RectTransform* rt = Child();
    // These anchors span 200 of the parent's 400 units across and its full height of 200. A width
    // of 300 therefore needs a size delta of 100, and a height of 50 needs -150.
    rt->SetAnchors({0.25f, 0}, {0.75f, 1});
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_NEAR(rt->rect().width, 300, 1e-3f);
    EXPECT_NEAR(rt->rect().height, 50, 1e-3f);
    ExpectVec(rt->sizeDelta(), {100, -150});

    RectTransform* top = Child("Top");
    top->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 40);
    // The right edge lies at 400 - 20 = 380 and the left one at 320. The Top call before it fixed
    // y from 190 down to 150, and this call must leave that alone.
    top->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 20, 60);
    auto w = top->GetWorldCorners();
    ExpectVec({w[2].x, w[2].y}, {380, 190});
    ExpectVec({w[0].x, w[0].y}, {320, 150});
}

TEST_F(RectTransformTest, DirectLocalPositionWritesAndReparentingKeepTheTwoPositionsInStep) {
    RectTransform* rt = Child();
    rt->SetAnchors({0, 0}, {0, 0});
    // Writing the local position must update the anchored position as well. The two are equal here
    // because the anchor lies on the parent's pivot.
    rt->SetLocalPosition({150, 60, 0});
    ExpectVec(rt->anchoredPosition(), {150, 60});

    RectTransform* other = RT(GameObject::CreateUI("Other"));
    other->SetSizeDelta({100, 100});  // centre pivot: rect (-50,-50)-(50,50)
    other->SetLocalPosition({1000, 0, 0});
    // Keeping world position: the anchored position is recomputed in the new parent.
    rt->SetParent(other, true);
    ExpectVec({rt->position().x, rt->position().y}, {150, 60});
    ExpectVec(rt->anchoredPosition(), {150 - 1000 + 50, 60 + 50});
    // Keeping local values: the anchored position stays and the object moves.
    rt->SetParent(parent, false);
    ExpectVec(rt->anchoredPosition(), {150 - 1000 + 50, 60 + 50});
    ExpectVec({rt->localPosition().x, rt->localPosition().y}, {150 - 1000 + 50, 110});
}

TEST_F(RectTransformTest, TemplatesReadTheRectObject) {
    Json node = Json::parse(R"({
      "name": "Panel", "rect": {"sizeDelta": [300, 100]},
      "children": [
        {"name": "Bar", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                 "sizeDelta": [-20, 30], "anchoredPosition": [0, -5], "position": [0, 0, -2],
                                 "scale": [1, 2, 1]}},
        {"name": "Inset", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [10, 20],
                                   "offsetMax": [-30, -40]}}
      ]})");
    Template t("Panel", "panel.json", node);
    GameObject* go = t.Instantiate(nullptr, true);
    RectTransform* bar = RT(&go->transform().Find("Bar")->gameObject());
    // The panel is 300x100 around its centre, so the bar is 300 - 20 = 280 wide and its pivot lies
    // at y = 50 - 5 = 45. The y of 45 comes from anchoredPosition, while "position" supplies the z
    // of -2.
    ExpectRect(bar->rect(), {-140, -30, 280, 30});
    ExpectVec({bar->localPosition().x, bar->localPosition().y}, {0, 45});
    EXPECT_FLOAT_EQ(bar->localPosition().z, -2);
    EXPECT_FLOAT_EQ(bar->localScale().y, 2);
    RectTransform* inset = RT(&go->transform().Find("Inset")->gameObject());
    ExpectVec(inset->offsetMin(), {10, 20});
    ExpectVec(inset->offsetMax(), {-30, -40});
    // Template problems are logged with the file name, so no such line means that every key was
    // accepted.
    EXPECT_FALSE(HasLineContaining("panel.json")) << LogText();
}
