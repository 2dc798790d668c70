// The first scene: the intro clip (or its artwork), the first-start agreement, then the next scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "AccountFixture.h"
#include "media/IntroScript.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "shell/account/PolicyPopup.h"
#include "shell/layout/ShellComponents.h"
#include "platform/video/VideoPlayer.h"
#include "../../platform/video/VideoTestClips.h"

namespace account_test {

namespace fs = std::filesystem;
using Tamsel::Util::IntroScript;

namespace {

// Fixture with two small scenes, IntroTest and Next. Tests choose their assets with the helpers
// first and call Start last, because the scene and the clip are looked up in the resources set by
// then.
class IntroTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        Tamsel::Dev::RegisterShellComponents();
        // Several tests take a null reference to mean that no agreement has been asked for yet, so
        // one from an earlier test must not remain.
        PolicyPopup::Instacne = engine::Ref<PolicyPopup>{};
        testing_support::WriteFile(m_scenes / "Scenes/IntroTest.json", R"({"name": "IntroTest", "objects": [
            {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
             "components": [{"type": "Camera"}]},
            {"name": "Intro", "components": [{"type": "IntroScript", "nextSceneName": "Next"}]}]})");
        testing_support::WriteFile(m_scenes / "Scenes/Next.json",
                                   R"({"name": "Next", "objects": [{"name": "Next_marker"}]})");
    }
    void TearDown() override {
        // The clip tests write the landscape file only, so the screen has to return to a landscape
        // shape after a test that changed it.
        engine::Screen::width = 1920;
        engine::Screen::height = 1080;
        AccountTest::TearDown();
    }
    /// Copies of the built-in art and agreement screen beside the test scenes (scenes are read
    /// from the resource root only).
    void WithBuiltInAssets() {
        for (const char* folder : {"Intro", "PolicyScene", "Account", "UI/Popup", "Localization", "Common"}) {
            fs::create_directories(m_scenes.path() / folder);
            // With the recursive option alone, copying onto an existing file throws. This helper
            // therefore runs before a test writes its own clip into the same folders.
            fs::copy(testing_support::AssetDir() + "/Resources/" + folder, m_scenes.path() / folder,
                     fs::copy_options::recursive);
        }
        UseResources(m_scenes.str());
    }
    /// No intro clips but the ones a test writes (the build's own are in the generated folder).
    static void WithoutBuiltClips() { engine::Resources::RemoveSearchRoot(MAKEOVER_GENERATED_ASSET_DIR); }
    /// A clip of `seconds` as the landscape intro.
    void WithClip(double seconds) {
        // Removes the generated folder from the search, so the clip found is the one written here.
        // The resource root itself is not set, which is left to WithBuiltInAssets.
        WithoutBuiltClips();
        video_test::ClipShape shape;
        // The cast drops a part of a frame, so the clip can be slightly shorter than asked but not
        // longer.
        shape.frames = static_cast<int>(seconds * shape.fps);
        testing_support::WriteFile(m_scenes / "Intro/Videos/Landscape/1560x720.ogv", video_test::MakeClip(shape));
    }
    /// Only the test scenes and the agreement screen, without the intro artwork.
    void WithAgreementOnly() {
        WithoutBuiltClips();
        UseResources(m_scenes.str());
        fs::create_directories(m_scenes.path() / "PolicyScene/Prefabs");
        fs::copy_file(testing_support::AssetDir() + "/Resources/PolicyScene/Prefabs/PolicyCanvas.json",
                      m_scenes.path() / "PolicyScene/Prefabs/PolicyCanvas.json");
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    void Start() {
        ASSERT_TRUE(engine::SceneManager::ActivateNow("IntroTest"));
        RunFrames(1);
    }

    // Destroyed after TearDown has finished, so the scene files exist for as long as the engine
    // may read them.
    testing_support::TempDir m_scenes;
};

}  // namespace

TEST_F(IntroTest, TheClipFollowsTheShapeOfTheScreen) {
    struct Case {
        int w, h;
        const char* path;
    };
    for (const Case& c : {Case{2400, 1080, "Intro/Videos/Landscape/1560x720"},
                          Case{1080, 2400, "Intro/Videos/Portrait/720x1560"},
                          Case{1000, 1000, "Intro/Videos/Portrait/720x1560"}}) {
        engine::Screen::width = c.w;
        engine::Screen::height = c.h;
        IntroScript intro;
        EXPECT_EQ(intro.GetVideoPath(), c.path) << c.w << "x" << c.h;
        EXPECT_EQ(intro.isLandscape, c.w > c.h);
    }
}

TEST_F(IntroTest, AFirstStartPlaysTheClipThenWaitsForTheAgreement) {
    WithBuiltInAssets();
    WithClip(2.0);
    Start();
    RunFrames(2);
    auto intros = engine::FindObjectsOfType<IntroScript>();
    ASSERT_EQ(intros.size(), 1u);
    // This is the beginning of the message logged for a missing intro path, so its absence shows
    // that the clip was found.
    EXPECT_FALSE(HasLineContaining("인트로"));
    EXPECT_EQ(intros[0]->artwork(), nullptr);
    engine::Ref<engine::VideoPlayer> player = intros[0]->videoPlayer;
    ASSERT_TRUE(player);
    RunFor(1.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GT(player->frame(), 5);
    EXPECT_EQ(PolicyPopup::Instacne.get(), nullptr);

    // About 2.3 seconds have now passed, beyond the end of the 2 second clip. The agreement must
    // appear at that point and keep the next scene waiting.
    RunFor(1.3);
    EXPECT_FALSE(player->isPlaying()) << player->time() << " of " << player->length() << "\n" << LogText();
    ASSERT_NE(PolicyPopup::Instacne.get(), nullptr);
    EXPECT_EQ(Active(), "IntroTest");
    for (auto& toggle : PolicyPopup::Instacne->toggles()) toggle->SetIsOn(true);
    PolicyPopup::Instacne->confirmButton->Press();
    RunFrames(5);
    EXPECT_EQ(Active(), "Next");
}

TEST_F(IntroTest, ABrokenClipStillAsksForTheAgreement) {
    WithBuiltInAssets();
    WithoutBuiltClips();
    // The file exists and starts with the Ogg signature, so it is not treated as missing; the
    // failure comes when it is to be played.
    testing_support::WriteFile(m_scenes / "Intro/Videos/Landscape/1560x720.ogv", "OggS but not really a video");
    Start();
    RunFor(1.0);
    EXPECT_TRUE(HasLineContaining("[Intro] the intro clip cannot play")) << LogText();
    ASSERT_NE(PolicyPopup::Instacne.get(), nullptr);
}

TEST_F(IntroTest, WithoutClipsTheArtworkShowsThenTheAgreement) {
    WithBuiltInAssets();
    WithoutBuiltClips();
    Start();
    RunFrames(2);
    auto intros = engine::FindObjectsOfType<IntroScript>();
    ASSERT_EQ(intros.size(), 1u);
    EXPECT_FALSE(HasLineContaining("인트로"));
    ASSERT_NE(intros[0]->artwork(), nullptr);
    EXPECT_TRUE(intros[0]->artwork()->activeInHierarchy());
    EXPECT_EQ(PolicyPopup::Instacne.get(), nullptr);

    // Runs a little past the artwork's time, as frames need not end exactly on the limit.
    RunFor(IntroScript::INTRO_SECONDS + 0.2);
    ASSERT_NE(PolicyPopup::Instacne.get(), nullptr);
    EXPECT_EQ(Active(), "IntroTest");  // held back while the agreement waits
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_NEAR(engine::Camera::main()->backgroundColor.g, 0.87f, 1e-4);
    // Two more seconds without an answer show that the wait has no timeout of its own within that
    // span.
    RunFor(2);
    EXPECT_EQ(Active(), "IntroTest");

    for (auto& toggle : PolicyPopup::Instacne->toggles()) toggle->SetIsOn(true);
    PolicyPopup::Instacne->confirmButton->Press();
    RunFrames(5);
    EXPECT_EQ(Active(), "Next");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("policy_agree"), 1);
}

TEST_F(IntroTest, AStoredAgreementGoesStraightOnAfterTheIntro) {
    WithBuiltInAssets();
    WithClip(1.0);
    // Stored before Start, so the intro finds the earlier consent when its clip ends. 1.5 seconds
    // cover the 1 second clip and the scene change.
    engine::PlayerPrefs::SetInt("policy_agree", 1);
    Start();
    RunFor(1.5);
    EXPECT_EQ(PolicyPopup::Instacne.get(), nullptr);
    EXPECT_EQ(Active(), "Next");
}

TEST_F(IntroTest, AMissingIntroStillAsksForTheAgreement) {
    WithAgreementOnly();
    Start();
    EXPECT_TRUE(HasLine("인트로 파일 경로가 존재하지 않습니다. : Intro/Videos/Landscape/1560x720"));
    // A few frames are enough here: with neither clip nor artwork there is nothing to wait for, so
    // INTRO_SECONDS does not apply.
    RunFrames(3);
    ASSERT_NE(PolicyPopup::Instacne.get(), nullptr);
    EXPECT_EQ(Active(), "IntroTest");
}

// With the agreement screen missing too, its callback gets false at once. The intro still moves on
// to the next scene, since holding back would leave the player stuck with nothing to press.
TEST_F(IntroTest, NeitherIntroNorAgreementScreenHangsTheStart) {
    WithoutBuiltClips();
    UseResources(m_scenes.str());
    Start();
    RunFrames(5);
    EXPECT_EQ(Active(), "Next");
    EXPECT_TRUE(HasLineContaining("cannot be shown"));
}

}  // namespace account_test
