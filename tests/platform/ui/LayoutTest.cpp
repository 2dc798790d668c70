/*
 * Lays out real UI objects in a headless world and checks the resulting rectangles against
 * positions worked out by hand. A fixture builds one panel, the tests fill it with small
 * rectangles, add a layout component and read each child's top-left corner back from its world
 * corners. Some tests call SetLayout or Rebuild directly, others let the frame loop find out that
 * a layout is due. The last test counts layout passes, so its list of changes runs in a fixed
 * order on one shared panel.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UITestSupport.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"

using namespace engine;
using ui_test::UITest;

class LayoutTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The static cast relies on CreateUI giving its object a RectTransform.
        panel = static_cast<RectTransform*>(&GameObject::CreateUI("Panel")->transform());
        // With its pivot at the top-left and no position set, the panel's top-left corner sits at
        // the world origin. TopLeft depends on this: it returns world coordinates as they are,
        // with only y negated.
        panel->SetPivot({0, 1});
        panel->SetSizeDelta({500, 300});
    }
    // Names appended, not "c" + std::to_string(i): g++ 12 at -O3 reports a false -Wrestrict overlap in
    // the latter, which stops a Release build with warnings as errors.
    std::vector<RectTransform*> Children(int n) {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i) out.push_back(MakeRect(*panel, std::string("c").append(std::to_string(i)), {0, 0}, {10, 10}));
        return out;
    }
    // Top-left corner of a child, relative to the panel's top-left corner (y down).
    static Vector2 TopLeft(const RectTransform* r) {
        // Corners run bottom-left, top-left, top-right, bottom-right, so index 1 is the top-left
        // one.
        auto w = r->GetWorldCorners();
        return {w[1].x, -w[1].y};
    }
    RectTransform* panel = nullptr;
};

TEST_F(LayoutTest, GridFillsRowsFromTheStartCornerWithPaddingAndSpacing) {
    auto kids = Children(5);
    auto* grid = panel->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    // The first value is the left padding and the third the top: child 0 lands at (5, 7). Child 4
    // starts the second row at y = 7 + 50 + 20 = 77.
    grid->padding = {5, 0, 7, 0};
    grid->SetLayout();
    // 500 wide: (500 - 5 + 10) / 110 = 4 columns.
    const Vector2 want[] = {{5, 7}, {115, 7}, {225, 7}, {335, 7}, {5, 77}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(TopLeft(kids[i]).x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(TopLeft(kids[i]).y, want[i].y, 1e-3f) << i;
        EXPECT_FLOAT_EQ(kids[i]->rect().width, 100);
        EXPECT_FLOAT_EQ(kids[i]->rect().height, 50);
    }

    // The block of used cells is 4 * 110 - 10 = 430 wide and 2 * 70 - 20 = 120 high. Child 0 takes
    // its lower-right cell at (430 - 100, 120 - 50) = (330, 70), and child 4 opens the next row
    // above it, at y = 0.
    grid->startCorner = GridLayoutGroup::Corner::LowerRight;
    grid->padding = {};
    grid->SetLayout();
    // Two rows, four columns used: the first child sits at the bottom-right of that block.
    EXPECT_NEAR(TopLeft(kids[0]).x, 330, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[0]).y, 70, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[4]).x, 330, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[4]).y, 0, 1e-3f);
}

TEST_F(LayoutTest, GridConstraintsAndVerticalStartAxis) {
    auto kids = Children(5);
    auto* grid = panel->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {40, 40};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Two columns give five children three rows, so child 2 opens the second row and child 4 the
    // third. The preferred size is 2 * 40 by 3 * 40, although the panel itself is 500 wide.
    grid->constraintCount = 2;
    grid->SetLayout();
    EXPECT_NEAR(TopLeft(kids[2]).x, 0, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[2]).y, 40, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[4]).y, 80, 1e-3f);
    EXPECT_FLOAT_EQ(grid->GetPreferredSize(0), 80);
    EXPECT_FLOAT_EQ(grid->GetPreferredSize(1), 120);

    // Filling columns first with two rows: a strip that grows sideways.
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    // The count of 2 now limits rows: children 0 and 1 fill the first column, 2 and 3 the second,
    // and child 4 stands alone in the third at x = 80. Three columns make the preferred width 120.
    grid->startAxis = GridLayoutGroup::Axis::Vertical;
    grid->SetLayout();
    EXPECT_NEAR(TopLeft(kids[1]).x, 0, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[1]).y, 40, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[2]).x, 40, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[4]).x, 80, 1e-3f);
    EXPECT_FLOAT_EQ(grid->GetPreferredSize(0), 120);
}

TEST_F(LayoutTest, InactiveAndIgnoredChildrenTakeNoCellAndTheFrameLoopRelaysOut) {
    auto kids = Children(3);
    auto* grid = panel->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    kids[0]->gameObject().SetActive(false);
    kids[1]->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true;
    // No SetLayout call here: the frame itself must place the children. Child 2 gets the first
    // cell because the other two are skipped.
    RunFrames(1);
    EXPECT_NEAR(TopLeft(kids[2]).x, 0, 1e-3f);
    kids[0]->gameObject().SetActive(true);
    grid->childAlignment = TextAnchor::UpperCenter;
    RunFrames(1);
    // Two cells centred in 500: they start at 150.
    EXPECT_NEAR(TopLeft(kids[0]).x, 150, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[2]).x, 250, 1e-3f);
}

TEST_F(LayoutTest, HorizontalGroupRowsChildrenAndAFitterSizesTheContent) {
    auto kids = Children(3);
    kids[1]->SetSizeDelta({30, 10});
    auto* row = panel->gameObject().AddComponent<HorizontalLayoutGroup>();
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    row->spacing = 5;
    // Both side paddings count: the children start at 10, 10 + 10 + 5 = 25 and 25 + 30 + 5 = 60.
    row->padding = {10, 10, 0, 0};
    row->SetLayout();
    EXPECT_NEAR(TopLeft(kids[0]).x, 10, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[1]).x, 25, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[2]).x, 60, 1e-3f);

    auto* fitter = panel->gameObject().AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    row->Rebuild();
    EXPECT_FLOAT_EQ(panel->rect().width, 10 + 10 + 5 + 30 + 5 + 10 + 10);

    // Controlled widths with force-expand share the surplus.
    row->childControlWidth = true;
    row->childForceExpandWidth = true;
    // The fitter has to be off before the width is set by hand, or it would fit the panel to its
    // content again. Of the 330 units, 20 go to padding and 10 to spacing, which leaves 300, or
    // 100 for each child; the third starts at 10 + 2 * 105 = 220.
    fitter->SetEnabled(false);
    panel->SetSizeDelta({330, 300});
    row->SetLayout();
    EXPECT_NEAR(kids[0]->rect().width, 100, 1e-3f);
    EXPECT_NEAR(TopLeft(kids[2]).x, 220, 1e-3f);
}

namespace {
// A row that counts how often it places its children.
class CountingRow : public HorizontalLayoutGroup {
public:
    int layouts = 0;
    void SetLayout() override {
        ++layouts;
        HorizontalLayoutGroup::SetLayout();
    }
};
}  // namespace

TEST_F(LayoutTest, TheFrameLoopRelaysOutExactlyWhenSomethingTheLayoutReadsChanged) {
    auto kids = Children(3);
    auto* row = panel->gameObject().AddComponent<CountingRow>();
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    // Lets the first layout settle, so that the count read next is a steady baseline.
    RunFrames(2);
    int layouts = row->layouts;
    RunFrames(3);
    EXPECT_EQ(row->layouts, layouts) << "nothing changed, nothing to place";

    Text* label = nullptr;
    // The cases build on each other and must keep their order. The child added in one is destroyed
    // in the last, the label created by one is changed by the two after it, and the group takes
    // control of child widths before a text is there to influence them.
    const struct {
        const char* what;
        std::function<void()> change;
        int frames = 1;
    } cases[] = {
        {"a setting of the group", [&] { row->spacing = 7; }},
        {"a child's size", [&] { kids[1]->SetSizeDelta({40, 10}); }},
        {"a child moved by a script", [&] { kids[2]->SetAnchoredPosition({300, -200}); }},
        {"a child deactivated", [&] { kids[0]->gameObject().SetActive(false); }},
        {"a child activated", [&] { kids[0]->gameObject().SetActive(true); }},
        {"a child added", [&] { kids.push_back(MakeRect(*panel, "c3", {0, 0}, {20, 10})); }},
        {"the sibling order", [&] { kids[2]->SetAsFirstSibling(); }},
        {"a child's layout element", [&] { kids[1]->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true; }},
        {"the group's own size", [&] { panel->SetSizeDelta({600, 300}); }},
        {"a fitter", [&] { panel->gameObject().AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize; }},
        {"children sized by the group", [&] { row->childControlWidth = true; }},
        {"a child's text", [&] { (label = kids[0]->gameObject().AddComponent<Text>())->text = "Hello"; }},
        {"the text's words", [&] { label->text = "Hello, friend"; }},
        {"the text's size", [&] { label->fontSize = 30; }},
        {"a child destroyed", [&] { Destroy(&kids[3]->gameObject()); }, 2},  // it goes at the end of the frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        RunFrames(c.frames);
        // Exactly one more pass: none would mean the change was missed, two that placing the
        // children had itself triggered another layout.
        EXPECT_EQ(row->layouts, layouts + 1);
        // The frame placed what a fresh rebuild places.
        std::vector<std::pair<Vector2, float>> placed;
        for (Transform* ch : panel->children()) {
            auto* rt = static_cast<RectTransform*>(ch);
            placed.emplace_back(TopLeft(rt), rt->rect().width);
        }
        // The rebuild goes through SetLayout too and adds one to the count. If the frame had left
        // a child in the wrong place or at a stale width, the rebuild would move it away from the
        // stored values.
        row->Rebuild();
        size_t i = 0;
        for (Transform* ch : panel->children()) {
            auto* rt = static_cast<RectTransform*>(ch);
            EXPECT_NEAR(TopLeft(rt).x, placed[i].first.x, 1e-3f) << ch->gameObject().name;
            EXPECT_NEAR(TopLeft(rt).y, placed[i].first.y, 1e-3f) << ch->gameObject().name;
            EXPECT_NEAR(rt->rect().width, placed[i].second, 1e-3f) << ch->gameObject().name;
            ++i;
        }
        RunFrames(2);
        EXPECT_EQ(row->layouts, layouts + 2) << "placed once by the frame, once here, then left alone";
        // The next case counts from here, since this one used up two passes.
        layouts = row->layouts;
    }
}
