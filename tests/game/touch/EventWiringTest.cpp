// Contact events of Physics2DEventSender and listeners wired in templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/touch/GameTouchComponents.h"
#include "game/touch/Physics2DEventSender.h"
#include "game/touch/TouchEventSystem.h"
#include "game/touch/TouchReciever.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Event.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

using Log = std::vector<std::string>;

/// A component with operations a template can wire to.
class Counter : public Behaviour {
public:
    // Finger ids in the order Hit received them, so one vector shows both how often and for which
    // finger it ran.
    std::vector<int> fingers;
    int resets = 0;
    // Hit needs a TouchInfo, so it fits touch events but is refused for a contact event. Reset
    // takes nothing and can be wired to both kinds.
    void Hit(TouchInfo t) { fingers.push_back(t.fingerId); }
    void Reset() { ++resets; }
};

class EventWiringTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        RegisterGameTouchComponents();
        // SetUp runs before every test, but the static flag lets Counter and its two operations be
        // registered once per process. Later tests rely on that registration still being there.
        static bool registered = false;
        if (!registered) {
            registered = true;
            ComponentRegistry::Instance().Register<Counter>("Counter");
            // The text given here is what a template writes under "method"; a name that is not
            // registered ends as a template error.
            engine::EventMethods::Register<Counter>("Hit", &Counter::Hit);
            engine::EventMethods::Register<Counter>("Reset", &Counter::Reset);
        }
    }
    void TearDown() override {
        // Drops the touchSupported override that one of the tests sets, so it cannot leak into the
        // next test.
        Device::Reset();
        TestWorld::TearDown();
    }
    // Advances the engine in ticks of 0.02 s. The contact tests count these, while the touch test
    // uses RunFrames.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine().Tick(0.02f);
    }
};

TEST_F(EventWiringTest, TheSenderRaisesEachContactWithTheOtherColliderUntilReset) {
    GameObject* tool = GameObject::Create("WashPhysics");
    tool->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    tool->AddComponent<BoxCollider2D>()->isTrigger = true;
    auto* sender = tool->AddComponent<Physics2DEventSender>();
    // Starts clear of both the spot at x 0 and the wall at x 20, so no contact exists before the
    // listeners are set.
    tool->transform().SetPosition({5, 0, 0});
    GameObject* spot = GameObject::Create("spot");
    spot->AddComponent<BoxCollider2D>()->isTrigger = true;
    GameObject* wall = GameObject::Create("wall");
    wall->AddComponent<BoxCollider2D>();
    wall->transform().SetPosition({20, 0, 0});

    Log log;
    // The returned listener outlives this call, so it keeps `what` by value and only the log by
    // reference.
    auto note = [&](const char* what) {
        return [&log, what](Collider2D& other) { log.push_back(std::string(what) + ":" + other.gameObject().name); };
    };
    sender->SetOnTriggerEnter2D(note("enter")).SetOnTriggerStay2D(note("stay")).SetOnTriggerExit2D(note("exit"));
    sender->SetOnCollisionEnter2D([&](const Collision2D& c) { log.push_back("hit:" + c.gameObject->name); });
    sender->SetOnCollisionExit2D([&](const Collision2D& c) { log.push_back("left:" + c.gameObject->name); });

    // Half a unit from the spot's centre, so the boxes overlap. The first step gives the enter,
    // the second the stay, and the step after moving away gives the exit.
    tool->transform().SetPosition({0.5f, 0, 0});
    Step(2);
    tool->transform().SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(log, (Log{"enter:spot", "stay:spot", "exit:spot"}));

    // A solid, dynamic tool collides instead.
    log.clear();
    tool->GetComponent<BoxCollider2D>()->isTrigger = false;
    tool->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Dynamic;
    tool->transform().SetPosition({20, 0.5f, 0});
    // No listener is set for a collision that lasts, so two steps in contact still leave a single
    // "hit" entry.
    Step(2);
    tool->transform().SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(log, (Log{"hit:wall", "left:wall"}));

    log.clear();
    // The tool then returns to the very place that logged "hit:wall" before, so an empty log can
    // only come from the reset.
    sender->ResetEvents();
    tool->transform().SetPosition({20, 0.5f, 0});
    Step();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventWiringTest, ContactEventsWiredInATemplateCallMethodsWithoutTheCollider) {
    Json root = Json::parse(R"({
      "name": "spot",
      "components": [
        { "type": "Counter" },
        { "type": "BoxCollider2D", "isTrigger": true },
        { "type": "Physics2DEventSender",
          "onTriggerEnter2D": [ { "target": ":Counter", "method": "Reset" } ],
          "onTriggerExit2D": [ { "target": ":Counter", "method": "Hit" } ] } ]
      })");
    // The component index in the message counts from zero: Counter is 0, the collider 1 and the
    // sender 2. The refused exit entry does not stop the enter entry of the same component from
    // being wired.
    GameObject* spot = Template("spot", "Stages/spot.json", root).Instantiate();
    // A method taking a touch cannot take a collider.
    EXPECT_TRUE(HasLineContaining("Stages/spot.json: /components/2: no method 'Hit' can be wired to this event"))
        << LogText();
    GameObject* tool = GameObject::Create("tool");
    tool->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    tool->AddComponent<BoxCollider2D>();
    // Neither object is moved, so they overlap from the first step. Three steps still give one
    // reset, because enter is raised once per contact and not once per step.
    Step(3);
    EXPECT_EQ(spot->GetComponent<Counter>()->resets, 1);
}

TEST_F(EventWiringTest, ATemplateWiresReceiverEventsToNamedOperationsThatSurviveClearing) {
    // Without touch support the injected fingers would not be reported as touches.
    Device::Override("touchSupported", "true");
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    GameObject::Create("touch")->AddComponent<TouchEventSystem>();

    // A target is "object:Component", or the object alone as for fx; an empty object part means
    // the object that holds the component. The button's targets are siblings listed after it, so
    // wiring must be able to reach objects that come later in the template.
    Json root = Json::parse(R"({
      "name": "stage",
      "children": [
        { "name": "btn",
          "components": [
            { "type": "BoxCollider2D" },
            { "type": "TouchReciever",
              "onTouchBegin": [ { "target": "counter:Counter", "method": "Hit" },
                                { "target": "fx", "method": "SetActive", "argument": true } ],
              "onTouchEnd": [ { "target": "counter:Counter", "method": "Reset" } ] } ] },
        { "name": "counter", "components": [ { "type": "Counter" } ] },
        { "name": "fx", "active": false }
      ]})");
    GameObject* stage = Template("stage", "Stages/stage.json", root).Instantiate();
    // Wiring errors are logged rather than thrown, so the test stops here instead of failing later
    // with a less clear cause.
    ASSERT_FALSE(HasLineContaining("[Resources]")) << LogText();
    auto* receiver = stage->transform().Find("btn")->gameObject().GetComponent<TouchReciever>();
    auto* counter = stage->transform().Find("counter")->gameObject().GetComponent<Counter>();
    GameObject* fx = &stage->transform().Find("fx")->gameObject();
    EXPECT_EQ(receiver->onTouchBegin.GetPersistentEventCount(), 2);

    // Wired listeners run before the run-time ones.
    std::vector<size_t> hitsSeenByRuntimeListener;
    // Records how many hits the counter already has: 1 means the wired Hit ran first, 0 would mean
    // this listener did.
    receiver->SetOnTouchBegin([&](TouchInfo) { hitsSeenByRuntimeListener.push_back(counter->fingers.size()); });
    // The screen's centre, which the camera maps to the world origin, where the button lies.
    engine::Input::InjectTouch(2, engine::TouchPhase::Began, {960, 540});
    RunFrames(1);
    EXPECT_EQ(counter->fingers, (std::vector<int>{2}));
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(hitsSeenByRuntimeListener, (std::vector<size_t>{1}));
    engine::Input::InjectTouch(2, engine::TouchPhase::Ended, {960, 540});
    RunFrames(1);
    EXPECT_EQ(counter->resets, 1);

    // Finger 3 still reaches the wired Hit, while the run-time listener stays at its one call. The
    // receiver's own began state also keeps working after the clear.
    receiver->ClearAllEvents();
    engine::Input::InjectTouch(3, engine::TouchPhase::Began, {960, 540});
    RunFrames(1);
    EXPECT_EQ(counter->fingers, (std::vector<int>{2, 3}));
    EXPECT_EQ(hitsSeenByRuntimeListener.size(), 1u);
    EXPECT_TRUE(receiver->isTouchBegan());
}

// Each entry fails in its own way: an unknown name, an argument that Reset does not take, and a
// missing target. All are dropped, yet the template is still instantiated with its receiver.
TEST_F(EventWiringTest, AWiredListenerThatNamesNoKnownOperationIsAnErrorOfTheTemplate) {
    Json root = Json::parse(R"({
      "name": "stage",
      "components": [
        { "type": "Counter" },
        { "type": "TouchReciever",
          "onTouchBegin": [ { "target": ":Counter", "method": "Explode" },
                            { "target": ":Counter", "method": "Reset", "argument": 3 },
                            { "method": "Reset" } ] } ]
      })");
    GameObject* stage = Template("stage", "Stages/broken.json", root).Instantiate();
    EXPECT_TRUE(HasLine("[Resources] Stages/broken.json: /components/1: no method 'Explode' can be wired to this event"))
        << LogText();
    EXPECT_TRUE(HasLineContaining("no method 'Reset' can be wired to this event")) << LogText();
    EXPECT_TRUE(HasLineContaining("an event call needs \"target\" and \"method\" texts")) << LogText();
    EXPECT_EQ(stage->GetComponent<TouchReciever>()->onTouchBegin.GetPersistentEventCount(), 0);
}

}  // namespace
