/*
 * Runs the scene controller in a simulated world and checks what a player would notice: loading
 * pictures, refused or dropped scene changes, the back key and the seconds reported at the end.
 * SetUp puts every test in MainScene; the test then calls the controller or presses keys and
 * advances frames by hand, because a change progresses only as frames run. Timing tests keep
 * another load waiting in the scene manager's queue, so that the change under test takes a chosen
 * number of frames. The recorded seconds add up in m_loadingTimeStack, which is read directly and,
 * in the last test, through the captured analytics event.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "ShellSceneFixture.h"
#include "media/OzSoundManager.h"
#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/Time.h"
#include "platform/audio/AudioClip.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"
#include "platform/Template.h"
#include "platform/render/SceneRenderer.h"
#include "shell/BasePopup.h"

namespace shell_test {
namespace {

using Tamsel::Dev::BasePopup;
using Tamsel::Util::OzSoundManager;

class SceneControllerTest : public ShellSceneTest {
protected:
    // The base SetUp has to run first, because it writes the scene files that ActivateNow opens
    // here. The controller pointer is fetched anew for each test and is not owned by the fixture.
    void SetUp() override {
        ShellSceneTest::SetUp();
        ASSERT_TRUE(SceneManager::ActivateNow("MainScene"));
        controller = SceneController::Instance();
    }

    // The result of Amount is dereferenced without a check, so the key has to exist in the stack.
    int MainSeconds() const { return *controller->m_loadingTimeStack->Amount("Main"); }
    // m_loadingObj stays set after a hide, so a non-null pointer does not yet mean that a picture
    // is visible; the active flag has to be asked as well.
    bool PictureShown() const { return controller->m_loadingObj && controller->m_loadingObj->activeSelf(); }

    /// An open popup on its own object.
    BasePopup* OpenPopup(const std::string& name) {
        // Adding the component is enough to enter the popup in PopupManager's list. The order of
        // the OpenPopup calls therefore decides which popup the back key closes first.
        GameObject* go = GameObject::CreateUI(name);
        return go->AddComponent<BasePopup>();
    }

    SceneController* controller = nullptr;
};

TEST_F(SceneControllerTest, CreationBuildsTheHiddenLoadingScreenUnderTheController) {
    ASSERT_TRUE(controller->m_loadingCanvas);
    EXPECT_TRUE(controller->m_loadingCanvas->transform().IsChildOf(controller->transform()));
    EXPECT_EQ(controller->gameObject().sceneHandle(), world().persistentScene());
    ASSERT_EQ(controller->m_lstLoadingObjs.size(), 5u);
    // The list has to keep the order of loadingRoot's children, because ShowLoading picks a
    // picture by its index in this list.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(&controller->m_lstLoadingObjs[i]->transform(), controller->loadingRoot->GetChild(i));
        EXPECT_FALSE(controller->m_lstLoadingObjs[i]->activeSelf()) << i;
    }
    ASSERT_TRUE(controller->m_loadingDim);
    EXPECT_EQ(controller->m_loadingDim->name, "popup_dim");
    EXPECT_FALSE(controller->m_loadingDim->activeSelf());
    EXPECT_TRUE(SceneController::AppStart);
    EXPECT_FALSE(HasLineContaining("LoadingCanvas")) << LogText();
}

TEST_F(SceneControllerTest, ShowLoadingShowsTheChosenPictureOverTheDimAndHidesIt) {
    // The arguments are show or hide, the index of the picture, and whether to draw one at random
    // instead of using the index.
    controller->ShowLoading(true, 3, false);
    EXPECT_TRUE(HasLine("[Debug] show loading:True"));
    EXPECT_EQ(controller->m_loadingObj, controller->m_lstLoadingObjs[3]);
    EXPECT_TRUE(controller->m_lstLoadingObjs[3]->activeInHierarchy());
    EXPECT_TRUE(controller->m_loadingDim->activeSelf());
    EXPECT_EQ(controller->loadingRoot->localPosition().y, -45.f);
    // The canvas stays with the controller in the persistent scene while cameras belong to the
    // loaded scenes, so it has to point at the camera of the scene now open.
    EXPECT_EQ(controller->m_loadingCanvas->worldCamera.get(), Camera::main());

    // A second picture replaces the first instead of piling on it.
    controller->ShowLoading(true, 1, false);
    EXPECT_FALSE(controller->m_lstLoadingObjs[3]->activeSelf());
    // A hide acts on the picture held in m_loadingObj, here number 1. The index 0 and the random
    // flag passed along have no effect on it.
    controller->ShowLoading(false, 0, true);
    EXPECT_TRUE(HasLine("[Debug] show loading:False"));
    for (auto& picture : controller->m_lstLoadingObjs) EXPECT_FALSE(picture->activeSelf());
    EXPECT_FALSE(controller->m_loadingDim->activeSelf());
    EXPECT_EQ(controller->m_loadingObj, controller->m_lstLoadingObjs[1]);  // kept for the next hide

    // Valid indices are 0 to 4. The nearest value on either side of that range has to throw.
    EXPECT_THROW(controller->ShowLoading(true, 5, false), std::out_of_range);
    EXPECT_THROW(controller->ShowLoading(true, -1, false), std::out_of_range);
}

TEST_F(SceneControllerTest, TheLoadingScreenCoversTheGamesOwnControlsAndStages) {
    // The game scene's interface is an overlay canvas (home button, skip button), a stage's
    // lists are camera canvases: green and red over the whole screen here. Every loading picture
    // hides both.
    const char* kGameUI = R"({"name": "InGameUI", "rect": {}, "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI", "sortingOrder": 10}],
      "children": [{"name": "btn_home", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "Image", "color": "#00FF00"}]}]})";
    const char* kStage = R"({"name": "miro_stage_3", "rect": {}, "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "sortingLayerName": "UI", "sortingOrder": 50}],
      "children": [{"name": "ColorPanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "Image", "color": "#FF0000"}]}]})";
    Template("InGameUI", "ui.json", Json::parse(kGameUI)).Instantiate();
    GameObject* stage = Template("miro_stage_3", "stage.json", Json::parse(kStage)).Instantiate();
    // The JSON names no camera for this camera canvas, so it is set by hand. InGameUI is an
    // overlay and needs none.
    stage->GetComponent<Canvas>()->worldCamera = Camera::main();
    // True for a pixel that still shows almost pure green or red, with 15 levels of tolerance per
    // channel. It works only as long as the loading pictures hold no such colour themselves.
    auto bare = [](const engine::Rgba& c) {
        return (c.r < 16 && c.g > 240 && c.b < 16) || (c.r > 240 && c.g < 16 && c.b < 16);
    };
    for (int picture = 0; picture < 5; ++picture) {
        controller->ShowLoading(true, picture, false);
        Frames(2);
        const engine::RenderTarget& frame = engine::SceneRenderer::Get()->Render();
        int uncovered = 0;
        // Reading every eighth pixel both ways gives 240 by 135 points on a 1920x1080 frame, which
        // is enough to hit any gap at least 8 pixels wide and high.
        for (int y = 0; y < frame.Height(); y += 8)
            for (int x = 0; x < frame.Width(); x += 8)
                if (bare(frame.ReadPixel(x, y))) ++uncovered;
        EXPECT_EQ(uncovered, 0) << "loading picture " << picture;
    }
    controller->ShowLoading(false, 0, true);
    Frames(1);
    // This is the control for the loop above: once the loading screen is gone the same check has
    // to find green or red, otherwise a count of zero would prove nothing.
    EXPECT_TRUE(bare(engine::SceneRenderer::Get()->Render().ReadPixel(10, 10)));
}

TEST_F(SceneControllerTest, RandomPicturesComeFromAllFive) {
    std::set<GameObject*> seen;
    // If the five pictures are equally likely, the chance that 200 draws miss one of them is about
    // 2 in 10^19, so the test does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        controller->ShowLoading(true, 0, true);
        seen.insert(controller->m_loadingObj.get());
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SceneControllerTest, AFastChangeStaysBehindTheLoadingScreenForASecondAndCountsAsOne) {
    AsyncOperation holder = SceneManager::LoadSceneAsync("Holder", LoadSceneMode::Additive);
    holder.SetAllowSceneActivation(false);
    Frame();
    const double start = Time::time;
    SceneController::LoadingScene("Activity");
    EXPECT_TRUE(SceneController::IsLoading());
    EXPECT_TRUE(PictureShown());
    // 0.3 / kFrame is 19.2, cut to 19. Seventeen frames run here and two more pass once the holder
    // is let go, so the load takes 19/64 s, about 0.297 s. The second of holding on top of it puts
    // the hiding near 1.3 s.
    Frames(static_cast<int>(0.3f / kFrame) - 2);
    holder.SetAllowSceneActivation(true);

    double hiddenAt = 0;
    // hiddenAt doubles as the stop flag, which works because the clock has already left 0. The
    // limit of 400 frames, 6.25 s, turns a picture that stays up into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 400 && !hiddenAt; ++i) {
        Frame();
        if (!PictureShown()) hiddenAt = Time::time;
    }
    EXPECT_NEAR(hiddenAt - start, 1.3, 0.05);
    EXPECT_FALSE(SceneController::IsLoading());
    Frame();
    EXPECT_EQ(ActiveScene(), "Activity");
    EXPECT_TRUE(GameObject::Find("Activity_marker"));
    EXPECT_FALSE(GameObject::Find("MainScene_marker"));
    // Not "Main", and no game chosen: the seconds have no screen to go to.
    EXPECT_TRUE(HasLine("[AmountStack] not exist key"));

    ChangeWithLoadFrames("MainScene", static_cast<int>(0.3f / kFrame));
    EXPECT_EQ(ActiveScene(), "MainScene");
    EXPECT_EQ(MainSeconds(), 1);  // 0.3 s rounds to 0, and 0 counts as 1
}

TEST_F(SceneControllerTest, RecordedSecondsRoundHalvesToTheEvenNeighbour) {
    struct Case {
        float seconds;
        int recorded;
    };
    int total = 0;
    // 2.5, 3.5 and 1.5 s are exactly 160, 224 and 96 frames, so these are true halves. 2.6 s is
    // cut to 166 frames, 2.594 s, and still rounds to 3. The seconds add up under one key, so the
    // expected total runs 2, 6, 8, 11.
    for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{1.5f, 2}, Case{2.6f, 3}}) {
        SCOPED_TRACE(c.seconds);
        // Leaves the menu so that there is a change back to it. This leg adds nothing to "Main",
        // because no game is chosen.
        ChangeWithLoadFrames("Activity", static_cast<int>(c.seconds / kFrame));
        ChangeWithLoadFrames("MainScene", static_cast<int>(c.seconds / kFrame));
        total += c.recorded;
        EXPECT_EQ(MainSeconds(), total);
        EXPECT_EQ(ActiveScene(), "MainScene");
    }
}

TEST_F(SceneControllerTest, OpeningAGameRecordsTheSecondsUnderItsFirstScreen) {
    RunGameDis::GameLabel = "lb_miro";
    RunGameDis::Stage = Tamsel::Dev::MakeoverStage::Intro;
    // 160 frames are 2.5 s, recorded as 2. Label and stage together choose the key: lb_miro gives
    // Miro_Hair with Intro and Miro_Hair_Ending with Ending.
    ChangeWithLoadFrames("Activity", 160);
    EXPECT_EQ(*controller->m_loadingTimeStack->Amount("Miro_Hair"), 2);

    // Back from the ending, then a video: the video adds to the game's last screen.
    RunGameDis::Stage = Tamsel::Dev::MakeoverStage::Ending;
    ChangeWithLoadFrames("MainScene", 160);
    // 200 frames are 3.125 s, recorded as 3. They go to the game's screen because GameLabel and
    // Stage outlast the return to the menu.
    ChangeWithLoadFrames("VideoPlayer", 200);
    EXPECT_EQ(*controller->m_loadingTimeStack->Amount("Miro_Hair_Ending"), 3);
    EXPECT_EQ(MainSeconds(), 2);
}

TEST_F(SceneControllerTest, AChangeAskedForDuringAnotherIsDropped) {
    SceneController::LoadingScene("VideoPlayer");
    SceneController::LoadingScene("Activity");  // same frame
    Frames(10);
    SceneController::LoadingMainScene();  // later in the same change
    FinishChange();
    // Another 90 frames, about 1.4 s, give a request that was queued instead of dropped the time
    // to show itself.
    Frames(90);
    EXPECT_EQ(ActiveScene(), "VideoPlayer");
    EXPECT_EQ(CountLines("[Debug] show loading:True"), 1);
    EXPECT_FALSE(SceneController::IsLoading());
}

TEST_F(SceneControllerTest, AnUnknownSceneLeavesTheControllerReadyForTheNextChange) {
    SceneController::LoadingScene("NoSuchScene");
    // The refusal is complete before a frame runs. A busy flag left up here would make the
    // controller drop every later change.
    EXPECT_FALSE(SceneController::IsLoading());
    EXPECT_FALSE(PictureShown());
    SceneController::LoadingGameScene();
    FinishChange();
    EXPECT_EQ(ActiveScene(), "Activity");
}

TEST_F(SceneControllerTest, BackClosesTheTopPopupsOneByOneBeforeTheSceneHearsIt) {
    ChangeWithLoadFrames("Activity", 10);
    BasePopup* first = OpenPopup("first");
    BasePopup* second = OpenPopup("second");
    Ref<GameObject> firstGo = &first->gameObject(), secondGo = &second->gameObject();

    PressBack();
    EXPECT_FALSE(secondGo->activeSelf());  // hidden at once
    EXPECT_TRUE(firstGo->activeSelf());
    PressBack();
    EXPECT_FALSE(firstGo->activeSelf());
    EXPECT_EQ(ActiveScene(), "Activity");
    EXPECT_FALSE(SceneController::IsLoading());

    PressBack();  // no popup left: back to the menu
    EXPECT_TRUE(SceneController::IsLoading());
    FinishChange();
    EXPECT_EQ(ActiveScene(), "MainScene");
}

TEST_F(SceneControllerTest, BackInAGameOrVideoStopsAllSoundAndReturnsToTheMenu) {
    for (const char* scene : {"Activity", "VideoPlayer"}) {
        SCOPED_TRACE(scene);
        ChangeWithLoadFrames(scene, 10);
        auto* sound = OzSoundManager::Instance();
        sound->PlayBGM("Common/Sounds/bgm_main", 1.0f);
        auto effect = sound->PlaySound("Common/Sounds/bgm_main", 1.0f);  // long enough to still play
        ASSERT_TRUE(effect);
        Frame();
        ASSERT_EQ(sound->GetNameBGM(), "bgm_main");

        // The sound has to stop with the press and not with the arrival in the menu, so the two
        // checks stand before FinishChange.
        PressBack();
        EXPECT_EQ(sound->GetNameBGM(), "");
        EXPECT_FALSE(effect->isPlaying());
        FinishChange();
        EXPECT_EQ(ActiveScene(), "MainScene");
    }
}

TEST_F(SceneControllerTest, BackInTheMenuShowsTheToastAndASecondPressWithinTwoSecondsQuits) {
    PressBack();
    auto toast = NativeUI::CurrentToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text, Localization::GetText("exit_program"));
    // Guards the comparison above: if the lookup handed back the key itself, both sides would
    // match and a missing text would go unseen.
    EXPECT_NE(toast->text, "exit_program");
    EXPECT_FALSE(toast->isLong);
    EXPECT_FALSE(SceneController::IsLoading());  // the menu is never reloaded

    // 96 frames are 1.5 s. Together with the few frames the presses take, the second press still
    // falls inside the two seconds.
    Frames(static_cast<int>(1.5f / kFrame));
    EXPECT_FALSE(Application::quitRequested());
    PressBack();
    EXPECT_TRUE(HasLine("앱 종료"));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(SceneControllerTest, ASecondPressAfterTwoSecondsShowsTheToastAgain) {
    PressBack();
    // 160 frames are 2.5 s, so the next press counts as a first one again and opens a new window
    // instead of quitting.
    Frames(static_cast<int>(2.5f / kFrame));
    EXPECT_FALSE(NativeUI::CurrentToast());  // the first one has gone
    PressBack();
    EXPECT_TRUE(NativeUI::CurrentToast());
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_FALSE(HasLine("앱 종료"));

    PressBack();  // and this one, within the new window, quits
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(SceneControllerTest, BackDuringASceneChangeIsIgnored) {
    BasePopup* popup = OpenPopup("popup");
    Ref<GameObject> popupGo = &popup->gameObject();
    SceneController::LoadingScene("Activity");
    PressBack();
    // The handle is tested before it is used, so a popup destroyed by mistake fails the check
    // instead of crashing the run.
    EXPECT_TRUE(popupGo && popupGo->activeSelf());
    EXPECT_FALSE(NativeUI::CurrentToast());
    EXPECT_EQ(PopupManager::lstPopups.size(), 1u);
}

TEST_F(SceneControllerTest, UnusedAssetsAreReleasedEveryThreeSeconds) {
    // This frame performs a release, which puts the test at a known point of the three-second
    // cycle.
    Frame();
    // Loaded and dropped right after a release: kept until the next one.
    ASSERT_TRUE(Resources::Load<AudioClip>("Common/Sounds/scroll_u"));
    const size_t cached = Resources::CachedCount();
    // 179 frames, 2.80 s, stay short of the next release. The 25 frames below bring the total to
    // 204, 3.19 s, just past it.
    Frames(static_cast<int>(2.8f / kFrame));
    EXPECT_EQ(Resources::CachedCount(), cached);
    Frames(static_cast<int>(0.4f / kFrame));
    EXPECT_LT(Resources::CachedCount(), cached);
}

TEST_F(SceneControllerTest, TheLoadingTimesAreSentOnceWhenTheApplicationEnds) {
    ChangeWithLoadFrames("Activity", 10);
    // Only this leg reaches "Main": 160 frames are 2.5 s, recorded as 2. The ten frames before it
    // belong to no key.
    ChangeWithLoadFrames("MainScene", 160);
    EXPECT_TRUE(FirebaseAnalytics::Captured("loading_time").empty());

    engine().Shutdown();
    auto events = FirebaseAnalytics::Captured("loading_time");
    ASSERT_EQ(events.size(), 1u);
    const auto& params = events[0].parameters;
    // The one event carries all the keys in a fixed order, including those under which nothing was
    // recorded in this run.
    ASSERT_EQ(params.size(), 19u);
    EXPECT_EQ(params.front().name, "Main");
    EXPECT_EQ(params.front().value, AnalyticsParameter::Value(std::int64_t{2}));
    EXPECT_EQ(params[1].name, "Miro_Hair");
    EXPECT_EQ(params.back().name, "Tuvi_Face_Ending");

    m_engine.reset();  // the controller's end sends nothing more
    EXPECT_EQ(FirebaseAnalytics::Captured("loading_time").size(), 1u);
}

}  // namespace
}  // namespace shell_test
