/*
 * Builds small animated rigs from JSON, advances them frame by frame and compares the pose, the
 * reported state, the received events and the log with worked-out values. A frame counts as 1/60 s
 * throughout, so 30 frames are half a second. The rig helper leaves the newest animator in a
 * fixture member, which the state checks read. Events land in a static call list that outlives a
 * rig and is emptied before each test. Checks placed straight after a play or rebind call, with no
 * frame between, require the change to be visible at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestWorld.h"
#include "platform/ComponentRegistry.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/animation/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Event.h"

using namespace engine;
using testing_support::WriteFile;

namespace {

/// Receives animation events and keeps what arrived, in order.
class EventProbe : public Behaviour {
public:
    // The list is static because the probe instances are created inside the template, out of the
    // tests' reach. It therefore survives from one test to the next until it is cleared.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    void OnInt(int v) { Calls().push_back("int:" + std::to_string(v)); }
    void OnText(std::string s) { Calls().push_back("text:" + s); }
    void OnNone() { Calls().push_back("none"); }
    /// An event handler that changes the state while the events of the old one run.
    void Jump(std::string state) {
        // Recorded before Play, so the jump comes ahead of anything the new state might add to the
        // list.
        Calls().push_back("jump:" + state);
        GetComponent<Animator>()->Play(state, 0, 0);
    }
};

// SetUp runs for every test while the registrations stay in place, so the static flag lets only
// the first call through.
void RegisterProbe() {
    static bool done = false;
    if (done) return;
    done = true;
    // This string has to match the component type that Rig writes into its JSON, and the method
    // names below have to match the "function" fields of the events.
    ComponentRegistry::Instance().Register<EventProbe>("EventProbe");
    EventMethods::Register<EventProbe>("OnInt", &EventProbe::OnInt);
    EventMethods::Register<EventProbe>("OnText", &EventProbe::OnText);
    EventMethods::Register<EventProbe>("OnNone", &EventProbe::OnNone);
    EventMethods::Register<EventProbe>("Jump", &EventProbe::Jump);
}

// Both sprites use this same picture, so tests tell them apart by name and not by content.
const char* kShape = R"({"size": [8, 8], "layers": [{"type": "rect", "rect": [0, 0, 8, 8], "fill": "#FF0000"}]})";

class AnimatorTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        RegisterProbe();
        // Drops calls left by an earlier test in the same process; without it the exact list
        // comparisons would depend on the order of the tests.
        EventProbe::Calls().clear();
        WriteFile(m_res / "Sprites/a.sprite.json", kShape);
        WriteFile(m_res / "Sprites/b.sprite.json", kShape);
        UseResources(m_res.str());
    }

    /// A rig: root with an Animator (the given controller fields), an EventProbe,
    /// a SpriteRenderer, and children "arm" and "fx" (fx starts inactive).
    GameObject* Rig(Json animator) {
        // The parameter is a copy, so the type can be added here and callers pass only the
        // controller fields.
        animator["type"] = "Animator";
        Json root = {{"name", "Rig"},
                     {"transform", {{"position", {1, 2, 0}}}},
                     {"components", Json::array({animator, {{"type", "EventProbe"}},
                                                 {{"type", "SpriteRenderer"}, {"sprite", "Sprites/a"}}})},
                     {"children", Json::array({{{"name", "arm"}}, {{"name", "fx"}, {"active", false}}})}};
        // The template is a local and ends with this call, while the instantiated object lives on
        // in the world.
        Template t("Rig", "rig.json", root);
        GameObject* go = t.Instantiate(nullptr, true);
        // Not owned, and overwritten by each further Rig call, so it always refers to the newest
        // rig.
        m_anim = go->GetComponent<Animator>();
        return go;
    }

    AnimatorStateInfo Info() const { return m_anim->GetCurrentAnimatorStateInfo(0); }

    testing_support::TempDir m_res;
    Animator* m_anim = nullptr;
};

// The extra fields are assigned last, so they add to the state and would also replace name, length
// or loop if they used those keys.
Json State(const std::string& name, float length, bool loop, Json extra = Json::object()) {
    Json s = {{"name", name}, {"length", length}, {"loop", loop}};
    for (auto& [k, v] : extra.items()) s[k] = v;
    return s;
}

}  // namespace

TEST_F(AnimatorTest, NormalizedTimeGrowsPastOneAndLengthFollowsStateSpeed) {
    struct Case {
        float length, stateSpeed, animatorSpeed;
        bool loop;
        int frames;
        float normalized, reportedLength;
    };
    // Expected normalized time is frames / 60 * stateSpeed * animatorSpeed / length: 75 frames
    // give 1.25 s, and 1.25 / 0.5 = 2.5 cycles. The reported length is length / stateSpeed, so 1 s
    // at speed 2 reads 0.5.
    const Case cases[] = {
        {1.0f, 1, 1, true, 30, 0.5f, 1.0f},    // half a cycle
        {0.5f, 1, 1, true, 75, 2.5f, 0.5f},    // loops keep counting cycles
        {0.5f, 1, 1, false, 60, 2.0f, 0.5f},   // so does a finished state
        {1.0f, 2, 1, false, 15, 0.5f, 0.5f},   // a faster state is shorter
        {1.0f, 1, 0.5f, true, 60, 0.5f, 1.0f}, // the animator's speed does not change the length
    };
    for (const Case& c : cases) {
        Rig({{"speed", c.animatorSpeed},
             {"states", Json::array({State("s", c.length, c.loop, {{"speed", c.stateSpeed}})})}});
        RunFrames(c.frames);
        AnimatorStateInfo info = Info();
        EXPECT_TRUE(info.IsName("s"));
        // A state answers to its bare name and to the name prefixed with its layer.
        EXPECT_TRUE(info.IsName("Base Layer.s"));
        EXPECT_EQ(info.loop, c.loop);
        EXPECT_NEAR(info.normalizedTime, c.normalized, 1e-4) << c.length << " " << c.frames;
        EXPECT_NEAR(info.length, c.reportedLength, 1e-6);
        // The old rig is destroyed and one frame run before the next case builds its own, so that
        // cases do not pile up in the world.
        Destroy(m_anim->gameObject());
        RunFrames(1);
    }
}

TEST_F(AnimatorTest, TracksMoveTurnTintSwapAndShowTheirTargets) {
    // A track without a path acts on the animator's own object, one with a path on the named
    // child. Keys come in two forms, [time, value] pairs and objects with "time" and "value"; the
    // arm track covers the second.
    GameObject* rig = Rig({{"states", Json::array({State(
                                          "idle", 1.0f, false,
                                          {{"tracks",
                                            Json::array({
                                                {{"property", "localPosition"}, {"keys", {{0, {0, 0}}, {1, {2, 4}}}}},
                                                {{"path", "arm"}, {"property", "rotation"},
                                                 {"keys", {{{"time", 0}, {"value", 0}}, {{"time", 1}, {"value", 90}}}}},
                                                {{"property", "color"}, {"keys", {{0, "#FFFFFF"}, {1, "#00000000"}}}},
                                                {{"property", "sprite"}, {"keys", {{0, "Sprites/a"}, {0.5, "Sprites/b"}}}},
                                                {{"path", "fx"}, {"property", "active"}, {"keys", {{0, false}, {0.75, true}}}},
                                            })}})})}});
    auto* sr = rig->GetComponent<SpriteRenderer>();
    Transform* arm = rig->transform().Find("arm");
    // The child starts inactive, so both this lookup and the track's path must reach inactive
    // objects.
    GameObject& fx = rig->transform().Find("fx")->gameObject();
    // A quarter of the way through each blended track: x 0 to 2 gives 0.5, y 0 to 4 gives 1, the
    // turn 0 to 90 gives 22.5, and alpha 1 to 0 gives 0.75.
    RunFrames(15);  // 0.25 s
    EXPECT_NEAR(rig->transform().localPosition().x, 0.5f, 1e-4);
    EXPECT_NEAR(rig->transform().localPosition().y, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(rig->transform().localPosition().z, 0);  // [x, y] keys leave z alone
    EXPECT_NEAR(arm->localEulerAngles().z, 22.5f, 1e-3);
    EXPECT_NEAR(sr->color.a, 0.75f, 1e-4);
    EXPECT_EQ(sr->sprite->Name(), "a");
    EXPECT_FALSE(fx.activeSelf());
    // 45 frames in total, which is past the sprite key at 0.5 and exactly on the flag key at 0.75,
    // so a key counts as soon as its time is reached.
    RunFrames(30);  // 0.75 s: sprites and flags step, they do not blend
    EXPECT_EQ(sr->sprite->Name(), "b");
    EXPECT_TRUE(fx.activeSelf());
    RunFrames(60);  // past the end: the last pose holds
    EXPECT_NEAR(rig->transform().localPosition().x, 2.0f, 1e-5);
    EXPECT_NEAR(arm->localEulerAngles().z, 90.f, 1e-4);
    EXPECT_NEAR(sr->color.a, 0.f, 1e-6);
}

TEST_F(AnimatorTest, LoopingPoseWrapsAndPlayingAtTheEndShowsTheFinalPose) {
    // Both states share this track, so any difference in the pose comes from the loop flag alone.
    Json move = {{"tracks", Json::array({{{"property", "localScale"}, {"keys", {{0, 1}, {1, 3}}}}})}};
    Rig({{"states", Json::array({State("loop", 1.0f, true, move), State("once", 1.0f, false, move)})}});
    Transform& t = m_anim->transform();
    // Time 1.5 wraps to 0.5, and halfway from 1 to 3 is 2. Without the wrap the scale would hold
    // at 3.
    RunFrames(90);  // 1.5 cycles
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-3);
    EXPECT_NEAR(t.localScale().z, 2.0f, 1e-3);  // a number scales every axis
    // A time of exactly 1 must show the last key, 3; wrapping it to 0 would show 1 instead.
    m_anim->Play("once", 0, 1.0f);
    // At once, before any frame: the state info and the pose.
    EXPECT_TRUE(Info().IsName("once"));
    EXPECT_FLOAT_EQ(Info().normalizedTime, 1.0f);
    EXPECT_FLOAT_EQ(t.localScale().x, 3.0f);
}

TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessATimeIsGivenAndRejectsUnknownNames) {
    Rig({{"states", Json::array({State("a", 1.0f, true), State("b", 1.0f, true)})}});
    RunFrames(30);
    // Leaving the time out is not the same as passing 0: the running state keeps its 0.5 here,
    // while the explicit 0 below sends it back to the start.
    m_anim->Play("a");  // already playing: goes on
    EXPECT_NEAR(Info().normalizedTime, 0.5f, 1e-4);
    m_anim->Play("a", 0, 0);  // restarts
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0.f);
    m_anim->Play("b");
    EXPECT_TRUE(Info().IsName("b"));
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0.f);
    // Moves "b" to 0.1, so the checks after the rejected call can tell an undisturbed state from a
    // restarted one.
    RunFrames(6);

    // Starts a fresh capture, so the count of one covers just the rejected Play.
    Debug::BeginCapture();
    m_anim->Play("nope");
    EXPECT_EQ(Debug::Captured().size(), 1u) << LogText();
    EXPECT_TRUE(HasLine("[Animator] Rig: no state 'nope' to play")) << LogText();
    EXPECT_TRUE(Info().IsName("b"));
    EXPECT_NEAR(Info().normalizedTime, 0.1f, 1e-4);
    // The state name is valid and only the layer is wrong; the call must still leave "b" running.
    m_anim->Play("a", 3);
    EXPECT_TRUE(HasLine("[Animator] Rig: layer 3 does not exist")) << LogText();
    EXPECT_TRUE(Info().IsName("b"));
    EXPECT_FALSE(m_anim->HasState(0, "nope"));
    EXPECT_TRUE(m_anim->HasState(0, "a"));
}

TEST_F(AnimatorTest, EventsCallNamedMethodsWithTheirArgumentOncePerCycle) {
    // An event's place is given either as a fraction of the state or in seconds. "talk" lasts 1 s,
    // so both scales agree there.
    Rig({{"states",
          Json::array({State("talk", 1.0f, true,
                             {{"events", Json::array({{{"normalizedTime", 0}, {"function", "OnNone"}},
                                                      {{"time", 0.5}, {"function", "OnInt"}, {"argument", 7}},
                                                      {{"normalizedTime", 0.75}, {"function", "OnText"},
                                                       {"argument", "miro_hi"}}})}}),
                       State("end", 0.5f, false,
                             {{"events", Json::array({{{"normalizedTime", 1}, {"function", "OnInt"},
                                                       {"argument", -2}}})}})})}});
    // The run ends exactly on the event at 0.75, which must already have fired, as must the one at
    // time 0.
    RunFrames(45);  // 0.75 s
    EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"none", "int:7", "text:miro_hi"}));
    EventProbe::Calls().clear();
    // Goes from 0.75 to 1.75, passing events at 1.0, 1.5 and 1.75. The one at 0.75 fired in the
    // last run and must not repeat at the start of this one.
    RunFrames(60);  // the next cycle fires each event again, once
    EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"none", "int:7", "text:miro_hi"}));

    EventProbe::Calls().clear();
    m_anim->Play("end", 0, 0);
    // Two seconds in a 0.5 s state take normalized time to 4, yet the event at 1 must not recur at
    // 2, 3 and 4 because the state does not loop.
    RunFrames(120);  // an event at the very end of a finished state fires once
    EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"int:-2"}));
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateStopsTheOldStatesEvents) {
    Rig({{"states",
          Json::array({State("a", 1.0f, false,
                             {{"events", Json::array({{{"normalizedTime", 0.1}, {"function", "Jump"}, {"argument", "b"}},
                                                      {{"normalizedTime", 0.15}, {"function", "OnInt"}, {"argument", 1}}})}}),
                       State("b", 1.0f, false)})}});
    // Jump is due at 0.1 s and calls Play from inside an event of the same animator. OnInt at 0.15
    // s belongs to the state just left, so it must not arrive.
    RunFrames(12);  // both event times fall inside the first 0.2 s
    EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"jump:b"}));
    EXPECT_TRUE(Info().IsName("b"));
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsReportedOnce) {
    Rig({{"states", Json::array({State("a", 0.25f, true,
                                       {{"events", Json::array({{{"normalizedTime", 0.5}, {"function", "OnInt"}}})}})})}});
    // Removed at once, so no receiver is left when the first event falls due. The method name
    // itself is still registered, so the fault shows up on firing and not on loading.
    DestroyImmediate(m_anim->gameObject().GetComponent<EventProbe>());
    RunFrames(60);  // four cycles
    EXPECT_EQ(CountLines("[Animator] Rig: animation event 'OnInt' of state 'a' has no receiver"), 1) << LogText();
}

TEST_F(AnimatorTest, ADisabledAnimatorAskedToPlayOverAndOverSaysSoOnce) {
    Rig({{"enabled", false}, {"states", Json::array({State("idle", 1.0f, true), State("pop", 0.5f, false)})}});
    // Starts with "idle" at i = 0, which is the name the single log line must carry although "pop"
    // is asked for as well.
    for (int i = 0; i < 59; ++i) m_anim->Play(i % 2 ? "pop" : "idle", 0, 0);
    EXPECT_EQ(CountLines("[Animator] Rig: the animator is disabled, so it plays nothing (first asked for 'idle')"), 1)
        << LogText();
    // A disabled component and an inactive object are reported differently, and only the first
    // applies here.
    EXPECT_FALSE(HasLineContaining("not active")) << LogText();
    // Switched on, it plays what it is asked.
    m_anim->SetEnabled(true);
    m_anim->Play("pop", 0, 0);
    EXPECT_TRUE(Info().IsName("pop"));
}

TEST_F(AnimatorTest, IntegerParametersDriveTransitionsAndTriggersAreConsumed) {
    Json params = Json::array({{{"name", "PlayIndex"}, {"type", "int"}, {"default", 0}},
                               {{"name", "tap"}, {"type", "trigger"}}});
    Json toAction = Json::array(
        {{{"to", "action_02"}, {"conditions", Json::array({{{"parameter", "PlayIndex"}, {"mode", "Equals"}, {"threshold", 2}}})}}});
    // The exit time is a fraction of the state's length: 1 means after one full pass, 0.5 s for
    // these two states.
    Json back = Json::array({{{"to", "idle"}, {"hasExitTime", true}, {"exitTime", 1}}});
    // "tapped" is listed first on purpose, so starting in "idle" proves that defaultState is
    // honoured. The anyState transition names no source state.
    Rig({{"parameters", params},
         {"defaultState", "idle"},
         {"anyState", Json::array({{{"to", "tapped"}, {"conditions", Json::array({{{"parameter", "tap"}}})}}})},
         {"states", Json::array({State("tapped", 0.5f, false, {{"transitions", back}}),
                                 State("idle", 1.0f, true, {{"transitions", toAction}}),
                                 State("action_02", 0.5f, false, {{"transitions", back}})})}});
    EXPECT_TRUE(Info().IsName("idle"));  // the default state, not the first one
    m_anim->SetInteger("PlayIndex", 1);
    RunFrames(10);
    EXPECT_TRUE(Info().IsName("idle"));
    m_anim->SetInteger("PlayIndex", 2);
    EXPECT_EQ(m_anim->GetInteger("PlayIndex"), 2);
    RunFrames(1);
    EXPECT_TRUE(Info().IsName("action_02"));
    // Must happen before the return to "idle": with the value still at 2, the Equals condition
    // there would lead straight back to "action_02".
    m_anim->SetInteger("PlayIndex", 0);
    RunFrames(30);  // 0.5 s: the exit time returns to idle
    EXPECT_TRUE(Info().IsName("idle"));

    m_anim->SetTrigger("tap");
    RunFrames(1);
    EXPECT_TRUE(Info().IsName("tapped"));
    EXPECT_FALSE(m_anim->GetBool("tap"));  // used up by the transition
    // One frame more than the 0.5 s state lasts. Staying in "idle" also depends on the trigger
    // being spent, since the anyState transition could otherwise fire again.
    RunFrames(31);
    EXPECT_TRUE(Info().IsName("idle"));

    m_anim->SetInteger("NoSuch", 1);
    EXPECT_TRUE(HasLine("[Animator] Rig: no parameter 'NoSuch'")) << LogText();
}

TEST_F(AnimatorTest, RebindRestoresFirstSeenValuesParametersAndTheDefaultState) {
    // These tracks drive a single component, x or alpha. The alpha keys are equal, so the value is
    // 0.2 at any time in the state.
    Json grow = {{"tracks", Json::array({{{"path", "arm"}, {"property", "localPosition.x"}, {"keys", {{0, 5}, {1, 9}}}},
                                         {{"property", "color.a"}, {"keys", {{0, 0.2}, {1, 0.2}}}}})}};
    GameObject* rig = Rig({{"parameters", Json::array({{{"name", "n"}, {"default", 3}}})},
                           {"states", Json::array({State("rest", 1.0f, true), State("grow", 1.0f, false, grow)})}});
    Transform* arm = rig->transform().Find("arm");
    auto* sr = rig->GetComponent<SpriteRenderer>();
    m_anim->Play("grow");
    m_anim->SetInteger("n", 8);
    // Half of the state: x is midway between 5 and 9, which is 7.
    RunFrames(30);
    EXPECT_NEAR(arm->localPosition().x, 7.0f, 1e-4);
    EXPECT_FLOAT_EQ(sr->color.a, 0.2f);

    // Takes effect without a frame. No defaultState is given, so the first state is the one
    // returned to, and the expected 0 and 1 are the values the rig had before "grow" touched them.
    m_anim->Rebind();
    EXPECT_TRUE(Info().IsName("rest"));
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0);
    EXPECT_EQ(m_anim->GetInteger("n"), 3);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0);
    EXPECT_FLOAT_EQ(sr->color.a, 1);

    // Entering a state that does not animate a value also puts it back.
    m_anim->Play("grow", 0, 0.5f);
    m_anim->Play("rest", 0, 0);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0);
}

TEST_F(AnimatorTest, PlaybackModeFreezesTimeAndEventsUntilStopped) {
    Rig({{"states", Json::array({State("idle", 1.0f, true,
                                       {{"events", Json::array({{{"normalizedTime", 0.5}, {"function", "OnNone"}}})}})})}});
    // Stops at 0.2, short of the event at 0.5, so the 60 frozen frames would fire it if time still
    // ran.
    RunFrames(12);
    m_anim->StartPlayback();
    const float frozen = Info().normalizedTime;
    RunFrames(60);
    EXPECT_FLOAT_EQ(Info().normalizedTime, frozen);
    EXPECT_TRUE(EventProbe::Calls().empty());
    m_anim->StopPlayback();
    // Continues from 0.2 to 0.7 and passes the event once; the frozen second is not caught up.
    RunFrames(30);
    EXPECT_NEAR(Info().normalizedTime, frozen + 0.5f, 1e-4);
    EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"none"}));
}

TEST_F(AnimatorTest, ReactivationRestartsTheDefaultStateButPlaybackModeStays) {
    Rig({{"parameters", Json::array({{{"name", "n"}}})},
         {"states", Json::array({State("idle", 1.0f, true), State("pop", 1.0f, false)})}});
    m_anim->Play("pop");
    m_anim->SetInteger("n", 4);
    RunFrames(20);
    GameObject& go = m_anim->gameObject();
    // Deactivation discards both the state and the parameters: "n" was set to 4, has no default
    // and reads 0 afterwards.
    go.SetActive(false);
    // A stopped animator does not take new states.
    m_anim->Play("pop", 0, 0.5f);
    EXPECT_TRUE(HasLineContaining("its object is inactive, so it plays nothing (first asked for 'pop')")) << LogText();
    go.SetActive(true);
    EXPECT_TRUE(Info().IsName("idle"));
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0);
    EXPECT_EQ(m_anim->GetInteger("n"), 0);

    // Unlike the state and parameters, playback mode survives the off and on switch, so ten frames
    // later the time is still 0.
    m_anim->StartPlayback();
    go.SetActive(false);
    go.SetActive(true);
    RunFrames(10);
    EXPECT_TRUE(m_anim->isInPlayback());
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0);
}

TEST_F(AnimatorTest, ControllerFilesAreSharedAndMistakesAreOneLineEach) {
    // Holds four separate mistakes beside one good scale track, to show that each is reported on
    // its own and the rest stays usable.
    WriteFile(m_res / "Animations/Btn.controller.json", R"({
      "states": [
        {"name": "btn_check", "length": 0.5,
         "tracks": [{"property": "localScale", "keys": [[0, 1], [0.5, 1.2]]},
                    {"property": "wobble", "keys": [[0, 1]]},
                    {"property": "sprite", "keys": [[0, "Sprites/missing"]]}],
         "events": [{"time": 0.1, "function": "NoSuchMethod"}],
         "transitions": [{"to": "nowhere", "hasExitTime": true}]}
      ]})");
    // The controller is named without its ".controller.json" ending, and the sprite renderer has
    // no sprite of its own, so a placeholder on it can only come from the faulty track.
    Json a = {{"name", "A"}, {"components", Json::array({{{"type", "Animator"}, {"controller", "Animations/Btn"}},
                                                         {{"type", "SpriteRenderer"}}})}};
    GameObject* first = Template("A", "a.json", a).Instantiate(nullptr, true);
    GameObject* second = Template("A", "a.json", a).Instantiate(nullptr, true);
    const std::string file = (m_res / "Animations/Btn.controller.json").string();
    EXPECT_TRUE(HasLine("[Resources] " + file + ": /states/0/tracks/1: unknown animated property 'wobble'")) << LogText();
    EXPECT_TRUE(HasLine("[Resources] " + file + ": /states/0/tracks/2/keys/0: no sprite at 'Sprites/missing'"))
        << LogText();
    EXPECT_TRUE(HasLine("[Resources] " + file +
                        ": /states/0/transitions/0: a transition leads to the unknown state 'nowhere'"))
        << LogText();
    EXPECT_TRUE(HasLine("[Resources] " + file +
                        ": /states/0/events/0: no component has a method 'NoSuchMethod' for animation events"))
        << LogText();
    // Four mistakes and two animators: reading the file for each animator would give eight lines.
    EXPECT_EQ(Debug::Captured().size(), 4u) << LogText();  // read once, shared by both animators
    auto* a1 = first->GetComponent<Animator>();
    EXPECT_EQ(a1->controller(), second->GetComponent<Animator>()->controller());
    // The missing sprite shows as the placeholder, the rest still plays.
    EXPECT_EQ(first->GetComponent<SpriteRenderer>()->sprite, Sprite::Placeholder());
    // Key times are seconds, not fractions: 0.25 s lies midway between the keys at 0 and 0.5, so
    // the scale is 1.1. Read as a fraction, the state would be at 0.5 and show 1.2.
    RunFrames(15);
    EXPECT_NEAR(first->transform().localScale().x, 1.1f, 1e-4);

    Json b = {{"name", "B"}, {"components", Json::array({{{"type", "Animator"}, {"controller", "Animations/None"}}})}};
    // A missing controller is reported against the template's source name and the component's
    // place in it, as there is no controller file to point to.
    Template("B", "b.json", b).Instantiate(nullptr, true);
    EXPECT_TRUE(HasLine("[Resources] b.json: /components/0: no animator controller at 'Animations/None'")) << LogText();
}
