// The touch system driven through the real path: injected input, the input
// phase, the touch facade, the point query through the main camera, receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/touch/GameTouchComponents.h"
#include "game/touch/Input.h"
#include "game/touch/SimulateTouchWithMouse.h"
#include "game/touch/TouchEventSystem.h"
#include "game/touch/TouchReciever.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIScene.h"

using namespace engine;
using Tamsel::Dev::TouchEventSystem;
using Tamsel::Dev::TouchInfo;
using Tamsel::Dev::TouchReciever;
namespace Utils = Tamsel::InteractiveCore::Utils;

namespace {

using Log = std::vector<std::string>;

class TouchTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Dev::RegisterGameTouchComponents();
        Utils::SimulateTouchWithMouse::ResetInstance();
        Device::Override("touchSupported", "true");
        // The reference camera: 100 pixels per unit, world origin at the screen's centre.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 0, -10});
        system = GameObject::Create("TouchEventSystem")->AddComponent<TouchEventSystem>();
        system->enableMultiTouch = true;
    }
    void TearDown() override {
        Device::Reset();
        Utils::SimulateTouchWithMouse::ResetInstance();
        TestWorld::TearDown();
    }

    /// A touchable 1x1 box at `pos` that logs "name.begin#finger" and so on.
    TouchReciever* Receiver(const std::string& name, Vector2 pos) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({pos.x, pos.y, 0});
        go->AddComponent<BoxCollider2D>();
        auto* r = go->AddComponent<TouchReciever>();
        r->SetOnTouchBegin([this, name](TouchInfo t) { log.push_back(name + ".begin#" + std::to_string(t.fingerId)); })
            .SetOnTouchDrag([this, name](TouchInfo t) { log.push_back(name + ".drag#" + std::to_string(t.fingerId)); })
            .SetOnTouchEnd([this, name](TouchInfo t) { log.push_back(name + ".end#" + std::to_string(t.fingerId)); });
        return r;
    }
    static Vector2 Px(Vector2 world) { return {960 + world.x * 100, 540 + world.y * 100}; }
    void Finger(int id, TouchPhase phase, Vector2 world) { engine::Input::InjectTouch(id, phase, Px(world)); }
    Log Take() { return std::exchange(log, {}); }

    TouchEventSystem* system = nullptr;
    Log log;
};

TEST_F(TouchTest, TwoFingersOnTwoReceiversEachKeepTheirOwnReceiver) {
    auto* a = Receiver("a", {-3, 0});
    auto* b = Receiver("b", {3, 0});
    Finger(0, TouchPhase::Began, {-3, 0});
    Finger(1, TouchPhase::Began, {3, 0.2f});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.begin#0", "b.begin#1"}));
    EXPECT_TRUE(a->isTouchBegan());
    EXPECT_TRUE(b->isTouchBegan());

    RunFrames(1);  // resting fingers drag too
    EXPECT_EQ(Take(), (Log{"a.drag#0", "b.drag#1"}));
    // Finger 0 wanders over b and lifts there: its end still goes to a.
    Finger(0, TouchPhase::Moved, {3, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.drag#0", "b.drag#1"}));
    Finger(0, TouchPhase::Ended, {3, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.end#0", "b.drag#1"}));
    EXPECT_FALSE(a->isTouchBegan());
    EXPECT_TRUE(b->isTouchBegan());
    Finger(1, TouchPhase::Canceled, {3, 0});
    RunFrames(2);
    EXPECT_EQ(Take(), (Log{"b.end#1"}));
    EXPECT_TRUE(system->fingerIdMap.empty());
}

TEST_F(TouchTest, WithoutMultiTouchOnlyTheFirstTouchIsRoutedAndALaterFingerStaysUntracked) {
    system->enableMultiTouch = false;
    Receiver("a", {-3, 0});
    Receiver("b", {3, 0});
    Finger(0, TouchPhase::Began, {-3, 0});
    Finger(1, TouchPhase::Began, {3, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.begin#0"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.drag#0"}));
    Finger(0, TouchPhase::Ended, {-3, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.end#0"}));
    // Finger 1 is touch 0 from now on, but it never began for the touch system.
    Finger(1, TouchPhase::Moved, {3, 0.3f});
    RunFrames(2);
    Finger(1, TouchPhase::Ended, {3, 0.3f});
    RunFrames(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TouchTest, AFingerOnAnInactiveReceiverIsCapturedButSilentToItsEnd) {
    auto* a = Receiver("a", {0, 0});
    a->isActive = false;
    Finger(4, TouchPhase::Began, {0, 0});
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(system->fingerIdMap.count(4), 1u);
    EXPECT_EQ(system->fingerIdMap[4].get(), a);

    a->isActive = true;
    Finger(4, TouchPhase::Moved, {0.1f, 0});
    RunFrames(2);
    Finger(4, TouchPhase::Ended, {0.1f, 0});
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(system->fingerIdMap.empty());
    // The next finger finds it active.
    Finger(5, TouchPhase::Began, {0, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.begin#5"}));
}

TEST_F(TouchTest, OverlappingCollidersTheFirstHitWithAReceiverWinsAndOthersDoNotBlock) {
    // In front and created first, but without a receiver.
    GameObject* cover = GameObject::Create("cover");
    cover->AddComponent<BoxCollider2D>()->size = {10, 10};
    // Its layer is left out of the query altogether.
    auto* hidden = Receiver("hidden", {0, 0});
    hidden->gameObject().layer = Physics2D::IgnoreRaycastLayer;
    Receiver("first", {0, 0});
    Receiver("second", {0.5f, 0});
    Finger(0, TouchPhase::Began, {0.2f, 0});
    Finger(1, TouchPhase::Began, {0.8f, 0});  // only on "second"
    Finger(2, TouchPhase::Began, {4, 4});     // only on the cover: untracked
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"first.begin#0", "second.begin#1"}));
    EXPECT_EQ(system->fingerIdMap.count(2), 0u);
}

TEST_F(TouchTest, TurningTheSystemOffForgetsFingersWithoutEnds) {
    auto* a = Receiver("a", {0, 0});
    Finger(0, TouchPhase::Began, {0, 0});
    RunFrames(1);
    Take();
    system->isActive = false;
    RunFrames(1);
    EXPECT_TRUE(system->fingerIdMap.empty());
    system->isActive = true;
    RunFrames(1);  // the finger still rests on a, but is no longer tracked
    Finger(0, TouchPhase::Ended, {0, 0});
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(a->isTouchBegan());  // it never got its end
}

TEST_F(TouchTest, TheMouseActsAsOneFingerWithoutTouchSupport) {
    Device::Override("touchSupported", "false");
    auto* a = Receiver("a", {0, 0});
    std::vector<TouchInfo> seen;
    auto keep = [&](TouchInfo t) { seen.push_back(t); };
    a->SetOnTouchBegin(keep).SetOnTouchDrag(keep).SetOnTouchEnd(keep);
    // A finger on the screen is not what this device reports.
    Finger(0, TouchPhase::Began, {0, 0});
    RunFrames(1);
    EXPECT_EQ(Utils::Input::touchCount(), 0);
    EXPECT_THROW(Utils::Input::GetTouch(0), std::logic_error);

    engine::Input::InjectMouse(0, true, Px({0, 0}));
    RunFrames(1);
    ASSERT_EQ(Utils::Input::touchCount(), 1);
    engine::Input::InjectMouse(0, true, Px({0, 0}) + Vector2{0.05f, 0});  // below the movement threshold
    RunFrames(1);
    engine::Input::InjectMouse(0, true, Px({0.2f, 0}));
    RunFrames(1);
    engine::Input::InjectMouse(0, false, Px({0.2f, 0}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.begin#0", "a.drag#0", "a.drag#0", "a.end#0"}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, Tamsel::Dev::TouchPhase::Began);
    EXPECT_EQ(seen[1].phase, Tamsel::Dev::TouchPhase::Stationary);
    EXPECT_EQ(seen[2].phase, Tamsel::Dev::TouchPhase::Moved);
    EXPECT_NEAR(seen[2].deltaPosition.x, 19.95f, 1e-3);
    EXPECT_EQ(seen[3].phase, Tamsel::Dev::TouchPhase::Ended);
    for (const TouchInfo& t : seen) {
        EXPECT_EQ(t.type, 1);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.tapCount, 1);
        EXPECT_FLOAT_EQ(t.deltaTime, 1.f / 60.f);
    }
    EXPECT_EQ(seen[3].position, Px({0.2f, 0}));
    EXPECT_EQ(seen[3].rawPosition, Px({0.2f, 0}));
    RunFrames(1);
    EXPECT_FALSE(Utils::Input::fakeTouch().has_value());
    EXPECT_EQ(Utils::Input::touchCount(), 0);
    EXPECT_TRUE(Utils::Input::touches().empty());
}

TEST_F(TouchTest, ClearedReceiversKeepTrackingAndListenersGetTheirOwnCopy) {
    auto* a = Receiver("a", {0, 0});
    std::vector<Vector2> second;
    a->ClearAllEvents();
    a->SetOnTouchBegin([&](TouchInfo t) {
        t.position = {-1, -1};  // only this listener's copy
        a->ClearAllEvents();    // from inside the event, as a stage change does
    });
    a->SetOnTouchBegin([&](TouchInfo t) { second.push_back(t.position); });
    Finger(0, TouchPhase::Began, {0, 0});
    RunFrames(1);
    // The clear took effect after this begin had reached every listener.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], Px({0, 0}));
    EXPECT_TRUE(a->isTouchBegan());
    a->SetOnTouchDrag([&](TouchInfo) { log.push_back("drag"); });
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"drag"}));
    Finger(0, TouchPhase::Ended, {0, 0});
    RunFrames(1);
    EXPECT_FALSE(a->isTouchBegan());
    EXPECT_EQ(a->onTouchBegin.GetListenerCount(), 1);  // only the internal one is back
}

TEST_F(TouchTest, WithMultiTouchATouchOverTheUIGetsNoCallbacksNotEvenItsEnd) {
    // A 200x200 panel on an overlay canvas over the screen's centre, above receiver a.
    GameObject* canvasGo = GameObject::CreateUI("UICanvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvasGo->AddComponent<GraphicRaycaster>();
    canvas->UpdateRootLayout();
    GameObject* panel = GameObject::CreateUI("Panel");
    panel->transform().SetParent(&canvasGo->transform(), false);
    auto* rect = static_cast<RectTransform*>(&panel->transform());
    rect->SetSizeDelta({200, 200});
    rect->SetAnchoredPosition({0, 0});
    panel->AddComponent<Image>();
    GameObject* es = GameObject::Create("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();

    auto* a = Receiver("a", {0, 0});
    auto* b = Receiver("b", {5, 0});
    Finger(0, TouchPhase::Began, {0, 0});  // over the panel
    Finger(1, TouchPhase::Began, {5, 0});  // beside it
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"b.begin#1"}));
    // Finger 0 leaves the panel, finger 1 comes onto it: only finger 0 is routed, and it never began.
    Finger(0, TouchPhase::Moved, {-4, 0});
    Finger(1, TouchPhase::Moved, {0.3f, 0});
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    Finger(0, TouchPhase::Ended, {-4, 0});
    Finger(1, TouchPhase::Ended, {0.3f, 0});
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(a->isTouchBegan());
    EXPECT_TRUE(b->isTouchBegan());  // its end happened over the panel
    RunFrames(1);

    // Without multi-touch the UI is not asked.
    system->enableMultiTouch = false;
    Finger(2, TouchPhase::Began, {0, 0});
    RunFrames(1);
    EXPECT_EQ(Take(), (Log{"a.begin#2"}));
}

}  // namespace
