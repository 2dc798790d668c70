// The hair game's dressing stage as a child meets it: the build's own content (server-root) served
// by makeover-server on loopback, the real game, and presses that go through the event system
// while the stage's tutorial is still pointing at the page buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ContentServerFixture.h"
#include "ScreenPoint.h"
#include "TestWorld.h"
#include "ToolsSupport.h"
#include "app/GameRegistration.h"
#include "game/characters/MiroGameManager.h"
#include "game/core/RunGameDis.h"
#include "game/touch/SimulateTouchWithMouse.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/addressables/Addressables.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "services/device/OzSettingAppInfomation.h"
#include "shell/CoreUI.h"
#include "shell/SceneController.h"

using namespace engine;
using namespace Tamsel::Dev;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

namespace {

class HairGameDressing : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tools_test::TempDir>();
        s_server = std::make_unique<tools_test::ServerProcess>(std::vector<std::string>{
            "--root", MAKEOVER_SERVER_ROOT, "--data", (s_dir->path() / "server-data").string()});
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_dir.reset();
    }

    void SetUp() override {
        TestWorld::SetUp();
        s_hold = 2;
        app::RegisterGameComponents();
        OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:" + std::to_string(s_server->port()));
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        FirebaseAnalytics::ClearCaptured();
        RunGameDis::GameLabel = "lb_miro";
        RunGameDis::Stage = MakeoverStage::None;
        // The menu downloads a game's content before it opens the game.
        Addressables::SetRemoteLoadPath("http://127.0.0.1:" + std::to_string(s_server->port()) + "/");
        auto download = Addressables::DownloadDependenciesAsync("lb_miro");
        ASSERT_TRUE(RunUntil([&] { return download.IsDone(); }));
        ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << download.OperationException();
        ASSERT_TRUE(SceneManager::ActivateNow("Activity"));
    }
    void TearDown() override {
        m_engine.reset();
        OzSettingAppInfomation::ClearServerOverride();
        RunGameDis::GameLabel = "";
        TestWorld::TearDown();
    }

    static MiroGameManager* Game() {
        auto all = FindObjectsOfType<MiroGameManager>();
        return all.empty() ? nullptr : all.front();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
        return addressables_test::RunUntil(engine(), done, seconds);
    }

    /// Skips the intro with its button, then leaves the colouring as its check button does (the
    /// stages before are not what these tests are about) and returns in the frame stage 4's
    /// lists stand.
    void OpenStageFour() {
        ASSERT_TRUE(RunUntil([] {
            MiroGameManager* g = Game();
            return g && g->CurrentMakeoverStage() == MakeoverStage::Intro && g->m_stageSpawned;
        })) << LogText();
        auto ui = FindObjectsOfType<CoreUI>();
        ASSERT_FALSE(ui.empty());
        RunFor(0.5);
        Tap(ui.front()->skipBtn->gameObject());
        ASSERT_TRUE(RunUntil([] {
            MiroGameManager* g = Game();
            return g && g->CurrentMakeoverStage() == MakeoverStage::Stage01 && g->m_stageSpawned;
        })) << LogText();
        MiroGameManager* game = Game();
        game->m_currentMakeoverStage = MakeoverStage::Stage03;
        game->m_preLoadNextStage = nullptr;
        game->NextProcess();
        ASSERT_TRUE(RunUntil([] {
            MiroGameManager* g = Game();
            return g && g->CurrentMakeoverStage() == MakeoverStage::Stage04 && g->m_currentStage &&
                   GameObject::Find("ClothesContent");
        })) << LogText();
        FirebaseAnalytics::ClearCaptured();
    }

    /// A finger where the device has touch, else the mouse, down for `s_hold` frames.
    void Press(Vector2 at) {
        if (Input::touchSupported()) {
            Input::InjectTouch(0, engine::TouchPhase::Began, at);
            RunFrames(s_hold);
            Input::InjectTouch(0, engine::TouchPhase::Ended, at);
        } else {
            Input::InjectMouse(0, true, at);
            RunFrames(s_hold);
            Input::InjectMouse(0, false, at);
        }
        RunFrames(1);
    }

    /// A press and release at the centre of a UI object, through the input and event systems.
    void Tap(GameObject& target) {
        Vector2 at;
        ASSERT_TRUE(machine_test::CentreOnScreen(target, at));
        Press(at);
    }

    /// Which child of Miro's clothes (list 0, "parts_body") or accessories (1, "acsr") shows;
    /// -1 when not exactly one.
    static int LookShown(int list) {
        GameObject* parent = GameObject::Find(list == 0 ? "parts_body" : "acsr");
        if (!parent) return -2;
        int shown = -1;
        for (int i = 0; i < parent->transform().childCount(); ++i)
            if (parent->transform().GetChild(i)->gameObject().activeSelf()) {
                if (shown >= 0) return -1;
                shown = i;
            }
        return shown;
    }

    static inline int s_hold = 2;
    static inline std::unique_ptr<tools_test::TempDir> s_dir;
    static inline std::unique_ptr<tools_test::ServerProcess> s_server;
};

/// A child's press in the first seconds of the stage, while the tutorial hand shows the
/// accessories' page button and turns to that page at 1.05 s and back at 2.1 s.
struct ChildPress {
    double at;       ///< seconds into the stage
    int frames;      ///< how long the finger stays down (60 frames a second)
    bool accessory;  ///< the page shown when the finger comes down (the tutorial turns it)
};

class HairGameDressingPress : public HairGameDressing, public testing::WithParamInterface<ChildPress> {};

TEST_P(HairGameDressingPress, ThePressedItemIsWornAndReported) {
    const ChildPress press = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenStageFour());
    ASSERT_EQ(LookShown(0), 0) << "Miro starts in her basic clothes";
    RunFor(press.at);
    GameObject* button = GameObject::Find(press.accessory ? "acsr_crown" : "clothes_sailor");
    ASSERT_NE(button, nullptr) << "the page the tutorial shows now";
    s_hold = press.frames;
    Tap(*button);
    RunFor(0.5);

    // The first look of either list is child 1 of Miro's clothes or accessories (0 is none).
    EXPECT_EQ(LookShown(press.accessory ? 1 : 0), 1);
    EXPECT_EQ(FirebaseAnalytics::Captured(press.accessory ? "miro_acc_select" : "miro_clothes_select").size(), 1u);
    EXPECT_TRUE(button->transform().Find("chosen")->gameObject().activeSelf());
}

// What the prewarm holds, by the art folders and backgrounds of the hair game's bundle.
bool Holds(std::string_view entry) {
    for (const std::string& held : Addressables::HeldByPrewarm())
        if (held.starts_with(entry)) return true;
    return false;
}

TEST_F(HairGameDressing, TheOpeningBuildsOnlyWhatTheGamesObjectShowsAtOnce) {
    const auto wanted = SceneController::GamePrewarmFilter();
    const std::pair<const char*, bool> cases[] = {
        {"bg/bg_bathroom.sprite.json", false},  // a stage background, built ahead of its stage
        {"bg/bg_ending.sprite.json", false},
        {"stage3/btn_color_0.sprite.json", false},  // a later stage's art
        {"bg/bg_intro.sprite.json", true},          // named by the game's object itself
        {"ui/btn_check.sprite.json", true},
        {"character/miro_strand_0_color0.sprite.json", true},
        {"BaseBGM.clip.json", true},  // no picture: sounds are built at the opening
        {"miro_stage_0.json", true},  // the first stage's template, and its art
        {"intro/icon_wash.sprite.json", true},
        {"miro_stage_1.json", false},  // the next ones are parsed while the one before plays
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(wanted(path), expected) << path;
}

TEST_F(HairGameDressing, EachStagesArtIsBuiltAheadWhileTheStageBeforeItPlays) {
    auto stageIs = [](MakeoverStage stage) {
        return [stage] {
            MiroGameManager* g = Game();
            return g && g->CurrentMakeoverStage() == stage && g->m_stageSpawned;
        };
    };
    ASSERT_TRUE(RunUntil(stageIs(MakeoverStage::Intro))) << LogText();
    // While the intro plays: the first stage's background and art, and nothing of the later ones.
    ASSERT_TRUE(RunUntil([] { return Holds("bg/bg_bathroom"); })) << LogText();
    EXPECT_FALSE(Holds("bg/bg_salon"));
    EXPECT_FALSE(Holds("bg/bg_ending"));
    EXPECT_FALSE(Holds("stage3/"));

    Tap(FindObjectsOfType<CoreUI>().front()->skipBtn->gameObject());
    ASSERT_TRUE(RunUntil(stageIs(MakeoverStage::Stage01))) << LogText();
    // The stage took its background from the prewarm; the next stage's art is on its way.
    EXPECT_FALSE(Holds("bg/bg_bathroom"));
    EXPECT_FALSE(Holds("bg/bg_salon"));
    EXPECT_FALSE(Holds("stage3/"));

    MiroGameManager* game = Game();
    game->m_currentMakeoverStage = MakeoverStage::Stage02;
    game->m_preLoadNextStage = nullptr;
    game->NextProcess();
    ASSERT_TRUE(RunUntil(stageIs(MakeoverStage::Stage03))) << LogText();
    ASSERT_TRUE(RunUntil([] { return Holds("bg/bg_boutique"); })) << LogText();
    EXPECT_TRUE(Holds("stage4/"));
    EXPECT_FALSE(Holds("stage3/"));  // taken by its stage
    EXPECT_FALSE(Holds("bg/bg_salon"));
    EXPECT_FALSE(Holds("bg/bg_ending"));  // two stages ahead
}

INSTANTIATE_TEST_SUITE_P(WhileTheTutorialRuns, HairGameDressingPress,
                         testing::Values(ChildPress{0.5, 2, false}, ChildPress{1.5, 2, true},
                                         // held across the tutorial's page turns
                                         ChildPress{0.9, 15, false}, ChildPress{1.95, 15, true}));

}  // namespace
