/*
 * Checks how raw input events turn into the touch, mouse and key state that is read once per
 * frame. Events enter a queue through the Inject calls or as SDL events, a frame's input phase
 * applies them, and the Input queries then show the result until the next frame. Hence the tests
 * inject, run a frame and only then look. Changes to the same finger, button or key that arrive
 * together are spread over several frames, so no press or release is lost. The SDL tests build on
 * the same fixture and add a window whose coordinates are mapped to screen pixels measured from
 * the bottom.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

using namespace engine;

namespace {

// Touch support and the multi-touch switch are static, so the fixture sets them before each test
// and puts them back after it. Without the override the SDL backend would ignore fingers on a
// device that reports no touch.
class InputTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Device::Override("touchSupported", "true");
        Input::multiTouchEnabled = true;
    }
    void TearDown() override {
        Input::multiTouchEnabled = true;
        Device::Reset();
        TestWorld::TearDown();
    }
    // The pointer leads into the engine's own touch list, so use it before the next frame changes
    // that list. It is null for a finger that is not reported.
    const Touch* Finger(int id) {
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    // gtest's ASSERT macros work only in functions that return void, so a missing finger is
    // recorded with EXPECT and Canceled is returned in place of reading through null.
    TouchPhase PhaseOf(int id) {
        const Touch* t = Finger(id);
        EXPECT_NE(t, nullptr) << "finger " << id << " is not reported";
        return t ? t->phase : TouchPhase::Canceled;
    }
};

TEST_F(InputTest, AFingerGoesThroughTheDevicePhasesAndIsGoneAfterItsEnd) {
    Input::InjectTouch(3, TouchPhase::Began, {100, 200});
    EXPECT_EQ(Input::touchCount(), 0);  // applied only in the next input phase
    RunFrames(1);
    // An ASSERT, because GetTouch(0) throws on an empty list.
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vector2{100, 200}));
    EXPECT_EQ(t.tapCount, 1);

    RunFrames(1);
    EXPECT_EQ(PhaseOf(3), TouchPhase::Stationary);
    EXPECT_EQ(Finger(3)->deltaPosition, Vector2{});

    // Two moves before one frame make one Moved with the whole way travelled.
    Input::InjectTouch(3, TouchPhase::Moved, {110, 200});
    Input::InjectTouch(3, TouchPhase::Moved, {130, 190});
    RunFrames(1);
    EXPECT_EQ(PhaseOf(3), TouchPhase::Moved);
    // From (100, 200) to the last position (130, 190) is (30, -10); the stop at (110, 200) leaves
    // no trace. rawPosition stays where the finger began.
    EXPECT_EQ(Finger(3)->deltaPosition, (Vector2{30, -10}));
    EXPECT_EQ(Finger(3)->rawPosition, (Vector2{100, 200}));
    EXPECT_NEAR(Finger(3)->deltaTime, 2.f / 60.f, 1e-4f);  // since the begin, two frames back

    RunFrames(1);
    EXPECT_EQ(PhaseOf(3), TouchPhase::Stationary);
    Input::InjectTouch(3, TouchPhase::Ended, {130, 190});
    RunFrames(1);
    EXPECT_EQ(PhaseOf(3), TouchPhase::Ended);
    // Ended is reported for exactly one frame. After the next one the list is empty, and index 0
    // is out of range.
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, EachEngineHasItsOwnInputAndANewOneStartsWithNothingDown) {
    Input::InjectTouch(1, TouchPhase::Began, {100, 100});
    Input::InjectKey(KeyCode::Escape, true);
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Input::InjectTouch(2, TouchPhase::Began, {300, 300});  // queued for the next frame
    {
        // While this second engine lives, the static Input calls work on its state. When it is
        // destroyed at the end of the block, they return to the fixture's engine.
        Engine inner;
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_EQ(Input::pendingEventCount(), 0u);
        EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
        Input::InjectTouch(5, TouchPhase::Began, {50, 50});
        // This steps the inner engine; the fixture's own RunFrames would step the outer one and
        // apply its queued touch.
        inner.RunFrames(1);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
    }
    // The first engine's input is as it left it: its finger down, the queued one waiting.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(Input::pendingEventCount(), 1u);
    // Only now is the begin of finger 2 applied, which shows that the inner engine's frame did not
    // use it up.
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, ATapQueuedWithinOneFrameShowsBeganThenEnded) {
    Input::InjectTouch(0, TouchPhase::Began, {50, 50});
    Input::InjectTouch(0, TouchPhase::Ended, {52, 50});
    // A finger changes phase at most once per frame. The end stays queued, so code that looks once
    // per frame still sees the tap begin.
    RunFrames(1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
    RunFrames(1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    // The held-back end brings its own position along, so (52, 50) shows up only in this frame and
    // not together with Began.
    EXPECT_EQ(Finger(0)->position, (Vector2{52, 50}));
    // A second quick tap at about the same place counts as the second of a series.
    Input::InjectTouch(0, TouchPhase::Began, {55, 52});
    RunFrames(1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
    // The new begin is only a few pixels and one frame away from the last tap, so the count goes
    // on from 1 to 2.
    EXPECT_EQ(Finger(0)->tapCount, 2);
}

TEST_F(InputTest, EventsANoDeviceWouldSendAreDroppedOrRepaired) {
    // Moves and ends of a finger that is not down never show.
    Input::InjectTouch(7, TouchPhase::Moved, {10, 10});
    Input::InjectTouch(7, TouchPhase::Ended, {10, 10});
    Input::InjectTouch(8, TouchPhase::Stationary, {10, 10});
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // The stray events were thrown away and not kept; otherwise they could attach themselves to a
    // later finger with the same id.
    EXPECT_EQ(Input::pendingEventCount(), 0u);

    // A second begin for a finger that is down: the old contact is cancelled first.
    Input::InjectTouch(1, TouchPhase::Began, {10, 10});
    RunFrames(1);
    Input::InjectTouch(1, TouchPhase::Began, {400, 400});
    RunFrames(1);
    // Only the cancel shows in this frame. The new begin waits for the next one, so the old
    // contact gets a proper end and the id is never two contacts at once.
    EXPECT_EQ(PhaseOf(1), TouchPhase::Canceled);
    RunFrames(1);
    EXPECT_EQ(PhaseOf(1), TouchPhase::Began);
    EXPECT_EQ(Finger(1)->position, (Vector2{400, 400}));
}

TEST_F(InputTest, PositionsOutsideTheScreenAreClampedIntoIt) {
    // The expected values below depend on this size: the largest valid pixel is 1919 across and
    // 1079 up.
    ASSERT_EQ(Screen::width, 1920);
    ASSERT_EQ(Screen::height, 1080);
    Input::InjectTouch(0, TouchPhase::Began, {-40, 5000});
    Input::InjectMouseMove({2500, -3});
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{0, 1079}));
    EXPECT_EQ(Input::mousePosition(), (Vector3{1919, 0, 0}));
    Input::InjectTouch(0, TouchPhase::Moved, {3000, 500});
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{1919, 500}));
    // The delta is taken between clamped positions: 1919 - 0 across and 500 - 1079 = -579 up. The
    // raw values would give 3040 and -4500.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{1919, -579}));
}

TEST_F(InputTest, FingersAreListedInTheOrderTheyBeganAndCloseUpWhenOneLifts) {
    Input::InjectTouch(5, TouchPhase::Began, {10, 10});
    Input::InjectTouch(2, TouchPhase::Began, {20, 20});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // Finger 5 began first and so comes first, although its id is the higher one.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    Input::InjectTouch(5, TouchPhase::Ended, {10, 10});
    // The first frame still lists finger 5 as Ended; the second removes it, and finger 2 moves up
    // to index 0.
    RunFrames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

TEST_F(InputTest, WithoutMultiTouchALaterFingerIsIgnoredForItsWholeLife) {
    Input::multiTouchEnabled = false;
    Input::InjectTouch(0, TouchPhase::Began, {10, 10});
    Input::InjectTouch(1, TouchPhase::Began, {20, 20});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Input::InjectTouch(0, TouchPhase::Ended, {10, 10});
    // Finger 1 is still down when finger 0 lifts. Its move must not turn it into the new first
    // finger, because its begin was never accepted.
    Input::InjectTouch(1, TouchPhase::Moved, {30, 30});
    RunFrames(2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseButtonsAndKeysChangeOncePerFrame) {
    Input::InjectMouse(0, true, {300, 400});
    Input::InjectMouse(0, false, {310, 400});
    Input::InjectKey(KeyCode::Escape, true);
    Input::InjectKey(KeyCode::Escape, false);
    // Each button and key takes one change per frame. The press shows now and the release waits,
    // so a click within one frame is seen as both.
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // The pointer stays where the press happened. The release position (310, 400) comes with the
    // release one frame later.
    EXPECT_EQ(Input::mousePosition(), (Vector3{300, 400, 0}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    RunFrames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{310, 400, 0}));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    // The down and up flags last a single frame, so with no new events both must be false again.
    RunFrames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    // Moving with the button held is a move, never a second press.
    Input::InjectMouse(1, true, {1, 1});
    RunFrames(1);
    Input::InjectMouse(1, true, {5, 5});
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), (Vector3{5, 5, 0}));
}

// ---- the SDL backend ---------------------------------------------------------

class FocusProbe : public Behaviour {
public:
    // Records each focus call in order, so both the values and their sequence can be compared.
    std::vector<bool> seen;
    void OnApplicationFocus(bool hasFocus) override { seen.push_back(hasFocus); }
};

// Runs real SDL events through the engine. The video subsystem and the window must exist before
// events are pushed, because mouse, finger and window events carry the window's id.
class SdlInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // SDL picks its video driver when the subsystem starts, so the hint has to come first. The
        // dummy driver needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Half the screen's size: window points map to screen pixels times two.
        m_window = SDL_CreateWindow("input", 0, 0, 960, 540, 0);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        // Creating a window queues events of its own. This frame uses them up, so that a test sees
        // only what it pushes.
        RunFrames(1);  // the window's own events
    }
    void TearDown() override {
        // Events still queued are dropped, or they would reach the next test's engine.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // TearDown also runs after a failed SetUp, when there may be no window yet.
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        InputTest::TearDown();
    }
    // Positions are window points counted from the top left. `which` names the source: 0 stands
    // for an ordinary mouse here, and SDL_TOUCH_MOUSEID marks events that SDL made out of touches.
    void PushMouse(Uint32 type, float x, float y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(m_window);
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1 and from the top left, so
    // these are not pixels.
    void PushFinger(Uint32 type, SDL_FingerID id, float fx, float fy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = fx;
        e.tfinger.y = fy;
        e.tfinger.pressure = 0.5f;
        e.tfinger.windowID = SDL_GetWindowID(m_window);
        SDL_PushEvent(&e);
    }
    void PushKey(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    SDL_Window* m_window = nullptr;
};

TEST_F(SdlInputTest, MouseClicksMapFromWindowPointsToScreenPixelsFromTheBottom) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 480, 135);
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Across, 480 * 2 = 960. Upwards, 135 points from the top are 270 pixels, and 1080 - 270 = 810
    // from the bottom.
    EXPECT_EQ(Input::mousePosition(), (Vector3{960, 810, 0}));
    PushMouse(SDL_MOUSEBUTTONUP, 2000, 135);  // beyond the window: clamped
    RunFrames(1);
    // A release beyond the window still counts, or the button would stay held for good. Its x of
    // 2000 maps to 4000 and is clamped to 1919.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition().x, 1919);
    // Mouse events SDL made from touches are left out while the device reports touches itself.
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    RunFrames(1);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlInputTest, FingersBecomeTouchesOnlyWhenTheDeviceReportsTouches) {
    PushFinger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 9002, 0.75f, 0.25f);
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // small ids, lowest free first
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // 0.25 * 1920 = 480 and (1 - 0.5) * 1080 = 540. For the second finger, 0.75 * 1920 = 1440 and
    // (1 - 0.25) * 1080 = 810.
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{480, 540}));
    EXPECT_EQ(Input::GetTouch(1).position, (Vector2{1440, 810}));
    EXPECT_FLOAT_EQ(Input::GetTouch(0).pressure, 0.5f);
    PushFinger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
    RunFrames(1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    // The Ended touch leaves the list in this frame, before the next finger asks for the free id.
    RunFrames(1);
    PushFinger(SDL_FINGERDOWN, 9003, 0.5f, 0.5f);
    RunFrames(1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);  // the freed id is used again
    EXPECT_EQ(PhaseOf(1), TouchPhase::Stationary);

    Device::Override("touchSupported", "false");
    PushFinger(SDL_FINGERDOWN, 9004, 0.1f, 0.1f);
    RunFrames(1);
    // Ids 0 and 1 are still taken, so a new finger would have got id 2. Its absence shows that the
    // event was ignored.
    EXPECT_EQ(Finger(2), nullptr);
}

TEST_F(SdlInputTest, EscapeAndTheBackKeyAreTheSameKeyAndFocusReachesBehaviours) {
    PushKey(SDL_KEYDOWN, SDLK_AC_BACK);
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    PushKey(SDL_KEYUP, SDLK_AC_BACK);
    // A release of one key and a press of another fit into the same frame, since the limit of one
    // change holds per key and not for the whole queue.
    PushKey(SDL_KEYDOWN, SDLK_a);
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));

    auto* probe = GameObject::Create("probe")->AddComponent<FocusProbe>();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(m_window);
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // SDL_PushEvent copies the event, so the same variable can be changed and pushed twice. Both
    // changes must arrive in order within one frame; merging them would hide the short loss of
    // focus.
    SDL_PushEvent(&e);
    RunFrames(1);
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
}

TEST(InputLetterbox, AWiderWindowPutsBarsLeftAndRight) {
    // 1920x1080 in a 2000x540 window: scale 0.5, the picture 960 wide, centred.
    Vector2 p = InputSystem::LetterboxMap(2000, 540, 520 + 480, 270);
    // The bars take (2000 - 960) / 2 = 520 points on each side. A point at x = 1000 lies 480
    // inside the picture, and 480 / 0.5 = 960. Height fills the window, so 270 / 0.5 = 540.
    EXPECT_FLOAT_EQ(p.x, 960);
    EXPECT_FLOAT_EQ(p.y, 540);
}

}  // namespace
