/*
 * Checks which object a screen point hits and which pointer events then reach the hierarchy. Most
 * tests queue input on a scripted pointer source, run a frame so that the event system handles it,
 * and compare the logs of small recorder components or a click counter. The order matters: a
 * press, a move and a release are each followed by their own frame, so that every stage is seen
 * separately. The last test feeds the engine's input instead.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputPointerSource.h"

using namespace engine;
using ui_test::UITest;

namespace {
/// Records the pointer events its object receives.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnPointerEnter(PointerEventData&) override { log.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { log.push_back("exit"); }
};

// Kept apart from Recorder so that a parent can take the drag while its child takes the press and
// the click.
class DragRecorder : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string> log;
    // Screen position of the latest drag event; begin and end do not change it.
    Vector2 last;
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        log.push_back("drag");
        last = e.position;
    }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

using Log = std::vector<std::string>;
}  // namespace

class EventSystemTest : public UITest {
protected:
    // The base set-up runs first, and this event system exists before any a test adds, which makes
    // it the first one.
    void SetUp() override {
        UITest::SetUp();
        es = MakeEventSystem();
    }
    // RaycastUI lists hits from the topmost down, so the front one is what a pointer would meet.
    // Null means that nothing was hit.
    GameObject* TopHit(Vector2 screen) {
        auto hits = RaycastUI(screen);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
    EventSystem* es = nullptr;
};

TEST_F(EventSystemTest, TopmostHitFollowsSortingLayerThenOrderThenHierarchy) {
    Canvas* ui = MakeCanvas("UICanvas", "UI", 0);
    // Order -5 is below both other canvases on purpose: D can only win through its layer.
    Canvas* popup = MakeCanvas("PopupCanvas", "Popup", -5);
    Canvas* uiHigh = MakeCanvas("UICanvasHigh", "UI", 3);
    Image* a = MakeImage(ui->transform(), "A", {0, 0}, {200, 200});
    Image* b = MakeImage(ui->transform(), "B", {0, 0}, {200, 200});
    EXPECT_EQ(TopHit(Px({0, 0})), &b->gameObject());  // later sibling draws on top
    Image* c = MakeImage(uiHigh->transform(), "C", {0, 0}, {200, 200});
    EXPECT_EQ(TopHit(Px({0, 0})), &c->gameObject());  // higher order in the same layer
    Image* d = MakeImage(popup->transform(), "D", {0, 0}, {200, 200});
    EXPECT_EQ(TopHit(Px({0, 0})), &d->gameObject());  // a later layer beats any order
    auto hits = RaycastUI(Px({0, 0}));
    ASSERT_EQ(hits.size(), 4u);
    // A is the earlier sibling in the lowest canvas, so it comes last in D, C, B, A.
    EXPECT_EQ(hits[3].gameObject.get(), &a->gameObject());

    // Graphics that take no hits, transparent groups that block none, and
    // canvases without a raycaster are looked through.
    d->raycastTarget = false;
    EXPECT_EQ(TopHit(Px({0, 0})), &c->gameObject());
    c->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(TopHit(Px({0, 0})), &b->gameObject());
    // D and C are already looked through, so switching off the raycaster of the canvas holding A
    // and B leaves nothing to hit.
    ui->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(TopHit(Px({0, 0})), nullptr);
    // Outside every rectangle nothing is hit; a fully transparent image still is.
    ui->GetComponent<GraphicRaycaster>()->SetEnabled(true);
    b->color = Color::clear();
    EXPECT_EQ(TopHit(Px({0, 0})), &b->gameObject());
    EXPECT_EQ(TopHit(Px({300, 0})), nullptr);
}

TEST_F(EventSystemTest, MasksClipHitsToTheirRectangle) {
    Canvas* ui = MakeCanvas("UICanvas");
    RectTransform* viewport = MakeRect(ui->transform(), "Viewport", {0, 0}, {100, 100});
    viewport->gameObject().AddComponent<RectMask2D>();
    // The item spans x 0 to 200 but the viewport ends at 50, so only 0 to 50 can be hit: 120 is on
    // the item yet masked, 40 is on both.
    Image* inside = MakeImage(*viewport, "Item", {100, 0}, {200, 50});
    EXPECT_EQ(TopHit(Px({120, 0})), nullptr);  // outside the viewport
    EXPECT_EQ(TopHit(Px({40, 0})), &inside->gameObject());
}

TEST_F(EventSystemTest, PressBubblesToTheButtonAndClickSelectsIt) {
    Canvas* ui = MakeCanvas("UICanvas");
    Image* bg = MakeImage(ui->transform(), "btn_play", {0, 0}, {200, 100});
    auto* button = bg->gameObject().AddComponent<Button>();
    Image* icon = MakeImage(bg->transform(), "Icon", {0, 0}, {50, 50});
    int clicks = 0;
    GameObject* selectedAtClick = nullptr;
    button->onClick.AddListener([&] {
        ++clicks;
        // Read inside the listener to show that the button is selected before onClick is raised,
        // not after.
        selectedAtClick = es->currentSelectedGameObject();
    });
    (void)icon;
    // The icon covers the centre and handles no presses itself, so the click has to climb to the
    // button on its parent.
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(selectedAtClick, &bg->gameObject());
    // A tap on empty space clears the selection and clicks nothing.
    Tap(Px({500, 300}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
    // Releasing elsewhere after pressing the button is no click.
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    // The release lands on empty space, so press and release have no common click target and the
    // count stays at 1.
    pointers.Up(0, Px({500, 300}));
    RunFrames(1);
    EXPECT_EQ(clicks, 1);
    // A non-interactable button takes the press but raises nothing.
    button->SetInteractable(false);
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EnterAndExitGoToEveryObjectBelowTheSharedAncestor) {
    Canvas* ui = MakeCanvas("UICanvas");
    Image* panel = MakeImage(ui->transform(), "Panel", {0, 0}, {400, 400});
    auto* panelRec = panel->gameObject().AddComponent<Recorder>();
    Image* left = MakeImage(panel->transform(), "Left", {-100, 0}, {100, 100});
    auto* leftRec = left->gameObject().AddComponent<Recorder>();
    Image* right = MakeImage(panel->transform(), "Right", {100, 0}, {100, 100});
    auto* rightRec = right->gameObject().AddComponent<Recorder>();

    pointers.MouseMove(Px({-100, 0}));
    RunFrames(1);
    EXPECT_EQ(leftRec->log, (Log{"enter"}));
    EXPECT_EQ(panelRec->log, (Log{"enter"}));
    // The pointer goes from one child straight to its sibling. Both lie below the panel, so the
    // walk up stops there and the panel gets neither an exit nor a second enter.
    pointers.MouseMove(Px({100, 0}));
    RunFrames(1);
    EXPECT_EQ(leftRec->log, (Log{"enter", "exit"}));
    EXPECT_EQ(rightRec->log, (Log{"enter"}));
    EXPECT_EQ(panelRec->log, (Log{"enter"}));  // never left the panel
    pointers.MouseMove(Px({900, 500}));
    RunFrames(1);
    EXPECT_EQ(panelRec->log, (Log{"enter", "exit"}));
    EXPECT_EQ(rightRec->log, (Log{"enter", "exit"}));
    // Id -1 stands for the mouse; touches use their own ids, from 0 up in these tests.
    EXPECT_FALSE(es->IsPointerOverGameObject(-1));
}

TEST_F(EventSystemTest, DragBeginsAtTheThresholdAndCancelsTheClick) {
    Canvas* ui = MakeCanvas("UICanvas");
    Image* list = MakeImage(ui->transform(), "List", {0, 0}, {800, 400});
    auto* drag = list->gameObject().AddComponent<DragRecorder>();
    Image* item = MakeImage(list->transform(), "Item", {0, 0}, {100, 100});
    auto* rec = item->gameObject().AddComponent<Recorder>();
    // The threshold is inclusive: 19 pixels is still a click, and exactly 20 starts the drag.
    es->pixelDragThreshold = 20;

    // Moving less than the threshold keeps it a click.
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    pointers.Move(0, Px({19, 0}));
    RunFrames(1);
    pointers.Up(0);
    RunFrames(1);
    EXPECT_TRUE(drag->log.empty());
    // Lifting a touch also ends its hover, so an exit follows the click.
    EXPECT_EQ(rec->log, (Log{"enter", "down", "up", "click", "exit"}));

    // Past the threshold the list drags and the item gets its up without a click.
    rec->log.clear();
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    pointers.Move(0, Px({0, 20}));
    RunFrames(1);
    // The frame that crosses the threshold raises both begin and drag, so the first movement is
    // not lost.
    EXPECT_EQ(drag->log, (Log{"begin", "drag"}));
    // The up arrives when the drag starts, while the finger is still down. The later release must
    // therefore add neither a second up nor a click, only the exit.
    EXPECT_EQ(rec->log, (Log{"enter", "down", "up"}));
    pointers.Move(0, Px({0, 60}));
    RunFrames(1);
    pointers.Up(0);
    RunFrames(1);
    EXPECT_EQ(drag->log, (Log{"begin", "drag", "drag", "end"}));
    EXPECT_EQ(rec->log, (Log{"enter", "down", "up", "exit"}));
    // The release adds an end but no drag, so the last position is that of the move to 60.
    EXPECT_FLOAT_EQ(drag->last.y, Px({0, 60}).y);
}

TEST_F(EventSystemTest, TouchesCountAsOverTheUIUntilTheFrameAfterTheirEnd) {
    Canvas* ui = MakeCanvas("UICanvas");
    MakeImage(ui->transform(), "Panel", {0, 0}, {200, 200});
    pointers.Down(0, Px({0, 0}));
    pointers.Down(1, Px({600, 0}));
    RunFrames(1);
    EXPECT_TRUE(es->IsPointerOverGameObject(0));
    EXPECT_FALSE(es->IsPointerOverGameObject(1));
    // The two touches swap places, one leaving the panel and the other entering it, which shows
    // that the answer is kept per touch and follows its current position rather than where it
    // began.
    pointers.Move(0, Px({400, 0}));
    pointers.Move(1, Px({0, 0}));
    RunFrames(1);
    EXPECT_FALSE(es->IsPointerOverGameObject(0));
    EXPECT_TRUE(es->IsPointerOverGameObject(1));
    pointers.Up(1);
    RunFrames(1);
    // Code that polls during the frame of the release can still tell that the touch was on the UI;
    // one frame later the id is forgotten.
    EXPECT_TRUE(es->IsPointerOverGameObject(1));  // the frame of its end
    RunFrames(1);
    EXPECT_FALSE(es->IsPointerOverGameObject(1));
}

TEST_F(EventSystemTest, OnlyTheFirstEnabledEventSystemProcesses) {
    Canvas* ui = MakeCanvas("UICanvas");
    auto* rec = MakeImage(ui->transform(), "Panel", {0, 0}, {200, 200})->gameObject().AddComponent<Recorder>();
    EventSystem* second = MakeEventSystem();
    EXPECT_EQ(EventSystem::current(), es);
    Tap(Px({0, 0}));
    // A second system handling the same tap would make this 2.
    EXPECT_EQ(std::count(rec->log.begin(), rec->log.end(), "click"), 1);
    // Deactivating the first system hands over to the second, which must handle the next tap alone
    // and bring the total to 2.
    es->gameObject().SetActive(false);
    EXPECT_EQ(EventSystem::current(), second);
    Tap(Px({0, 0}));
    EXPECT_EQ(std::count(rec->log.begin(), rec->log.end(), "click"), 2);
}

TEST_F(EventSystemTest, EngineInputDrivesTheUI) {
    // From here the event system reads the engine's input, so the scripted pointers no longer
    // drive it.
    PointerSource::SetCurrent(&InputPointerSource::Instance());
    Canvas* ui = MakeCanvas("UICanvas");
    auto* button = MakeImage(ui->transform(), "btn", {0, 0}, {200, 200})->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Input::InjectTouch(3, TouchPhase::Began, Px({10, 10}));
    RunFrames(1);
    // The touch id given to the input is also the pointer id to ask for.
    EXPECT_TRUE(es->IsPointerOverGameObject(3));
    Input::InjectTouch(3, TouchPhase::Ended, Px({10, 10}));
    RunFrames(1);
    EXPECT_EQ(clicks, 1);
    Input::InjectMouse(0, true, Px({0, 0}));
    RunFrames(1);
    Input::InjectMouse(0, false, Px({0, 0}));
    RunFrames(1);
    EXPECT_EQ(clicks, 2);
    // Unlike a touch, the mouse goes on hovering after its button is released, so it still counts
    // as over the UI.
    EXPECT_TRUE(es->IsPointerOverGameObject(-1));
}
