// The makeover machine with the placeholder game: the real "Activity" scene,
// the real game template and the empty_* content built by makeover-content
// and served by makeover-server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ContentServerFixture.h"
#include "ScreenPoint.h"
#include "TestWorld.h"
#include "ToolsSupport.h"
#include "app/GameRegistration.h"
#include "game/core/RunGameDis.h"
#include "game/machine/EmptyFramework.h"
#include "game/touch/SimulateTouchWithMouse.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/FrameStats.h"
#include "platform/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/addressables/Addressables.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "services/device/OzSettingAppInfomation.h"
#include "shell/CoreUI.h"

using namespace engine;
using namespace Tamsel::Dev;
namespace fs = std::filesystem;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

namespace {

// What follows this prefix in a log line is the stage's name, which StageLines cuts out.
const char* kStageLine = "[Makeover]change stage : ";

/// The placeholder's download keys only, so the suite does not build every game's content.
fs::path CopyPlaceholderContent(const fs::path& into) {
    fs::path out = into / "content";
    fs::create_directories(out);
    // Looks at the top level alone and takes directories whose name starts with "empty_". The
    // recursive option is needed because a plain directory copy leaves out subdirectories.
    for (const auto& entry : fs::directory_iterator(MAKEOVER_CONTENT_DIR))
        if (entry.is_directory() && entry.path().filename().string().rfind("empty_", 0) == 0)
            fs::copy(entry.path(), out / entry.path().filename(), fs::copy_options::recursive);
    return out;
}

/// The stages in the order the stage-change line named them.
std::vector<std::string> StageLines() {
    // Repeats are kept: setting the same stage twice gives two entries, so comparing the whole
    // list also catches a stage entered twice.
    std::vector<std::string> out;
    for (const auto& e : Debug::Captured())
        if (e.message.rfind(kStageLine, 0) == 0) out.push_back(e.message.substr(std::string(kStageLine).size()));
    return out;
}

// Position of the first captured message equal to the whole line, or -1. The callers compare
// positions to prove an order, and check that the earlier line is there so that -1 cannot pass for
// an early position.
int IndexOf(const std::string& line) {
    auto log = Debug::Captured();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].message == line) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Each test gets a new world in the "Activity" scene, while the content server is started once and
// shared by the suite.
class MachineTest : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_sources = std::make_unique<tools_test::TempDir>();
        s_server = std::make_unique<addressables_test::ContentServer>(CopyPlaceholderContent(s_sources->path()));
    }
    static void TearDownTestSuite() {
        // The server goes first, because the content it serves lies in the directory removed next.
        s_server.reset();
        s_sources.reset();
    }

    void SetUp() override {
        TestWorld::SetUp();
        app::RegisterGameComponents();
        OzSettingAppInfomation::SetServerOverride(s_server->base());
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        FirebaseAnalytics::ClearCaptured();
        // The label and the stage are static and would carry over from the test before; the last
        // test to run the game may have left the stage at Ending.
        RunGameDis::GameLabel = "";
        RunGameDis::Stage = MakeoverStage::None;
        // Comes last, so the server address, the label and the stage are in place before the game
        // starts to load.
        ASSERT_TRUE(SceneManager::ActivateNow("Activity"));
    }
    // The wait also ends from Stage04 on, and after 20 seconds at the latest. Its result is
    // ignored, so a load that never arrives delays the teardown but does not fail the test.
    void TearDown() override {
        // A bundle load cut off by the teardown never resumes the task waiting for it; let the
        // stage change in flight finish first.
        if (EmptyFramework* fw = Framework(); fw && m_settleLoads)
            RunUntil([fw] { return fw->m_stageSpawned || fw->CurrentMakeoverStage() >= MakeoverStage::Stage04; }, 20);
        // The engine is destroyed while the server override still holds, so nothing it does on its
        // way down is sent to another address.
        m_engine.reset();
        OzSettingAppInfomation::ClearServerOverride();
        TestWorld::TearDown();
    }

    // Null before the framework exists and after its scene has gone. Conditions that run during a
    // scene change therefore ask again each time instead of keeping the pointer.
    EmptyFramework* Framework() const {
        auto all = FindObjectsOfType<EmptyFramework>();
        return all.empty() ? nullptr : all.front();
    }
    /// Steps frames until `done` holds; the wall-clock limit only guards against a hang.
    bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
        return addressables_test::RunUntil(engine(), done, seconds);
    }
    // The stage value changes before its object is there, so both are required. This cannot be
    // used for Ending, which has no stage object: the wait would run into its time limit.
    bool ReachStage(MakeoverStage stage) {
        return RunUntil([&] {
            EmptyFramework* fw = Framework();
            return fw && fw->CurrentMakeoverStage() == stage && fw->m_currentStage;
        });
    }
    /// A tap at the centre of a UI object: a finger where the device has touch, else the mouse
    /// (which the touch system then takes as finger 0).
    void Tap(GameObject& target) {
        Vector2 at;
        // A failing ASSERT here returns from Tap, not from the calling test, which carries on with
        // its own checks.
        ASSERT_TRUE(machine_test::CentreOnScreen(target, at));
        if (Input::touchSupported()) {
            Input::InjectTouch(0, engine::TouchPhase::Began, at);
            // The press and the release need a frame between them to be seen as two separate
            // states.
            RunFrames(1);
            Input::InjectTouch(0, engine::TouchPhase::Ended, at);
        } else {
            Input::InjectMouse(0, true, at);
            RunFrames(1);
            Input::InjectMouse(0, false, at);
        }
        // Lets the release be handled, so the effect of the tap can be checked as soon as this
        // returns.
        RunFrames(1);
    }
    // Null while no CoreUI exists, so callers check the result before they tap it.
    Button* Skip() const {
        auto ui = FindObjectsOfType<CoreUI>();
        return ui.empty() ? nullptr : ui.front()->skipBtn.get();
    }

    /// Off where every load fails, so there is nothing to wait for.
    bool m_settleLoads = true;
    static inline std::unique_ptr<tools_test::TempDir> s_sources;
    static inline std::unique_ptr<addressables_test::ContentServer> s_server;
};

TEST_F(MachineTest, PlaceholderWalksEveryStageInOrderOnItsTimer) {
    std::map<std::string, double> enteredAt;
    int mostPreviewIcons = 0;
    // Starts as true so that the check below also fails if Ending is never seen.
    bool outroInEndingFrame = true;
    // The condition doubles as a probe: it runs between frames and notes when a stage first
    // appears and how many preview icons are on, until the ending line is logged.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& s : StageLines())
            if (!enteredAt.count(s)) {
                enteredAt[s] = Time::time;
                // The lifecycle's outro comes one frame after the stage became Ending, never in that frame.
                if (s == "Ending") outroInEndingFrame = HasLine("[EmptyScene] outro");
            }
        EmptyFramework* fw = Framework();
        // Counts the active children of the stage object's first child. The maximum is kept, since
        // the number can differ from frame to frame.
        if (fw && fw->CurrentMakeoverStage() == MakeoverStage::Intro && fw->m_currentStage) {
            int active = 0;
            for (Transform* icon : fw->m_currentStage->transform().GetChild(0)->children())
                active += icon->gameObject().activeSelf() ? 1 : 0;
            mostPreviewIcons = std::max(mostPreviewIcons, active);
        }
        return HasLine("[EmptyScene] ending");
    })) << LogText();

    EXPECT_EQ(StageLines(), (std::vector<std::string>{"Intro", "Stage01", "Stage02", "Stage03", "Stage04", "Ending"}));
    EXPECT_FALSE(outroInEndingFrame);
    const double frame = 1.0 / 60;
    // Entry times are sampled once a frame, so a gap can be off by about one frame. The tolerance
    // of 1.5 frames is 0.025 s.
    for (auto [from, to] : {std::pair{"Stage01", "Stage02"}, {"Stage02", "Stage03"}, {"Stage03", "Stage04"},
                            {"Stage04", "Ending"}})
        EXPECT_NEAR(enteredAt[to] - enteredAt[from], EmptyFramework::TEST_TIME_GAP, 1.5 * frame) << from;
    EXPECT_EQ(mostPreviewIcons, 4);

    // The loading screen came up with the framework and went once the intro's stage stood.
    int shown = IndexOf("[Debug] show loading:True");
    int hidden = IndexOf("[Debug] show loading:False");
    EXPECT_GE(shown, 0);
    EXPECT_GT(hidden, shown);
    // This fails as well if the Stage01 line is absent, because -1 is below every valid position.
    EXPECT_LT(hidden, IndexOf("[Makeover]change stage : Stage01"));
    // The intro's speech series ended after its last line (Intro03) without asking the table for
    // the next number.
    EXPECT_FALSE(HasLineContaining("Intro04")) << LogText();
    EXPECT_EQ(RunGameDis::Stage, MakeoverStage::Ending);

    // The ending: stage 4's object is gone, nothing replaced it, the check button waits on the right.
    EmptyFramework* fw = Framework();
    // An ASSERT, since the pointer is used in the lines that follow.
    ASSERT_NE(fw, nullptr);
    EXPECT_FALSE(fw->m_currentStage);
    EXPECT_TRUE(fw->NextButton->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(fw->NextButton->transform().localPosition().x, 150 + 600);
    EXPECT_EQ(fw->m_bg->sprite, fw->m_bgSprites[3]);
    EXPECT_GT(fw->speechLength, 0);
}

TEST_F(MachineTest, SettingTheSameStageAgainRespawnsThePreloadedTemplate) {
    ASSERT_TRUE(RunUntil([&] { return Framework() && Framework()->m_stageSpawned; })) << LogText();
    EmptyFramework* fw = Framework();
    // A Ref rather than a raw pointer: it turns false when the object is destroyed, which is what
    // the test asks of it later.
    Ref<GameObject> old = fw->m_currentStage;
    // Held here because the framework's field may refer to another template once the stage has
    // been set again.
    auto preloaded = fw->m_preLoadNextStage;
    ASSERT_TRUE(preloaded);

    fw->SetCurrentMakeoverStage(MakeoverStage::Intro);
    // The flag drops within the call itself. Without that, the wait below could end at once on the
    // spawn that came before.
    EXPECT_FALSE(fw->m_stageSpawned);
    ASSERT_TRUE(RunUntil([&] { return fw->m_stageSpawned; })) << LogText();

    EXPECT_FALSE(old) << "the old stage object is destroyed";
    ASSERT_TRUE(fw->m_currentStage);
    // The stage is still Intro, yet its new object comes from the template that was loaded ahead.
    // The name proves this, as an instance is called after its template plus "(Clone)".
    EXPECT_EQ(fw->m_currentStage->name, preloaded->name() + "(Clone)");
    // One line from the start of the game and one from the call above.
    EXPECT_EQ(CountLines("[Makeover]change stage : Intro"), 2);
}

TEST_F(MachineTest, AChangeWhileThePreviousOneStillLoadsSpawnsItsOwnStage) {
    ASSERT_TRUE(RunUntil([&] { return Framework() && Framework()->m_stageSpawned; })) << LogText();
    EmptyFramework* fw = Framework();
    // Stage01 spawns at once from its pre-load and starts loading stage 2; Stage02 comes before that is in.
    fw->SetCurrentMakeoverStage(MakeoverStage::Stage01);
    // No frame runs between the two calls, so the load begun by the first is still open when the
    // second arrives.
    fw->SetCurrentMakeoverStage(MakeoverStage::Stage02);
    ASSERT_TRUE(RunUntil([&] { return fw->m_stageSpawned; })) << LogText();
    // Gives replaced objects a frame to leave the hierarchy before the children are listed.
    RunFrames(1);

    std::vector<std::string> stages;
    // Lists the framework's children instead of trusting m_currentStage, so a late spawn from the
    // overtaken change would be seen next to the right stage.
    for (Transform* child : fw->transform().children())
        if (child->gameObject().name.rfind("empty_stage_", 0) == 0) stages.push_back(child->gameObject().name);
    EXPECT_EQ(stages, std::vector<std::string>{"empty_stage_2(Clone)"});
}

TEST_F(MachineTest, SkipButtonEndsTheIntroAtItsNextCheck) {
    ASSERT_TRUE(RunUntil([&] { return Framework() && IsSet(Framework()->m_tutorialCor); })) << LogText();
    EmptyFramework* fw = Framework();
    // A second into the tutorial the guide is speaking, which the ASSERT on m_nowSpeech confirms;
    // the skip then has a speech to cut off.
    RunFor(1.0);
    Button* skip = Skip();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(skip->gameObject().activeInHierarchy());
    ASSERT_TRUE(fw->m_nowSpeech);
    const double skippedAt = Time::time;

    Tap(skip->gameObject());

    ASSERT_TRUE(RunUntil([&] { return fw->CurrentMakeoverStage() == MakeoverStage::Stage01; })) << LogText();
    // This is game time. 0.2 s is 12 frames at 60 a second, and the tap itself uses two of them.
    EXPECT_LT(Time::time - skippedAt, 0.2) << "the intro would have run for several more seconds";
    // The skip has to clear both tutorial handles and the speech flag, or remains of the intro
    // would go on into Stage01.
    EXPECT_FALSE(IsSet(fw->m_tutorialCor));
    EXPECT_FALSE(IsSet(fw->m_tutorialCor_2));
    EXPECT_FALSE(fw->m_nowSpeech);
    EXPECT_FALSE(skip->gameObject().activeSelf());
    // The guide may still exist in the frame of the stage change, so its removal is checked one
    // frame later.
    RunFrames(1);
    EXPECT_FALSE(fw->m_wub) << "the guide leaves with the intro";
}

TEST_F(MachineTest, StageFourShowsTheCheckButtonAndASecondPressIsIgnored) {
    ASSERT_TRUE(ReachStage(MakeoverStage::Stage04)) << LogText();
    EmptyFramework* fw = Framework();
    GameObject& button = fw->NextButton->gameObject();
    ASSERT_TRUE(button.activeInHierarchy()) << "stage 4 shows it at once";
    auto* collider = button.GetComponent<Collider2D>();
    // Establishes that the collider is on beforehand, so finding it off after the tap is the work
    // of the press.
    ASSERT_TRUE(collider->enabled());

    Tap(button);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(fw->m_currentStage->activeSelf()) << "the press hides stage 4's object";
    // Short enough that the button is still there for the second tap; the longer wait after it
    // gives the button time to disappear.
    RunFor(0.3);
    Tap(button);
    RunFor(1.5);

    // The captured events were cleared in SetUp, so the one event counted here is from the first
    // press, and the second added none.
    EXPECT_EQ(FirebaseAnalytics::Captured("next_button").size(), 1u);
    EXPECT_FALSE(button.activeSelf());
    EXPECT_EQ(fw->CurrentMakeoverStage(), MakeoverStage::Stage04) << "the placeholder leaves stage 4 on its timer";
}

// A game whose content cannot be had says so to the grown-up, with the resource error's code, and
// takes the child back to the menu instead of leaving the intro waiting for ever.
TEST_F(MachineTest, WithoutItsContentTheGameShowsTheErrorAndGoesBackToTheMenu) {
    // Nothing listens on port 1: every bundle load fails.
    m_settleLoads = false;
    // SetUp steps no frames after opening the scene, so changing the address here still comes
    // ahead of the game's bundle loads.
    OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:1");
    ASSERT_TRUE(RunUntil([&] { return HasLineContaining("no object template under the key 'empty_stage_0'"); }))
        << LogText();
    EXPECT_TRUE(HasLineContaining("[ContentError] 300 [Exception] no object template under the key 'empty_stage_0'"))
        << LogText();
    // One dialog (in the device's language), however many of the game's loads failed.
    const std::string log = LogText();
    const size_t shown = log.find("[NativePopup] show: ");
    ASSERT_NE(shown, std::string::npos) << log;
    // Looks at the text of the dialog's own line, up to the next line break, so a 300 elsewhere in
    // the log cannot satisfy the check. If the log ends without a break, substr stops at the end
    // of the text.
    EXPECT_NE(log.substr(shown, log.find('\n', shown) - shown).find(": 300 ["), std::string::npos) << log;
    // Searches from one character past the first hit, so a second dialog would be found.
    EXPECT_EQ(log.find("[NativePopup] show: ", shown + 1), std::string::npos) << log;
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name == "MainScene"; })) << LogText();
    EXPECT_EQ(Framework(), nullptr);
}

TEST_F(MachineTest, ExecutablePlaysThePlaceholderAgainstTheLoopbackServer) {
    tools_test::TempDir run;
    const fs::path shots = run.path() / "shots";
    // Runs the built program as a process of its own, so the test can judge it by its exit code,
    // its output and the files it leaves in the temporary directory.
    auto result = tools_test::RunProcess({MAKEOVER_BIN, "--headless", "--game", "", "--seconds", "60", "--server",
                                          s_server->base(), "--data-dir", (run.path() / "data").string(),
                                          "--screenshot", shots.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::vector<std::string> lines;
    // npos stands for "not seen yet". The offsets keep the first time each loading line appears,
    // and later repeats do not move them.
    size_t shownAt = std::string::npos, hiddenAt = std::string::npos, pos = 0;
    while (pos < result.output.size()) {
        size_t end = result.output.find('\n', pos);
        std::string line = result.output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.rfind(kStageLine, 0) == 0) lines.push_back(line.substr(std::string(kStageLine).size()));
        if (line == "[Debug] show loading:True" && shownAt == std::string::npos) shownAt = pos;
        if (line == "[Debug] show loading:False" && hiddenAt == std::string::npos) hiddenAt = pos;
        // A last line without a line break has been handled by now. The loop must end here,
        // because npos + 1 wraps to 0 and would start the output over.
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Intro", "Stage01", "Stage02", "Stage03", "Stage04", "Ending"}))
        << result.output;
    // npos is the largest size_t, so a missing hide line would pass the comparison below; both
    // lines are therefore checked first.
    EXPECT_NE(shownAt, std::string::npos);
    EXPECT_NE(hiddenAt, std::string::npos);
    EXPECT_LT(shownAt, hiddenAt);

    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(shots)) pictures.push_back(entry.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(pictures.begin(), pictures.end());
    for (const char* stage : {"Intro", "Stage01", "Stage02", "Stage03", "Stage04", "Ending"})
        EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(),
                                [&](const std::string& p) { return p.find(std::string("stage_") + stage) != std::string::npos; }))
            << stage;
}

// Needs neither a scene nor the content server: the test writes its own resources.
class SpritesOnDemandTest : public testing_support::TestWorld {};

TEST_F(SpritesOnDemandTest, ASpriteIsLoadedWhenAskedForAndHeldOnlyByWhatShowsIt) {
    testing_support::TempDir res;
    const char* shape = R"({"size": [64, 32], "layers": [{"type": "rect", "rect": [0, 0, 64, 32], "fill": "#FF0000"}]})";
    testing_support::WriteFile(res / "Bg/first.sprite.json", shape);
    testing_support::WriteFile(res / "Bg/second.sprite.json", shape);
    UseResources(res.str());
    // Other textures may already be alive, so the memory checks below are relative to this value.
    const std::int64_t before = FrameStats::Textures().live();
    SpritesOnDemand list;
    // Two sprites that exist, a path without a file and a null entry. The null keeps its slot, so
    // the size is 4 and the indexes match the given order.
    list.Assign("m_bgSprites", {"Bg/first", "Bg/second", "Bg/missing", nullptr});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(FrameStats::Textures().live(), before) << "nothing is built before it is asked for";

    auto shown = list[0];
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetTexture()->Width(), 64);
    EXPECT_EQ(list[0], shown) << "the sprite on screen is the one given again";
    // Grown by the bytes of one texture although the entry was asked for twice, so the second
    // request built nothing.
    EXPECT_EQ(FrameStats::Textures().live(), before + static_cast<std::int64_t>(shown->GetTexture()->Bytes()));

    // The next stage shows the next picture: the first one goes with the last holder.
    std::weak_ptr<const Sprite> first = shown;
    // Assigning drops the last strong reference the test holds to the first sprite. After the
    // unload it can be expired only if the list keeps no strong reference either.
    shown = list[1];
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(first.expired());
    EXPECT_NE(list[0], nullptr) << "and comes back when it is asked for again";

    // A path without a file yields the shared placeholder, and the log line names the list and the
    // index, which is why Assign takes a name.
    EXPECT_EQ(list[2], Sprite::Placeholder());
    EXPECT_TRUE(HasLine("[Makeover] m_bgSprites[2]: no sprite at 'Bg/missing'")) << LogText();
    // A null entry gives null, not the placeholder, and so does index 4, which is one past the
    // end.
    EXPECT_EQ(list[3], nullptr);
    EXPECT_EQ(list[4], nullptr);
}
