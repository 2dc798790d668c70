/*
 * Opens fixture scenes holding a GamePlayer and checks which template it picks, how it drives the
 * framework it finds, and what it clears when the scene goes. A recording framework appends tagged
 * strings to one shared list, and the tests read order and timing from the text and frame numbers
 * in it. The label and the init failure switch are process-wide, so a test sets them before it
 * opens the scene and the fixture resets them before the next one. A last pair of tests looks at
 * the built-in ending screens with a plain test world instead.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/core/GameCoreComponents.h"
#include "game/core/GamePlayer.h"
#include "game/core/RunGameDis.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/ComponentRegistry.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/Tween.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

// One list for all framework instances. It outlives scene changes and tests, so SetUp has to empty
// it.
std::vector<std::string>& Events() {
    static std::vector<std::string> e;
    return e;
}

// Records the lifecycle; each sequence takes a few frames so overlaps would show.
class RecordingFramework : public BaseGameFramework {
public:
    // Read from the scene or template data and put in front of each event, so the events tell
    // which copy of the framework ran: "template" or "manager".
    std::string tag;
    // Static because a test must set it before the scene creates the instance.
    static inline bool failInit = false;
    void Load(const Json& d, LoadContext& ctx) override { tag = ctx.Get<std::string>(d, "tag", ""); }
    void InitGame() override {
        Events().push_back(tag + ".Init");
        if (failInit) throw std::runtime_error("[Exception] init broke");
    }
    // The name is taken by value because it is read again after two suspensions; a reference to
    // the caller's temporary would be dangling by then. With two waits, a phase that begins in
    // frame 5 logs begin@5 and end@7.
    Routine Phase(std::string name) {
        Events().push_back(tag + "." + name + ".begin@" + std::to_string(Time::frameCount));
        co_await NextFrame{};
        co_await NextFrame{};
        Events().push_back(tag + "." + name + ".end@" + std::to_string(Time::frameCount));
    }
    Routine OnGameIntro() override { return Phase("Intro"); }
    Routine OnGameLoop() override { return Phase("Loop"); }
    Routine OnGameOutro() override { return Phase("Outro"); }
    Routine OnGameEnding() override { return Phase("Ending"); }
};

}  // namespace

class GamePlayerTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        RegisterGameCoreComponents();
        ComponentRegistry::Instance().Register<RecordingFramework>("RecordingFramework");
        UseResources(FIXTURE_DIR "/Resources");
        Events().clear();
        RecordingFramework::failInit = false;
        RunGameDis::GameLabel = "";
    }
    // The scene must hold an object named "GamePlayer" with that component, as the lookup is used
    // directly. RunGameDis::GameLabel has to be set before the call.
    GamePlayer* Open(const std::string& scene) {
        EXPECT_TRUE(SceneManager::ActivateNow(scene));
        return GameObject::Find("GamePlayer")->GetComponent<GamePlayer>();
    }
};

TEST_F(GamePlayerTest, LabelsChooseTheTemplate) {
    const struct {
        const char* label;
        const char* activity;
    } cases[] = {{"", "Activity"}, {"lb_other", "Activity"}, {"lb_miro", "ActivityMiro"},
                 {"lb_zebb", "ActivityZebb"}, {"lb_tuvi", "ActivityTuvi"}};
    for (const auto& c : cases) {
        RunGameDis::GameLabel = c.label;
        // No frame runs between opening and the checks, so the label and the template name must
        // already be settled by the activation itself.
        GamePlayer* p = Open("Activity");
        EXPECT_EQ(p->label, c.label);
        EXPECT_EQ(p->Activity, c.activity) << c.label;
    }
}

TEST_F(GamePlayerTest, RunsTheFourSequencesStrictlyInOrderThenOneMoreFrame) {
    GamePlayer* p = Open("Activity");
    // Four phases of two waits each need about 8 frames, so 30 leave ample room for the lifecycle
    // to finish.
    RunFrames(30);
    ASSERT_TRUE(p->m_gameRoot);
    EXPECT_EQ(p->m_gameRoot->name, "Activity(Clone)");
    std::vector<std::string> phases;
    for (auto& e : Events())
        if (e.find(".begin") != std::string::npos || e.find(".end") != std::string::npos) phases.push_back(e);
    ASSERT_EQ(phases.size(), 8u);
    // Each sequence begins in the frame in which the one before ended.
    for (size_t i = 1; i + 1 < phases.size(); i += 2) {
        // Compares the text from '@' on, which is the frame number alone. The pairs are 1/2, 3/4
        // and 5/6: Intro's end with Loop's begin, and so on.
        EXPECT_EQ(phases[i].substr(phases[i].find('@')), phases[i + 1].substr(phases[i + 1].find('@')));
    }
    EXPECT_EQ(Events().front(), "template.Init");
    EXPECT_TRUE(HasLine("[Debug] run game player cor"));
    EXPECT_TRUE(HasLine("[Debug] isRunGameImmediately"));
    EXPECT_FALSE(p->m_gameCoroutine.IsRunning());
}

TEST_F(GamePlayerTest, LifecycleEndsExactlyOneFrameAfterTheEnding) {
    GamePlayer* p = Open("Activity");
    int endFrame = -1;
    for (int i = 0; i < 40 && endFrame < 0; ++i) {
        // Steps one frame at a time so that the frame in which the ending finishes is caught
        // exactly; the limit of 40 ends the loop if it never does.
        RunFrames(1);
        if (!Events().empty() && Events().back().rfind("template.Ending.end@", 0) == 0) endFrame = Time::frameCount;
    }
    ASSERT_GT(endFrame, 0);
    EXPECT_TRUE(p->m_gameCoroutine.IsRunning());
    RunFrames(1);
    EXPECT_FALSE(p->m_gameCoroutine.IsRunning());
}

TEST_F(GamePlayerTest, SceneGameManagerWinsOverTheTemplate) {
    Open("ActivityWithManager");
    RunFrames(3);
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), "manager.Init");
    // Checking the first event is not enough: a template framework started later would show up
    // further down the list.
    for (auto& e : Events()) EXPECT_EQ(e.rfind("template", 0), std::string::npos) << e;
}

TEST_F(GamePlayerTest, CanvasesWithoutCameraGetTheMainOneOthersKeepTheirs) {
    Open("Activity");
    RunFrames(3);
    auto* preset = GameObject::Find("PresetCanvas")->GetComponent<Canvas>();
    EXPECT_EQ(preset->worldCamera->gameObject().name, "OtherCamera");
    auto* game = GameObject::Find("GameCanvas")->GetComponent<Canvas>();
    ASSERT_TRUE(game->worldCamera);
    EXPECT_EQ(game->worldCamera.get(), Camera::main());
}

TEST_F(GamePlayerTest, RunGameTwiceRestartsFromTheIntro) {
    GamePlayer* p = Open("Activity");
    // By now the first run is past the two waits of its intro and inside its loop, where the
    // second RunGame has to stop it.
    RunFrames(4);
    p->RunGame();
    RunFrames(30);
    int inits = 0, intros = 0, loopsEnded = 0;
    for (auto& e : Events()) {
        // A true comparison adds 1. Init carries no frame number and is compared whole, while the
        // phase events are matched by their start.
        inits += e == "template.Init";
        intros += e.rfind("template.Intro.begin", 0) == 0;
        loopsEnded += e.rfind("template.Loop.end", 0) == 0;
    }
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(intros, 2);
    EXPECT_EQ(loopsEnded, 1);  // the first lifecycle was stopped in its loop
}

TEST_F(GamePlayerTest, MissingFrameworkTemplateOrFailingInit) {
    RunGameDis::GameLabel = "lb_tuvi";  // template without a framework
    Open("Activity");
    RunFrames(3);
    EXPECT_TRUE(HasLine("[Exception] game framework is null")) << LogText();

    RunGameDis::GameLabel = "lb_zebb";  // no template at all: quiet
    // Starts a new capture, since the exception line of the case above would otherwise fail the
    // check for a quiet log.
    Debug::BeginCapture();
    Open("Activity");
    RunFrames(3);
    for (const auto& e : Debug::Captured()) EXPECT_EQ(e.type, LogType::Log) << e.message;
    EXPECT_FALSE(HasLineContaining("[Exception]")) << LogText();

    RunGameDis::GameLabel = "";
    // Must be set before the scene opens. The expected line then holds the thrown text, with its
    // own prefix, behind "RunGame : ".
    RecordingFramework::failInit = true;
    GamePlayer* p = Open("Activity");
    RunFrames(5);
    EXPECT_TRUE(HasLine("[Exception] RunGame : [Exception] init broke")) << LogText();
    EXPECT_FALSE(p->m_gameCoroutine.IsRunning());
}

TEST_F(GamePlayerTest, LeavingTheSceneResetsTweens) {
    GamePlayer* p = Open("Activity");
    RunFrames(2);
    Tween::Scale(p->transform(), 2.f, 5.f);
    GameObject* other = GameObject::Create("Other");
    // This object survives the scene change, so the count of 0 below shows that the reset drops
    // tweens on surviving objects too.
    DontDestroyOnLoad(*other);
    Tween::Scale(other->transform(), 2.f, 5.f);
    EXPECT_EQ(Tween::ActiveCount(), 2);
    SceneManager::LoadSceneAsync("ActivityWithManager");
    RunFrames(1);
    EXPECT_TRUE(HasLine("[GamePlayer] Destroy and value reset"));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(GamePlayerTest, ShowEndingWithoutResourcesSaysSo) {
    GameObject* go = GameObject::Create("F");
    auto* f = go->AddComponent<RecordingFramework>();
    f->ShowEnding();
    EXPECT_TRUE(HasLine("[Debug] endingObj is null"));
}

// Does not switch to the fixture's resource folder, so the endings are looked up in the resources
// TestWorld itself provides.
class EndingScreens : public testing_support::TestWorld {};

TEST_F(EndingScreens, BothBuiltInEndingsHaveACanvasAndAClip) {
    for (const char* name : {"Ending_01", "Ending_02"}) {
        auto t = engine::Resources::Load<engine::Template>(std::string("Activity/Ending/") + name);
        ASSERT_TRUE(t) << name;
        GameObject* go = t->Instantiate();
        // The canvas has to sit on the root of the template, because GetComponent is asked on the
        // root object.
        EXPECT_NE(go->GetComponent<Canvas>(), nullptr) << name;
        EXPECT_TRUE(engine::Resources::Exists(std::string("Activity/Ending/Sounds/") + name)) << name;
    }
    EXPECT_FALSE(HasLineContaining("[Resources]")) << LogText();
}

TEST_F(EndingScreens, ShowEndingPutsTheCanvasOnTheUILayerUnderTheMainCamera) {
    ASSERT_TRUE(SceneManager::ActivateNow("Activity"));
    // Static, so the lambda can write to it without a capture.
    static std::string played;
    SetEndingClipPlayer([](const std::string& path, float) { played = path; });
    GameObject* go = GameObject::Create("F");
    auto* f = go->AddComponent<RecordingFramework>();
    f->ShowEnding();
    // Reset before the checks, because a failing ASSERT would leave the test at once.
    SetEndingClipPlayer(nullptr);
    Canvas* shown = nullptr;
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (c->gameObject().name.rfind("Ending_0", 0) == 0) shown = c;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sortingLayerName, "UI");
    EXPECT_EQ(shown->worldCamera.get(), Camera::main());
    // The first 9 characters drop the clone suffix: "Ending_01(Clone)" gives "Ending_01". Either
    // ending may be shown, and the clip has to match the one that was.
    EXPECT_EQ(played, "Activity/Ending/Sounds/" + shown->gameObject().name.substr(0, 9));
}
