// The start of the game with the real scenes and art: the title's cover and its hold, the
// permission notice in Korea, the main menu's taps, and the application object's start events.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "content/OzPatchDataContainer.h"
#include "content/OzPatcherModule.h"
#include "game/core/RunGameDis.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/Screen.h"
#include "services/account/TIDScreens.h"
#include "services/device/OzLanguageManager.h"
#include "services/device/OzNativePopupController.h"
#include "services/device/OzPermission.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/OzLogSender.h"
#include "shell/SceneController.h"
#include "shell/boot/OzApplication.h"
#include "shell/boot/OzPermissionNotice.h"
#include "shell/boot/TitleScene.h"
#include "shell/layout/ShellComponents.h"
#include "shell/menu/DownloadIcon.h"
#include "shell/menu/MainIconAnimationPlayer.h"
#include "shell/menu/MainScene.h"

namespace {

using namespace Tamsel;
using Dev::DownloadIcon;
using Dev::MainScene;
using Util::EngineEditor::OzSettingAppInfomation;

// Plays the boot and the menu frame by frame. Country, language, stored answers and ready content
// have to be set before a scene is activated, because its objects read them as they start.
class StartTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Dev::RegisterShellComponents();
        // No server: the patcher reads a stored version file, so the boot never waits on the network.
        OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:1");
        // Follows the override so that the settings are read again with it in place.
        OzSettingAppInfomation::Reload();
        // The probe reports that nothing can be reached, so the patcher falls back on the stored
        // file instead of trying a connection.
        Util::Patcher::OzPatcherModule::SetProbe([] { return false; });
        // Emptied before the new version file is written, so that data read for an earlier test
        // does not stand in for it.
        Util::Patcher::OzPatchDataContainer::Reset();
        testing_support::WriteFile(dataDir() / "my_app_data" / "version_data.json", R"({"version": 1, "event": []})");
        // This and the next two fields are static and last as long as the process. Left alone, a
        // language or a ready icon from one test would decide the outcome of another.
        MainScene::m_isFirstOpenToday = false;
        DownloadIcon::s_keyReady.clear();
        Util::OzLanguageManager::contentslLanguage.reset();
    }
    void TearDown() override {
        // Takes back what SetUp and the tests replaced. The server override is cleared before the
        // reload, so that the settings return without it, and Device::Reset drops the country a
        // test may have set.
        Util::Patcher::OzPatcherModule::SetProbe({});
        OzSettingAppInfomation::ClearServerOverride();
        OzSettingAppInfomation::Reload();
        engine::Device::Reset();
        TestWorld::TearDown();
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    /// Frames until the scene `name` is active and no change runs (at most `seconds` of game time).
    bool RunUntilScene(const std::string& name, double seconds = 10) {
        // Ten seconds are 600 checks at 60 frames a second. The check comes before the frame, so a
        // scene that already stands costs none. The name alone is not enough, as a change may
        // still be running.
        for (int i = 0; i < seconds * 60; ++i) {
            if (Active() == name && !Dev::SceneController::IsLoading()) return true;
            RunFrames(1);
        }
        return false;
    }
    // Call it only for names the scene holds: it returns a reference, so it has no way to tell the
    // caller that an object is absent.
    static engine::GameObject& Object(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go;
    }
};

TEST_F(StartTest, TitleCoverFollowsTheContentsLanguage) {
    // The number is the child of the cover that has to be visible for that language, while the
    // other two are hidden.
    const std::pair<engine::SystemLanguage, int> cases[] = {
        {engine::SystemLanguage::Korean, 2}, {engine::SystemLanguage::Spanish, 1}, {engine::SystemLanguage::English, 0}};
    for (const auto& [language, child] : cases) {
        // Comes before the activation, because the title chooses its cover as it starts.
        Util::OzLanguageManager::SetContentsLanguage(language);
        ASSERT_TRUE(engine::SceneManager::ActivateNow("SplashScene"));
        RunFrames(1);
        auto titles = engine::FindObjectsOfType<Dev::TitleScene>();
        ASSERT_EQ(titles.size(), 1u);
        engine::Transform& cover = titles.front()->m_titleCover->transform();
        EXPECT_TRUE(titles.front()->m_titleCover->gameObject().activeSelf());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cover.GetChild(i)->gameObject().activeSelf(), i == child) << i;
        engine::Destroy(&titles.front()->gameObject());
        // 400 frames are more than six seconds at 60 a second, well past the three-second hold.
        RunFrames(400);  // the boot of this title runs out before the next case
    }
}

TEST_F(StartTest, OutsideKoreaTheTitleHoldsThreeSecondsThenTheMenuOpens) {
    engine::Device::Override("locale.country", "US");
    engine::PlayerPrefs::SetInt("policy_agree", 1);  // a returning player: no agreement screen
    ASSERT_TRUE(engine::SceneManager::ActivateNow("Intro"));
    ASSERT_TRUE(RunUntilScene("MainScene")) << LogText();
    // Both times are static, so they can still be read after the title is gone. The lower bound
    // proves the hold; the upper one, 0.2 s more, proves that nothing else, such as a wait for the
    // server, delayed the menu.
    EXPECT_GE(Dev::TitleScene::s_handOverTime - Dev::TitleScene::s_startTime, Dev::TitleScene::MIN_TITLE_SECONDS);
    EXPECT_LT(Dev::TitleScene::s_handOverTime - Dev::TitleScene::s_startTime, Dev::TitleScene::MIN_TITLE_SECONDS + 0.2);
    EXPECT_TRUE(engine::FindObjectsOfType<Util::OzPermissionNotice>().empty());
    // The menu's opening took the title away.
    RunFrames(2);
    EXPECT_TRUE(engine::FindObjectsOfType<Dev::TitleScene>().empty());
    EXPECT_TRUE(HasLine("event"));
}

TEST_F(StartTest, InKoreaTheNoticeShowsOnceWithItsRequiredRows) {
    engine::Device::Override("locale.country", "KR");
    ASSERT_TRUE(engine::SceneManager::ActivateNow("SplashScene"));
    // Half a second longer than the title's hold, so the notice has had its chance to open.
    RunFor(3.5);
    auto notices = engine::FindObjectsOfType<Util::OzPermissionNotice>();
    ASSERT_EQ(notices.size(), 1u) << LogText();
    Util::OzPermissionNotice& notice = *notices.front();
    // Two bits are set, one for each required row. The height checked below follows from the
    // count: 30 + 2 * 221 = 472. With no optional bit set, the heading of that part has to be
    // hidden.
    EXPECT_EQ(notice.nRequire, 0b11);
    EXPECT_EQ(notice.nOptional, 0);
    EXPECT_FLOAT_EQ(notice.requiredList->sizeDelta().y, 30 + 2 * 221);
    EXPECT_EQ(notice.requiredList->transform().childCount(), 2);
    EXPECT_FALSE(Object("PermissionCanvas(Clone)").transform().Find("panel/contents/Optional_title")->gameObject().activeSelf());
    // Game time stands still while the notice is open, and the scene behind it has not changed. If
    // the button did not bring the scale back to 1, everything that counts game time would stay
    // stopped.
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_EQ(Active(), "SplashScene");

    notice.button->Press();
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    // The stored answer is what keeps the notice away in the second half of this test.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("permissionNotice"), 1);
    ASSERT_TRUE(RunUntilScene("MainScene"));
    EXPECT_TRUE(engine::FindObjectsOfType<Util::OzPermissionNotice>().empty());

    // Once confirmed, a later showing opens the menu without being seen.
    engine::SceneManager::ActivateNow("SplashScene");
    Util::OzNativePopupController::ShowPermissionNotice();
    RunFrames(1);
    EXPECT_TRUE(engine::FindObjectsOfType<Util::OzPermissionNotice>().empty());
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    EXPECT_TRUE(RunUntilScene("MainScene"));
}

TEST_F(StartTest, ANoticeWithNothingToAnnounceStillOpensTheMenu) {
    engine::Device::Override("locale.country", "KR");
    // Called for its effect: it fills the static instance that the next two lines change. Those
    // two flags stand behind the two required rows, so switching both off leaves the notice empty.
    OzSettingAppInfomation::Instance();
    OzSettingAppInfomation::instance->RequireInternet = false;
    OzSettingAppInfomation::instance->RequireNetworkState = false;
    ASSERT_TRUE(engine::SceneManager::ActivateNow("SplashScene"));
    Util::OzNativePopupController::ShowPermissionNotice();
    // An empty notice gives the player nothing to confirm, so the menu has to open without a
    // press, and game time must not be left at 0.
    EXPECT_TRUE(RunUntilScene("MainScene")) << LogText();
    EXPECT_EQ(engine::Time::timeScale, 1.f);
}

TEST_F(StartTest, MenuTapsFollowTheTappedIconAndEachKeysOwnReadiness) {
    DownloadIcon::s_keyReady["lb_miro"] = true;
    ASSERT_TRUE(engine::SceneManager::ActivateNow("MainScene"));
    RunFrames(3);
    // The event system's selection points elsewhere; the tap decides.
    engine::EventSystem::current()->SetSelectedGameObject(&Object("lb_zebb"));
    Object("lb_tuvi").GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(HasLine("[Debug] label : lb_tuvi"));
    EXPECT_FALSE(Dev::SceneController::IsLoading());  // never downloaded: only the click sound
    // Tuvi's download failing does not make Miro's content unready.
    RunFrames(30);
    EXPECT_FALSE(DownloadIcon::IsReady("lb_tuvi"));
    Object("lb_miro").GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(HasLine("[Debug] label : lb_miro"));
    // The label and the stage tell the next scene which game to open and at which point, so the
    // tap has to set both as it starts the change.
    EXPECT_EQ(RunGameDis::GameLabel, "lb_miro");
    EXPECT_EQ(RunGameDis::Stage, Dev::MakeoverStage::Intro);
    EXPECT_TRUE(Dev::SceneController::IsLoading());
}

TEST_F(StartTest, MenuNarrationToysAndPlaceholders) {
    ASSERT_TRUE(engine::SceneManager::ActivateNow("MainScene"));
    RunFrames(3);
    MainScene& menu = *engine::FindObjectsOfType<MainScene>().front();
    ASSERT_TRUE(menu.Narrating());  // the first arrival's greeting
    // Tapped while the greeting still runs: the tap is logged, but it starts neither a narration
    // nor an animation.
    Object("narration_wub").GetComponent<engine::Button>()->Press();
    EXPECT_EQ(CountLines("[Debug] label : narration_wub"), 1);
    auto* wub = Object("narration_wub").transform().GetChild(0)->gameObject().GetComponent<Dev::MainIconAnimationPlayer>();
    EXPECT_FALSE(wub->IsPlaying());  // a narration icon only animates with a new narration
    while (menu.Narrating()) RunFrames(1);
    // With the greeting over, the very same tap now starts both.
    Object("narration_wub").GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(menu.Narrating());
    EXPECT_TRUE(wub->IsPlaying());

    // A toy plays its touch actions in turn and ignores taps while one plays.
    auto* balloon = Object("interactive_balloon").transform().GetChild(0)->gameObject().GetComponent<Dev::MainIconAnimationPlayer>();
    std::vector<int> played;
    for (int i = 0; i < 3; ++i) {
        Object("interactive_balloon").GetComponent<engine::Button>()->Press();
        // Read before the second press, so that it holds the action chosen by the first. If that
        // second press were not ignored, it would use up an action of its own and the list would
        // come out as 1, 1, 1 instead of 1, 2, 1.
        played.push_back(balloon->m_currentAniIndex);
        Object("interactive_balloon").GetComponent<engine::Button>()->Press();  // ignored
        while (balloon->IsPlaying()) RunFrames(1);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 1}));
    // An automatic toy never takes a tapped action.
    auto* bird = Object("interactive_bird").transform().GetChild(0)->gameObject().GetComponent<Dev::MainIconAnimationPlayer>();
    const int before = bird->m_currentAniIndex;
    // Called directly and not through the button, which shows that the refusal lies in the player
    // itself.
    bird->PlayAnimation();
    EXPECT_EQ(bird->m_currentAniIndex, before);

    // Until its part exists, a ready video writes one line; the info button asks the grown-ups first.
    DownloadIcon::s_keyReady[Object("video_miro").GetComponent<DownloadIcon>()->ContentKey()] = true;
    Object("video_miro").GetComponent<engine::Button>()->Press();
    Object("btn_info").GetComponent<engine::Button>()->Press();
    EXPECT_EQ(CountLines("[Debug] video_miro: this build has no video scene yet"), 1);
    EXPECT_NE(Kestrano::Tid::FindScreen("kidslock"), nullptr);
    EXPECT_FALSE(Dev::SceneController::IsLoading());
}

TEST(DownloadIconTest, VideoKeysNameTheDeviceClassByScreenShape) {
    // The ratios are 1.78, 1.33, 2.22, 1.6 and 1.78. 1280x800 at 1.6 is still a pad and 1600x900
    // at 1.78 already a phone, although it has fewer pixels than the 2048x1536 pad: the shape
    // decides, not the size.
    const std::tuple<int, int, const char*> cases[] = {
        {1920, 1080, "phone"}, {2048, 1536, "pad"}, {2400, 1080, "phone"}, {1280, 800, "pad"}, {1600, 900, "phone"}};
    for (const auto& [w, h, want] : cases) EXPECT_EQ(DownloadIcon::DeviceClass(w, h), want) << w << "x" << h;
}

TEST_F(StartTest, PermissionsAnswerFromTheMachine) {
    using Util::PermissionState;
    using Util::PermissionType;
    // Kept so that the real machine can be put back at the end. The replacement below refers to
    // the local variable camera and must not outlive this test; as only EXPECT checks are used, a
    // failed one does not skip the restore.
    const auto saved = Util::OzAndroidPermission::machine;
    bool camera = false;
    Util::OzAndroidPermission::machine = {[&] { return camera; }, [] { return false; }, [] { return true; }};
    auto* op = Util::OzPermissionOperator::Instance();
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::ShouldAsk);
    EXPECT_EQ(op->CheckPermission(PermissionType::Storage), PermissionState::Granted);
    EXPECT_EQ(op->CheckPermission(PermissionType::ATT), PermissionState::ShouldAsk);
    // The machine still has no camera when the request runs, so the state moves from ShouldAsk to
    // Denied: asked once and refused.
    op->StartRoutine(op->corPermissionRequest(PermissionType::Camera));
    RunFor(0.5);
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Denied);
    camera = true;  // a camera plugged in
    // The machine's present answer wins over the remembered refusal, so no second request is
    // needed.
    EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Granted);
    Util::OzAndroidPermission::machine = saved;
    // The real machine's data folder is the test's temporary folder: writable.
    EXPECT_EQ(op->CheckPermission(PermissionType::Storage), PermissionState::Granted);
}

TEST_F(StartTest, ApplicationStartRecordsTheFirstOpenOnce) {
    // Reads the kept logs afresh on each call, so it counts everything that failed to be sent up
    // to that moment, across both starts.
    auto count = [](const std::string& name) {
        const auto logs = Util::OzLogSender::ReadFailedLog();
        return std::count_if(logs.begin(), logs.end(), [&](const Util::OzEventLog& e) { return e.name == name; });
    };
    Util::OzApplication::InitApplication();
    RunFor(2);  // the sends fail (no collector) and are kept
    EXPECT_TRUE(HasLine("Tamsel.Util.OzApplication is init."));
    // One start writes this event twice, which is why the second start below brings the count to 4
    // and not to 3.
    EXPECT_EQ(count("start_app"), 2);
    EXPECT_EQ(count("ubid"), 1);
    const std::string when = engine::PlayerPrefs::GetString(Util::OzApplication::FIRST_OPEN_TIME_KEY);
    EXPECT_EQ(when.size(), 14u);
    EXPECT_TRUE(std::all_of(when.begin(), when.end(), ::isdigit)) << when;
    EXPECT_EQ(engine::Screen::sleepTimeout, -1);

    // The next start of the same installation.
    engine::Destroy(&Util::OzApplication::Instance()->gameObject());
    RunFrames(1);
    Util::OzApplication::InitApplication();
    RunFor(2);
    EXPECT_EQ(count("start_app"), 4);
    EXPECT_EQ(count("ubid"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString(Util::OzApplication::FIRST_OPEN_TIME_KEY), when);
}

}  // namespace
