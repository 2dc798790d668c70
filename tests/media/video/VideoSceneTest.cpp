/*
 * Plays small generated clips from a test content server through the video scene, and checks which
 * clip is chosen, what happens at its end, and how the slider, panel and buttons behave. The suite
 * fills the server once; each test then builds a world, points the app at that server, and opens
 * the scene by setting a video id and activating it. Loading takes a varying time, so the tests
 * wait for a condition with a time limit. Video id, screen size, language and server address are
 * global, so they are set before the scene opens.
 */
#include <gtest/gtest.h>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "VideoTestClips.h"
#include "app/GameRegistration.h"
#include "content/AddressableWrapper.h"
#include "game/core/RunGameDis.h"
#include "media/video/MainVideoPlayer.h"
#include "media/video/UIVideoPlayer.h"
#include "media/video/VideoPlayInfo.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/input/Input.h"
#include "services/device/DateTimeUtils.h"
#include "services/device/OzLanguageManager.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"

namespace {

namespace fs = std::filesystem;
using namespace Tamsel::Dev;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// Each clip lies in a folder named after its key, with the key repeated as the file name:
// video_miro_pad_es/video_miro_pad_es.ogv.
void WriteClip(const fs::path& content, const std::string& key, const std::string& bytes) {
    fs::create_directories(content / key);
    testing_support::WriteFile(content / key / (key + ".ogv"), bytes);
}

TEST(VideoKeys, DeviceClassFollowsTheScreenShape) {
    // Width divided by height decides. 2340x1080 gives 2.17 and is a phone, 1280x800 gives 1.6 and
    // is a pad. A portrait screen, 1080x2400 with 0.45, therefore counts as a pad whatever the
    // device is.
    struct Case {
        int w, h;
        const char* cls;
    } cases[] = {
        {1920, 1080, "phone"},  // exactly 16:9 is just above the limit in single precision
        {2340, 1080, "phone"},  // 19.5:9
        {2048, 1536, "pad"},    // 4:3
        {1280, 800, "pad"},     // 16:10
        {1080, 2400, "pad"},    // portrait
    };
    for (const Case& c : cases) EXPECT_EQ(MainVideoPlayer::DeviceClass(c.w, c.h), c.cls) << c.w << "x" << c.h;
}

TEST(VideoKeys, NextIdWrapsBothWaysAndUnknownIdsStartAtAnEnd) {
    struct Case {
        const char* from;
        bool prev;
        const char* to;
    } cases[] = {
        {"video_makeover", false, "video_miro"}, {"video_tuvi", false, "video_makeover"},
        {"video_makeover", true, "video_tuvi"},  {"video_zebb", true, "video_miro"},
        {"", false, "video_makeover"},           {"nothing", true, "video_tuvi"},
    };
    for (const Case& c : cases) {
        VideoPlayInfo::s_playVideoId = c.from;
        EXPECT_EQ(VideoPlayInfo::SetNextPlayID(c.prev), c.to) << c.from;
        // The new id is stored as well as returned, so the next call goes on from there.
        EXPECT_EQ(VideoPlayInfo::PlayVideoId(), c.to);
    }
}

TEST(UIVideoPlayerGame, EachVideoOpensItsGame) {
    EXPECT_EQ(UIVideoPlayer::GameLabelOf("video_miro"), "lb_miro");
    EXPECT_EQ(UIVideoPlayer::GameLabelOf("video_zebb"), "lb_zebb");
    EXPECT_EQ(UIVideoPlayer::GameLabelOf("video_tuvi"), "lb_tuvi");
    // The makeover video belongs to no single game, so its label is empty.
    EXPECT_EQ(UIVideoPlayer::GameLabelOf("video_makeover"), "");
}

// Shares one content server among all tests of the suite, while each test gets a fresh world. The
// finders search the current scene on every call, because the objects change when a scene is
// opened or left.
class VideoSceneTest : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<addressables_test::ContentServer>();
        const fs::path c = s_server->content();
        // 12 frames at 10 per second make a clip of 1.2 s; the times and frame numbers in the
        // slider test rest on this.
        const std::string clip = video_test::MakeClip({.width = 64, .height = 36, .fps = 10, .frames = 12});
        for (const char* key : {"video_tuvi_phone_en", "video_makeover_phone_en", "video_miro_phone_en",
                                "video_miro_pad_es"})
            WriteClip(c, key, clip);
        // Cut short: the player reports it and the scene goes back to the menu.
        WriteClip(c, "video_zebb_phone_en", clip.substr(0, clip.size() / 2));
        // Comes after the last clip is written, so that all of them are part of what is served.
        s_server->Rebuild();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        TestWorld::SetUp();
        // Has to happen before a scene is opened, since the scene is built from the game's own
        // components.
        app::RegisterGameComponents();
        OzSettingAppInfomation::SetServerOverride(s_server->base());
        // Captured events outlast a test; clearing them lets each test count its own from zero.
        engine::FirebaseAnalytics::ClearCaptured();
        Tamsel::Util::OzLanguageManager::SetContentsLanguage(engine::SystemLanguage::English);
        // 1920x1080 counts as a phone, so together with English the clip keys end in "_phone_en"
        // unless a test changes this before Open().
        engine::Screen::width = 1920;
        engine::Screen::height = 1080;
    }
    void TearDown() override {
        // The engine goes first, while the server address and the language it works with are still
        // in place.
        m_engine.reset();
        OzSettingAppInfomation::ClearServerOverride();
        Tamsel::Util::OzLanguageManager::contentslLanguage.reset();
        TestWorld::TearDown();
    }

    /// Opens the scene on a video and waits until its clip plays.
    void Open(const std::string& videoId, bool waitForPlay = true) {
        VideoPlayInfo::SetPlayVideoId(videoId);
        ASSERT_TRUE(engine::SceneManager::ActivateNow("VideoPlayer"));
        // Tests with a clip that cannot play pass false, because the wait would fail for them. A
        // failed ASSERT here leaves this helper only, not the calling test.
        if (waitForPlay) {
            ASSERT_TRUE(RunUntil([this] { return Player() && Player()->isPlaying(); })) << LogText();
        }
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        return addressables_test::RunUntil(engine(), done, seconds);
    }
    engine::VideoPlayer* Player() const {
        // Searched anew on each call and null when the scene has no player, so a wait can poll it
        // while the scene is still loading.
        auto all = engine::FindObjectsOfType<engine::VideoPlayer>();
        return all.empty() ? nullptr : all.front();
    }
    MainVideoPlayer* Director() const {
        auto all = engine::FindObjectsOfType<MainVideoPlayer>();
        return all.empty() ? nullptr : all.front();
    }
    UIVideoPlayer* Panel() const {
        auto all = engine::FindObjectsOfType<UIVideoPlayer>();
        return all.empty() ? nullptr : all.front();
    }
    bool InMenu() { return engine::SceneManager::GetActiveScene().name == SceneController::MAIN_SCENE; }

    static inline std::unique_ptr<addressables_test::ContentServer> s_server;
};

TEST_F(VideoSceneTest, PlaysTheClipOfTheScreenAndLanguageAndReportsTheVideoScreen) {
    Open("video_miro");
    EXPECT_TRUE(HasLine("[Video] loading the clip video_miro_phone_en"));
    EXPECT_EQ(Player()->aspectRatio, engine::VideoAspectRatio::FitVertically);
    const auto views = engine::FirebaseAnalytics::Captured(engine::FirebaseAnalytics::kEventScreenView);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().Text(engine::FirebaseAnalytics::kParameterScreenName), "video_miro");
    EXPECT_EQ(MakeOverLogSender::GetVideoScreen(), MakeOverScreen::Video_Miro);
    RunFor(0.5);
    // The slider runs from 0 to 1 as time over length. 0.5 s into a clip of 1.2 s is about 0.42,
    // well above the 0.2 asked for next.
    EXPECT_NEAR(Panel()->GetTimelineValue(), Player()->time() / Player()->length(), 0.05);
    EXPECT_GT(Panel()->GetTimelineValue(), 0.2f);
    EXPECT_TRUE(Panel()->m_pauseBtn->gameObject().activeSelf());
    EXPECT_FALSE(Panel()->m_playBtn->gameObject().activeSelf());
}

TEST_F(VideoSceneTest, APadInSpanishGetsItsOwnClipFittedToTheWidth) {
    // 4:3 makes this a pad. Size and language have to be set before Open(), since the clip key is
    // put together from both.
    engine::Screen::width = 2048;
    engine::Screen::height = 1536;
    Tamsel::Util::OzLanguageManager::SetContentsLanguage(engine::SystemLanguage::Spanish);
    Open("video_miro");
    EXPECT_TRUE(HasLine("[Video] loading the clip video_miro_pad_es"));
    EXPECT_EQ(Player()->aspectRatio, engine::VideoAspectRatio::FitHorizontally);
}

TEST_F(VideoSceneTest, EveryEndOfClipModeDoesWhatItSays) {
    struct Case {
        VideoPlayerMode mode;
        const char* label;
    } cases[] = {{VideoPlayerMode::Loop, "loop"},
                 {VideoPlayerMode::NextPlay, "next"},
                 {VideoPlayerMode::Quit, "quit"},
                 {VideoPlayerMode::Pause, "pause"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Runs the fixture's teardown and setup by hand so that each mode starts in a fresh world.
        // The calls stay paired: the framework's own SetUp() comes before the first and its
        // TearDown() follows the last.
        TearDown();
        SetUp();
        Open("video_tuvi");
        // The scene writes its own mode when it opens; a setting changed afterwards is what counts.
        EXPECT_EQ(VideoPlayerSettingInfo::CurrentPlayerMode(), VideoPlayerMode::NextPlay);
        VideoPlayerSettingInfo::SetCurrentPlayerMode(c.mode);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("VideoPlayerMode", -1), static_cast<int>(c.mode));
        int ends = 0;
        // Counts the ends of the clip itself. In Loop mode the player starts again at once, so
        // waiting for it to stop could miss the moment.
        Player()->loopPointReached.AddListener([&ends] { ++ends; });
        ASSERT_TRUE(RunUntil([&] { return ends > 0; }));
        // Gives the scene time to react. In Loop mode this lands about 0.3 s into the second pass,
        // hence the limit of 0.5 s below.
        RunFor(0.3);
        switch (c.mode) {
            case VideoPlayerMode::Loop:
                EXPECT_TRUE(Player()->isPlaying());
                EXPECT_LT(Player()->time(), 0.5);
                EXPECT_EQ(VideoPlayInfo::PlayVideoId(), "video_tuvi");
                break;
            case VideoPlayerMode::NextPlay:
                // The last video of the list is followed by the first.
                EXPECT_EQ(VideoPlayInfo::PlayVideoId(), "video_makeover");
                EXPECT_TRUE(RunUntil([this] { return HasLine("[Video] loading the clip video_makeover_phone_en"); }));
                EXPECT_TRUE(RunUntil([this] { return Player()->isPlaying(); }));
                break;
            case VideoPlayerMode::Quit: EXPECT_TRUE(RunUntil([this] { return InMenu(); })); break;
            case VideoPlayerMode::Pause:
                EXPECT_FALSE(Player()->isPlaying());
                // With the clip held at its end, the panel has to offer play again.
                EXPECT_TRUE(Panel()->m_playBtn->gameObject().activeSelf());
                EXPECT_EQ(VideoPlayInfo::PlayVideoId(), "video_tuvi");
                break;
        }
    }
}

TEST_F(VideoSceneTest, AStoredModeOutOfRangeReadsAsNextPlay) {
    for (int stored : {-1, 4, 99}) {
        // Written to the preferences directly, which lets the test store numbers that belong to no
        // mode: -1 below the range, 4 and 99 above it.
        engine::PlayerPrefs::SetInt("VideoPlayerMode", stored);
        EXPECT_EQ(VideoPlayerSettingInfo::CurrentPlayerMode(), VideoPlayerMode::NextPlay) << stored;
    }
    // With nothing stored, the answer is the same default as for a number out of range.
    engine::PlayerPrefs::DeleteKey("VideoPlayerMode");
    EXPECT_EQ(VideoPlayerSettingInfo::CurrentPlayerMode(), VideoPlayerMode::NextPlay);
    int raised = -1;
    auto id = VideoPlayerSettingInfo::OnChangePlayerMode.AddListener([&](VideoPlayerMode m) { raised = static_cast<int>(m); });
    VideoPlayerSettingInfo::SetCurrentPlayerMode(VideoPlayerMode::Quit);
    // The event is static and the listener writes to a local, so it has to go before the test
    // returns.
    VideoPlayerSettingInfo::OnChangePlayerMode.RemoveListener(id);
    // Quit has the number 2; -1 would mean that the listener was not called.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(VideoPlayerSettingInfo::CurrentPlayerMode(), VideoPlayerMode::Quit);
}

TEST_F(VideoSceneTest, NoClipOrABrokenClipGoesBackToTheMenuWithAClearLine) {
    // An empty video id leaves only the ending "_phone_en" as the key, and no clip has that name.
    // The clip for video_zebb exists but was cut in half, so the failure comes from the player and
    // not from the lookup.
    struct Case {
        const char* video;
        const char* line;
    } cases[] = {
        {"", "[Video] there is no clip under the key '_phone_en'; back to the main menu"},
        {"video_zebb", "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        TearDown();
        SetUp();
        Open(c.video, false);
        EXPECT_TRUE(RunUntil([this] { return InMenu(); })) << LogText();
        EXPECT_TRUE(HasLineContaining(c.line)) << LogText();
    }
}

TEST_F(VideoSceneTest, TheSliderPausesWhileHeldAndPlaysOnFromWhereItIsLetGo) {
    Open("video_miro");
    MainVideoPlayer* d = Director();
    UIVideoPlayer* ui = Panel();
    // Moves the handle without raising its change event, so the seek comes from the explicit call
    // that follows.
    ui->m_timelineSlider->SetValueWithoutNotify(0.5f);
    d->SeekVideoFrame();
    EXPECT_TRUE(d->m_isSliderDrag);
    EXPECT_FALSE(Player()->isPlaying());
    // Half of 1.2 s is 0.6 s, which is frame 6 at 10 frames per second. In the same way 0.25
    // further down gives 0.3 s and frame 3.
    EXPECT_NEAR(Player()->time(), 0.6, 1e-6);
    EXPECT_EQ(Player()->frame(), 6);
    RunFor(0.5);
    // Held: the updater leaves the slider where the finger is.
    ui->m_timelineSlider->SetValueWithoutNotify(0.25f);
    d->SeekVideoFrameDrag();
    EXPECT_EQ(Player()->frame(), 3);
    RunFrames(3);
    EXPECT_FLOAT_EQ(ui->GetTimelineValue(), 0.25f);
    d->SeekVideoFrameUp();
    EXPECT_FALSE(d->m_isSliderDrag);
    EXPECT_TRUE(Player()->isPlaying());
    RunFor(0.2);
    // Playback went on from 0.3 s, and 0.2 s more gives 0.5 s. The time text counts whole seconds,
    // so it still shows 0.
    EXPECT_NEAR(Player()->time(), 0.5, 0.05);
    EXPECT_EQ(ui->m_currentTimeText->text, DateTimeUtils::ConvertTimeSecondsToText(0));
}

TEST_F(VideoSceneTest, ThePanelStaysWhileTouchedAndFadesThreeSecondsAfterTheLastTouch) {
    Open("video_miro");
    UIVideoPlayer* ui = Panel();
    ASSERT_TRUE(ui->m_panelMaterial);
    VideoPlayerSettingInfo::SetCurrentPlayerMode(VideoPlayerMode::Loop);  // the short clip plays on
    // One pass takes three frames plus 0.9 s, so five passes last well over three seconds. The
    // panel can stay fully visible only if each touch starts the countdown again.
    for (int i = 0; i < 5; ++i) {
        // A short stroke: physics steps do not fall in every frame, so one frame of a touch may
        // pass unseen, three never do.
        engine::Input::InjectTouch(0, engine::TouchPhase::Began, {300, 300});
        RunFrames(1);
        engine::Input::InjectTouch(0, engine::TouchPhase::Moved, {310, 300});
        RunFrames(1);
        engine::Input::InjectTouch(0, engine::TouchPhase::Moved, {320, 300});
        RunFrames(1);
        engine::Input::InjectTouch(0, engine::TouchPhase::Ended, {320, 300});
        RunFor(0.9);
        EXPECT_FLOAT_EQ(ui->PanelAlpha(), 1.0f) << i;
    }
    RunFor(1.8);  // about 2.7 s after the last touch
    EXPECT_FLOAT_EQ(ui->PanelAlpha(), 1.0f);
    RunFor(0.4);  // fading: 20 steps of at least 0.01 s each
    // About 3.1 s after the last touch: the fade has begun but cannot be over, since 20 steps of
    // 0.01 s need at least 0.2 s.
    EXPECT_LT(ui->PanelAlpha(), 1.0f);
    EXPECT_GT(ui->PanelAlpha(), 0.0f);
    RunFor(0.6);
    // By now about 3.7 s have passed. Even at one step per frame, 20 steps take only about a third
    // of a second, so the fade is complete.
    EXPECT_FLOAT_EQ(ui->PanelAlpha(), 0.0f);
}

TEST_F(VideoSceneTest, HomeAndPlayGameButtonsReportAndLeave) {
    Open("video_miro");
    // Invokes the button's event directly, so the test does not depend on where the button lies on
    // the screen.
    Panel()->m_homeBtn->onClick.Invoke();
    auto homes = engine::FirebaseAnalytics::Captured("home_button");
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(homes[0].Text("type"), "Video_Miro");
    EXPECT_TRUE(RunUntil([this] { return InMenu(); }));

    Open("video_makeover");
    // Cleared so that the label read after the click must have been set by that click.
    RunGameDis::GameLabel.clear();
    Panel()->m_playGameBtn->onClick.Invoke();
    const std::string label = RunGameDis::GameLabel;
    // This video has no game of its own, so which game opens is not fixed and any of the three
    // will do.
    EXPECT_TRUE(label == "lb_miro" || label == "lb_zebb" || label == "lb_tuvi") << label;
    auto quick = engine::FirebaseAnalytics::Captured("vid_to_game");
    ASSERT_EQ(quick.size(), 1u);
    // The expected type is worked out from the label actually chosen, so the report has to name
    // the same game that opens.
    EXPECT_EQ(quick[0].Text("type"), ToString(MakeOverLogSender::GetScreen(label)));
}

}  // namespace
