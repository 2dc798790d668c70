/*
 * Drives two kinds of scrolling view with simulated touches and checks where their content ends
 * up. The menu strip, built from JSON, keeps its position in a static field across closing and
 * reopening, and plays one of two sounds depending on which way a drag moved it. The list shows a
 * longer run of data with a fixed set of items: it shifts its index range and moves the content
 * back by the same distance. Frames run between the pointer events so that each event is handled
 * before the next one arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UITestSupport.h"
#include "media/OzSoundManager.h"
#include "platform/Template.h"
#include "shell/layout/ShellComponents.h"
#include "shell/scroll/CustomScrollRect.h"
#include "shell/scroll/IContent.h"
#include "shell/scroll/InfiniteScrollRect.h"

using namespace engine;
using Tamsel::Dev::CustomScrollRect;
using Tamsel::Dev::InfiniteScrollRect;
using ui_test::UITest;

namespace {

/// A list cell that remembers the data indices it was told to show.
class Cell : public Behaviour, public Tamsel::Dev::IContent {
public:
    // Keeps the whole history and not just the last index, so that a test can tell one refresh
    // from two.
    std::vector<int> shown;
    bool Update(int index) override {
        shown.push_back(index);
        return true;
    }
};

// The menu strip as a scene would hold it: a view with a viewport and the
// icon strip as content, the value-changed event wired to the strip.
const char* kStrip = R"({
  "name": "Menu", "rect": {},
  "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI"},
                 {"type": "GraphicRaycaster"}],
  "children": [{
    "name": "Scroll", "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 400]},
    "components": [
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "CustomScrollRect", "content": "Scroll/Viewport/Content", "viewport": "Scroll/Viewport",
       "vertical": false, "movementType": "Clamped",
       "onValueChanged": [{"target": "Scroll:CustomScrollRect", "method": "OnChangeScrollValue"}]}
    ],
    "children": [{
      "name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "RectMask2D"}],
      "children": [{"name": "Content",
                    "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5]}}]
    }]
  }]
})";

class ScrollViewsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The shell's component types have to be registered before OpenMenu, because the template
        // names CustomScrollRect only as a string.
        Tamsel::Dev::RegisterShellComponents();
        // This static outlives the view. Without the reset a strip would open where the previous
        // test left it.
        CustomScrollRect::s_scrollPos = {};
        es = MakeEventSystem();
        // The first move of every drag below is at least 10 pixels, well over this threshold, so
        // it is enough to begin the drag.
        es->pixelDragThreshold = 5;
    }
    CustomScrollRect* OpenMenu() {
        Template t("Menu", "menu.json", Json::parse(kStrip));
        GameObject* menu = t.Instantiate();
        // The file name given to the template serves as a marker: a log line that contains it is
        // taken as a complaint about the JSON.
        EXPECT_FALSE(HasLineContaining("menu.json")) << LogText();
        return menu->transform().Find("Scroll")->gameObject().GetComponent<CustomScrollRect>();
    }
    void Drag(float fromX, float toX) {
        pointers.Down(0, Px({fromX, 0}));
        RunFrames(1);
        // Four equal steps: 300 to -300 passes through 150, 0, -150 and -300. The drag begins at
        // the first step, so the content follows only the remaining three, 450 of the 600.
        for (int i = 1; i <= 4; ++i) {
            pointers.Move(0, Px({fromX + (toX - fromX) * i / 4, 0}));
            RunFrames(1);
        }
        pointers.Up(0);
        RunFrames(1);
    }
    /// Names of the clips playing now.
    static std::vector<std::string> Playing() {
        std::vector<std::string> out;
        // InstanceIfExists keeps the question from creating a sound manager; without one nothing
        // can be playing.
        auto* sound = Tamsel::Util::OzSoundManager::InstanceIfExists();
        if (!sound) return out;
        // Sources that are gone, stopped or without a clip are passed over. A clip playing on two
        // sources is listed twice, which the overlap test relies on.
        for (const auto& e : sound->m_audioSourceContainer->GetAllAudioSoucre())
            if (auto src = e.GetAudioSource(); src && src->isPlaying() && src->clip()) out.push_back(src->clip()->name());
        return out;
    }
    EventSystem* es = nullptr;
};

}  // namespace

TEST_F(ScrollViewsTest, StripWidthFollowsTheScreenShape) {
    struct Case {
        int w, h;
        float width;
    };
    // The ratios of width to height are 1.78, 1.33, 2.22 and 1.6. The two widest screens get 3000
    // and the two squarer ones 3260, so the switch lies somewhere between 1.6 and 1.78.
    for (Case c : {Case{1920, 1080, 3000}, Case{2048, 1536, 3260}, Case{2400, 1080, 3000}, Case{1600, 1000, 3260}}) {
        SetScreen(c.w, c.h);
        CustomScrollRect* strip = OpenMenu();
        // The template gives Content no size, so both numbers come from the strip itself and have
        // to be there before a frame runs.
        EXPECT_FLOAT_EQ(strip->content->sizeDelta().x, c.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(strip->content->sizeDelta().y, 300);
        ASSERT_EQ(strip->m_lstScrollSound.size(), 2u);
        ASSERT_TRUE(strip->m_lstScrollSound[0] && strip->m_lstScrollSound[1]);
        EXPECT_EQ(strip->m_lstScrollSound[0]->name(), "scroll_u");
        EXPECT_EQ(strip->m_lstScrollSound[1]->name(), "scroll_d");
        // The frame after Destroy lets the removal finish before the next strip opens at another
        // screen size.
        Destroy(strip->transform().root().gameObject());
        RunFrames(1);
    }
}

TEST_F(ScrollViewsTest, TheStripReopensWhereItWasLeft) {
    CustomScrollRect* strip = OpenMenu();
    RunFrames(1);
    Drag(300, -300);
    // Lets the strip glide to rest, so that the position read next is final.
    RunFor(3);
    float left = strip->content->anchoredPosition().x;
    EXPECT_LT(left, -400);
    EXPECT_FLOAT_EQ(CustomScrollRect::s_scrollPos.x, left);
    Destroy(strip->transform().root().gameObject());
    RunFrames(1);

    CustomScrollRect* again = OpenMenu();
    // Checked at once and again two frames later, because a first layout or clamping pass could
    // still move the content.
    EXPECT_FLOAT_EQ(again->content->anchoredPosition().x, left);
    RunFrames(2);
    EXPECT_FLOAT_EQ(again->content->anchoredPosition().x, left);
}

TEST_F(ScrollViewsTest, ScrollSoundTellsTheDirectionAndSoundsOverlap) {
    // A 3000 wide strip on a 1920 wide screen travels between 0 and -1080. Starting halfway leaves
    // room for a drag in either direction.
    CustomScrollRect::s_scrollPos = {-540, 0, 0};  // left in the middle on an earlier visit
    CustomScrollRect* strip = OpenMenu();
    RunFrames(2);
    // Content moved right (the finger went right): "scroll_u".
    Drag(-200, 200);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"scroll_u"}));
    // Waits for the first sound to end, so that the next check sees only the new one.
    RunFor(3);
    // A drag that ends where it began: "scroll_d".
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    pointers.Move(0, Px({40, 0}));  // the drag begins here
    RunFrames(1);
    pointers.Move(0, Px({100, 0}));
    RunFrames(1);
    pointers.Move(0, Px({40, 0}));
    RunFrames(1);
    // The position is back at the one noted when the drag began. A tie does not count as a move to
    // the right, so it gets "scroll_d".
    EXPECT_FLOAT_EQ(CustomScrollRect::s_scrollPos.x, strip->m_prevTouchPos);
    pointers.Up(0);
    RunFrames(1);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"scroll_d"}));
    // A second drag right after: its sound plays alongside the first one.
    Drag(200, -200);
    auto playing = Playing();
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<std::string>{"scroll_d", "scroll_d"}));
    EXPECT_TRUE(strip->m_corScrollSound.IsRunning());
    // The sequence ends 2 s after its sound.
    RunFor(0.4 + 2.1);
    EXPECT_FALSE(strip->m_corScrollSound.IsRunning());
}

// ---- InfiniteScrollRect --------------------------------------------------------

class InfiniteListTest : public ScrollViewsTest {
protected:
    // A vertical list: a 400x300 viewport and a content column of `n` items,
    // 100 high each, anchored at the content's top centre (its pivot).
    InfiniteScrollRect* MakeList(int n, bool snapshot) {
        Canvas* ui = MakeCanvas("UICanvas");
        Image* view = MakeImage(ui->transform(), "List", {0, 0}, {400, 300});
        // The view stays off while it is built. The list gathers its items and reads its settings
        // on becoming active, so the children, the content and the snapshot mode have to be in
        // place before SetActive(true).
        view->gameObject().SetActive(false);
        RectTransform* content = MakeRect(view->transform(), "Content", {0, 0}, {400, 100.f * n});
        content->SetAnchors({0.5f, 1}, {0.5f, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        for (int i = 0; i < n; ++i) {
            RectTransform* item = MakeRect(*content, "Item" + std::to_string(i), {0, 0}, {400, 100});
            item->SetAnchors({0.5f, 1}, {0.5f, 1});
            item->SetPivot({0.5f, 1});
            // With pivot and anchor at the top centre, the top edge of item i lies 100 * i below
            // the top of the content: item 3 at -300.
            item->SetAnchoredPosition({0, -100.f * i});
            cells.push_back(item->gameObject().AddComponent<Cell>());
        }
        auto* list = view->gameObject().AddComponent<InfiniteScrollRect>();
        list->content = content;
        list->horizontal = false;
        // Unrestricted movement keeps the view from pulling back content that a test places far
        // from its start.
        list->movementType = ScrollRect::MovementType::Unrestricted;
        list->m_snapshotMode = snapshot;
        view->gameObject().SetActive(true);
        return list;
    }
    std::vector<Cell*> cells;
};

TEST_F(InfiniteListTest, BecomingActiveRefreshesEveryItemWithItsIndex) {
    InfiniteScrollRect* list = MakeList(4, false);
    EXPECT_FLOAT_EQ(list->m_buffer, 300);
    EXPECT_EQ(list->m_indexMin, 0);
    // m_indexMax is exclusive: four items show the indices 0 to 3.
    EXPECT_EQ(list->m_indexMax, 4);
    RunFrames(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[i]->shown, (std::vector<int>{i}));
    // Later children are not the view's items; with auto-inactive, missing indices hide their item.
    GameObject* late = &MakeRect(*list->content, "Late", {0, 0}, {10, 10})->gameObject();
    auto* lateCell = late->AddComponent<Cell>();
    list->m_autoInactive = true;
    list->onVerifyIndex = [](int i) { return i < 3; };
    // Going off and on again repeats the refresh over the items gathered the first time. Index 3
    // now fails onVerifyIndex, so its item is switched off.
    list->gameObject().SetActive(false);
    list->gameObject().SetActive(true);
    RunFrames(1);
    EXPECT_FALSE(cells[3]->gameObject().activeSelf());
    EXPECT_TRUE(cells[2]->gameObject().activeSelf());
    EXPECT_TRUE(lateCell->shown.empty());
}

TEST_F(InfiniteListTest, SnapshotWithNothingOutOfViewChangesNothing) {
    InfiniteScrollRect* list = MakeList(6, true);
    RunFrames(1);
    Vector3 before = list->content->localPosition();
    // The sign of the velocity tells the list which way it is moving. At the start the bottom of
    // item 0 lies at 150 - 100 = 50, far below the limit of 150 + 300 = 450, so there is nothing
    // to hand over.
    list->SetVelocity({0, 500});
    list->OnValueChanged({0, 1});
    EXPECT_EQ(list->m_indexMin, 0);
    EXPECT_EQ(list->content->localPosition(), before);
    list->SetVelocity({0, -500});
    list->OnValueChanged({0, 1});
    EXPECT_EQ(list->m_indexMin, 0);
    EXPECT_EQ(list->content->localPosition(), before);
}

TEST_F(InfiniteListTest, SnapshotGivesItemsThatLeftTheViewTheNextIndices) {
    InfiniteScrollRect* list = MakeList(12, true);
    RunFrames(1);
    // Scroll up by 750: items 0..3 have their bottoms above top + buffer (150 + 300).
    Vector3 lp = list->content->localPosition();
    list->content->SetLocalPosition({lp.x, lp.y + 750, lp.z});
    // Forgets the refresh from activation, so that only the one caused by the shift is compared.
    for (Cell* c : cells) c->shown.clear();
    list->SetVelocity({0, 800});
    list->OnValueChanged({0, 0.5f});
    // After the scroll the bottom of item i lies at 800 - 100 * i: item 3 at 500 is past 450, item
    // 4 at 400 is not. Four items are out, so both ends of the range rise by four.
    EXPECT_EQ(list->m_indexMin, 4);
    EXPECT_EQ(list->m_indexMax, 16);
    // The items keep their order in the column and each takes an index four higher, so the cell in
    // place 0 goes from 0 to 4.
    EXPECT_EQ(cells[0]->shown, (std::vector<int>{4}));
    EXPECT_EQ(cells[11]->shown, (std::vector<int>{15}));
    // The content jumps back by the four items' extent.
    EXPECT_NEAR(list->content->localPosition().y, lp.y + 750 - 400, 1e-3f);
    // With no further index existing nothing moves.
    list->onVerifyIndex = [](int i) { return i < 16; };
    list->content->SetLocalPosition({lp.x, lp.y + 750, lp.z});
    // The scroll is the same as before, but the range already ends with 15, the last index that
    // exists, so the four items out of view stay as they are.
    list->OnValueChanged({0, 0.5f});
    EXPECT_EQ(list->m_indexMin, 4);
}

TEST_F(InfiniteListTest, DragCorrectionLastsUntilTheDragEnds) {
    InfiniteScrollRect* list = MakeList(12, true);
    RunFrames(1);
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    pointers.Move(0, Px({0, 10}));
    RunFrames(1);
    // The drag began at 10, so this move asks for 900 of travel. The shift takes part of that
    // back, which is why the content ends below 900.
    pointers.Move(0, Px({0, 910}));
    RunFrames(1);
    EXPECT_GT(list->m_indexMin, 0);
    // A drag places the content relative to where it began, so the jump has to be remembered while
    // the finger is down or the next move would undo it.
    EXPECT_NE(list->m_delta, (Vector2{0, 0}));
    float y = list->content->anchoredPosition().y;
    EXPECT_LT(y, 900);
    pointers.Up(0);
    RunFrames(1);
    // A correction left over from this drag would displace the next one.
    EXPECT_EQ(list->m_delta, (Vector2{0, 0}));
}
