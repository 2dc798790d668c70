// Tuvi's face game on a small fixture: the germs leaving with the brushing bar, the curious look
// hiding them, the bath-bomb choices, the stage 4 sets and the ending's five bubbles, including
// templates that lack the objects the game looks for.
#include <gtest/gtest.h>

#include <string>

#include "GameManagerFixture.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/TuviGameManager.h"
#include "game/machine/GameMachineComponents.h"
#include "game/machine/ToolObject.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DataManager.h"
#include "game/stages/GameStageComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

// Runs a TuviGameManager on a small set of templates. Each test drives the manager's methods
// directly, with frames run in between, then reads back its public fields, the scene objects or
// the captured analytics.
class TuviTest : public character_games::GameManagerFixture<TuviGameManager> {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        GameObject::Create("data")->AddComponent<DataManager>();
        // NowData is static and outlives a single test, so the choices are reset to NONE here.
        DataManager::NowData.DataArr.assign(3, DataStructure::NONE);
        const character_games::ToolStage tools = MakeToolStage("tuvi_stages.json", "tuvi_stages", "electric", "plain");
        stage = tools.root;
        electric = tools.tool0;
        plain = tools.tool1;
        game->m_mainCharater = GameObject::Find("character");
        game->m_anim_1 = game->m_mainCharater->GetComponent<Animator>();
        game->m_germsParent = GameObject::Find("germs");
        for (Transform* g : game->m_germsParent->transform().children()) g->gameObject().SetActive(true);
        game->m_bg = GameObject::Find("bg")->GetComponent<Image>();
        game->m_cleanPer = 0.3f;
    }

    Animator* Germ(int i) const {
        return game->m_germsParent->transform().GetChild(i)->gameObject().GetComponent<Animator>();
    }
    // Stays empty until the brushing ends and the electric brush's share is sent, so the loops
    // below also use it as their end signal.
    static std::vector<std::int64_t> Percents() { return PercentsOf("electric_brush_progressbar"); }
    ButtonInfo* Button(int page, int index, const std::string& name = "bomb") {
        auto* btn = GameObject::Create(name)->AddComponent<ButtonInfo>();
        btn->page = page;
        btn->index = index;
        return btn;
    }
    GameObject* Bubble(int i) const { return &GameObject::Find("bubbles")->transform().GetChild(i)->gameObject(); }
    Animator* BubbleAnim(int i) const { return Bubble(i)->transform().GetChild(0)->gameObject().GetComponent<Animator>(); }
    // The helper Button above hides the class of the same name inside this fixture, hence the full
    // engine::Button. In a bubble, child 0 carries the animator and child 1 the button.
    engine::Button* BubbleButton(int i) const {
        return Bubble(i)->transform().GetChild(1)->gameObject().GetComponent<engine::Button>();
    }

    // The stage and its two brushes, filled by SetUp before each test; these are plain pointers
    // and own nothing.
    GameObject* stage = nullptr;
    GameObject* electric = nullptr;
    GameObject* plain = nullptr;
};

TEST_F(TuviTest, ThePlainBrushAloneTakesTwelveSecondsAndTheGermsLeaveAtThreeTenths) {
    game->m_idle = "tuvi_idle_toothbrush";
    std::vector<float> leftAt;
    double seconds = 0;
    size_t germs = game->m_germs.size();
    // The 20 s limit ends the loop if the bar never fills. Each pass runs a frame first, so Dry
    // works with that frame's deltaTime.
    while (Percents().empty() && seconds < 20) {
        RunFrames(1);
        game->Dry("Free");
        seconds += Time::deltaTime;
        if (game->m_germs.size() != germs) {
            germs = game->m_germs.size();
            leftAt.push_back(game->m_bar->value());
            if (germs == 2) {
                EXPECT_EQ(game->m_idle, "tuvi_idle_toothbrush");
            }
        }
    }
    EXPECT_NEAR(seconds, 12.0, 0.2);
    ASSERT_EQ(leftAt.size(), 3u);
    // The expected marks are 0.3, 0.6 and 0.9. A frame adds about 1/720 of the bar at 60 frames a
    // second and 12 s, so 0.01 leaves room for the overshoot.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(leftAt[i], 0.3f * (i + 1), 0.01f) << i;
    EXPECT_EQ(game->m_idle, "tuvi_idle");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Germ(i)->GetCurrentAnimatorStateInfo(0).name, "tuvi_germ_out") << i;
    // The end: brushes put away, clean teeth, the check button, a share of 0 for the electric one.
    EXPECT_EQ(Percents(), std::vector<std::int64_t>{0});
    EXPECT_FALSE(electric->activeSelf());
    EXPECT_FALSE(plain->activeSelf());
    EXPECT_TRUE(GameObject::Find("mouth")->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
    EXPECT_FALSE(game->m_bar->gameObject().activeSelf());
    // Once done nothing is reported again.
    game->Dry("Fast");
    EXPECT_EQ(Percents().size(), 1u);
}

TEST_F(TuviTest, TheElectricBrushFillsTheBarInSevenSecondsAndItsShareIsReportedRoundedToEven) {
    // In the second case the plain brush fills 1/12, or 8.33 percent, which leaves 91.67 for the
    // electric one, reported as 92.
    struct Case {
        int plainFrames;
        std::int64_t percent;
    };
    // 60 frames of the plain brush fill 1/12 of the bar; the electric one fills the rest.
    for (Case c : {Case{0, 100}, Case{60, 92}}) {
        // SetUp runs once for the test and not for each case, so what a finished brushing changed
        // is put back here: bar, share, next mark, germs and brushes. The captured events are
        // cleared too, or the loop below would see the old report and not run.
        game->m_bar->SetValue(0);
        game->fastShare = 0;
        game->m_cleanPer = 0.3f;
        game->m_germs = {0, 1, 2};
        electric->SetActive(true);
        plain->SetActive(true);
        FirebaseAnalytics::ClearCaptured();
        for (int i = 0; i < c.plainFrames; ++i) {
            RunFrames(1);
            game->Dry("Free");
        }
        double seconds = 0;
        while (Percents().empty() && seconds < 10) {
            RunFrames(1);
            game->Dry("Fast");
            seconds += Time::deltaTime;
        }
        EXPECT_EQ(Percents(), std::vector<std::int64_t>{c.percent}) << c.plainFrames;
        // Seven seconds hold only for an empty bar; with 1/12 already filled the rest takes about
        // 6.4 s.
        if (c.plainFrames == 0) {
            EXPECT_NEAR(seconds, 7.0, 0.1);
        }
    }
    // Any other name neither fills the bar nor sends germs away.
    game->m_bar->SetValue(0);
    electric->SetActive(true);
    game->m_germs = {0, 1, 2};
    game->m_cleanPer = 0.3f;
    game->Dry("Other");
    EXPECT_EQ(game->m_bar->value(), 0.f);
    EXPECT_EQ(game->m_germs.size(), 3u);
}

TEST_F(TuviTest, TheCuriousLookHidesEveryGermAndBringsBackOnlyThoseStillThere) {
    // The list holds child indices of the germs still present, so 1 is missing here and its object
    // is off.
    game->m_germs = {0, 2};  // germ 1 has left
    game->m_germsParent->transform().GetChild(1)->gameObject().SetActive(false);
    game->m_idle = "tuvi_idle_toothbrush";
    game->m_curious = "tuvi_curious";
    game->m_nowMotion = true;
    game->StartRoutine(game->BehaviorInduce());
    RunFor(5.2);
    EXPECT_EQ(game->m_anim_1->GetCurrentAnimatorStateInfo(0).name, "tuvi_curious");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(game->m_germsParent->transform().GetChild(i)->gameObject().activeSelf()) << i;
    RunFor(1.2);  // 0.1 s and the curious state's 1 s
    EXPECT_EQ(game->m_anim_1->GetCurrentAnimatorStateInfo(0).name, "tuvi_idle_toothbrush");
    EXPECT_TRUE(game->m_germsParent->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(game->m_germsParent->transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_TRUE(game->m_germsParent->transform().GetChild(2)->gameObject().activeSelf());
    EXPECT_FALSE(game->m_nowMotion);
}

TEST_F(TuviTest, AnInducementThatIsCutShortStillLetsTheNextOneRun) {
    // Picking a brush up ends it; so does the stage stopping every sequence while it waits.
    for (bool stopped : {false, true}) {
        game->m_nowMotion = true;
        game->StartRoutine(game->BehaviorInduce());
        // One second is well inside the wait, as the curious look comes only after about 5 s, so
        // both ways of ending hit the routine while it is suspended.
        RunFor(1);
        if (stopped) {
            // A stopped routine never gets to the lines after its wait, so lowering the flag
            // cannot be left to them alone.
            game->StopAllRoutines();
        } else {
            electric->GetComponent<ToolObject>()->isTouched = true;
            RunFrames(2);
            electric->GetComponent<ToolObject>()->isTouched = false;
        }
        EXPECT_FALSE(game->m_nowMotion) << (stopped ? "stopped" : "brush held");
    }
}

TEST_F(TuviTest, TheSecondBathBombChoiceCutsTheSpeechAndEachChoiceShowsItsBombAndWater) {
    game->m_currentMakeoverStage = MakeoverStage::Stage03;
    game->m_objectPrt = GameObject::Find("bathbomb");  // two bombs for three waters
    auto* container = game->m_mainCharater->GetComponent<Container>();
    auto longSpeech = [this] {
        // A speech of 60 s is still running when the choice is made. The inner lambda captures
        // nothing: the lambda object is gone after this statement while its coroutine goes on
        // waiting, so a capture would dangle.
        game->m_speechCor = game->StartRoutine([]() -> Routine { co_await Seconds{60}; }());
    };
    for (int choice = 0; choice < 3; ++choice) {
        longSpeech();
        const int index = choice == 2 ? 2 : choice;
        game->OnColorButton(*Button(0, index, "bomb_" + std::to_string(index)));
        // The handle is cleared only by the second choice; on the first and third the speech goes
        // on.
        EXPECT_EQ(IsSet(game->m_speechCor), choice != 1) << "choice " << choice;
        EXPECT_EQ(game->m_colorChoiceCount, choice + 1);
        EXPECT_EQ(DataManager::NowData.DataArr[0], index);
        EXPECT_EQ(game->m_colorFirebase[0], "bomb_" + std::to_string(index));
        // Water and index pair up one to one. Of the two bombs in the next loop, index 2 matches
        // none, so both are off after the third choice.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(container->objs[i]->activeSelf(), i == index) << choice << "/" << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(game->m_objectPrt->transform().GetChild(i)->gameObject().activeSelf(), i == index) << choice;
        EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
        if (IsSet(game->m_speechCor)) game->StopRoutine(game->m_speechCor);
    }
}

TEST_F(TuviTest, ChoosingTheSameAccessoryTwiceTakesItOff) {
    const auto& waters = game->m_mainCharater->GetComponent<Container>()->objs;
    Element a{{waters[0]}}, b{{waters[1], waters[2]}};
    const std::vector<Element> set{a, b};
    game->StartRoutine(game->ItemOneUpdate(1, set));
    RunFrames(2);
    EXPECT_FALSE(a.gameObj[0]->activeSelf());
    EXPECT_TRUE(b.gameObj[0]->activeSelf() && b.gameObj[1]->activeSelf());
    // NONE equals no index in the set, so each object of both elements goes off. The test passes
    // it straight to the routine, without pressing a button twice.
    game->StartRoutine(game->ItemOneUpdate(DataStructure::NONE, set));
    RunFrames(2);
    for (auto* go : {a.gameObj[0].get(), b.gameObj[0].get(), b.gameObj[1].get()}) EXPECT_FALSE(go->activeSelf());
}

TEST_F(TuviTest, FiveBubblesInTheChosenColourPopOnceEachAndTheFifthReplaysTheScene) {
    game->m_currentMakeoverStage = MakeoverStage::Stage04;
    DataManager::NowData.DataArr[0] = 1;
    auto pink = Sprite::White();
    // DataArr[0] is 1, so entry 1 has to be picked; the placeholder at 0 differs from it, which
    // makes a wrong index visible.
    game->Sprite_Set_1 = {Sprite::Placeholder(), pink};
    game->Ending();
    ASSERT_TRUE(game->m_endingBubble);
    EXPECT_TRUE(game->m_endingBubble->activeSelf());
    EXPECT_EQ(game->endingPos.y, -900.f);
    RunFor(6);  // the dance covers the ending speech, then the bubbles float up
    EXPECT_EQ(game->m_endingBubble->transform().localPosition().y, 0.f);
    EXPECT_EQ(Bubble(0)->GetComponent<Container>()->sprites[0]->sprite, pink);

    for (int i = 0; i < 4; ++i) {
        game->BubbleTap(BubbleAnim(i));
        game->BubbleTap(BubbleAnim(i));  // a second press on a popped bubble does nothing
        EXPECT_EQ(game->m_endingCount, i + 1);
        EXPECT_FALSE(BubbleButton(i)->enabled());
        EXPECT_EQ(BubbleAnim(i)->GetCurrentAnimatorStateInfo(0).name, "bubble_pop");
    }
    game->BubbleTap(BubbleAnim(4));
    EXPECT_EQ(game->m_endingCount, 0);
    RunFor(1.1);
    EXPECT_EQ(game->m_endingBubble->transform().localPosition().y, -900.f);  // back where the ending began
    // After 1.1 s the group is at its start height of -900; 2.2 s later it has risen to 0 with all
    // five bubbles usable again.
    RunFor(2.2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(BubbleButton(i)->enabled()) << i;
        EXPECT_EQ(BubbleAnim(i)->GetCurrentAnimatorStateInfo(0).name, "bubble_idle") << i;
    }
    EXPECT_EQ(game->m_endingBubble->transform().localPosition().y, 0.f);
}

TEST_F(TuviTest, TemplatesWithoutTheirObjectsSayWhatIsMissingOnceAndTheStageStillEnds) {
    // No bubble group in the ending, no germs or mouth in stage 2, a colour beyond the sprite set.
    Destroy(&game->m_bg->transform().GetChild(0)->gameObject());
    Destroy(GameObject::Find("mouth"));
    RunFrames(1);
    game->m_germsParent = nullptr;
    DataManager::NowData.DataArr[0] = 5;
    Debug::BeginCapture();
    // 800 frames are about 13 s, nearly twice what the electric brush needs, and end the loop even
    // if nothing is reported.
    for (int i = 0; i < 800 && Percents().empty(); ++i) {
        RunFrames(1);
        game->Dry("Fast");
    }
    EXPECT_EQ(Percents().size(), 1u);
    EXPECT_TRUE(game->m_germs.empty());
    EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
    // Switched off again so that the ending has to show the button itself for the check below to
    // pass.
    game->NextButton->gameObject().SetActive(false);

    game->m_currentMakeoverStage = MakeoverStage::Stage04;
    game->Ending();
    RunFor(8);
    EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
    game->BubbleTap(nullptr);
    int lines = 0;
    // Only errors whose message begins with [Exception] count, so other logging does not disturb
    // the total. Two in all means that each missing object was reported once and not in every
    // frame.
    for (const auto& e : Debug::Captured())
        if (e.type == LogType::Error && e.message.rfind("[Exception]", 0) == 0) ++lines;
    EXPECT_EQ(lines, 2) << "one line for the mouth, one for the bubbles";
    EXPECT_TRUE(HasLine("[Exception] the scene has no object 'mouth'"));
    EXPECT_TRUE(HasLine("[Exception] the background has no bubble group (its first child)"));
}

}  // namespace
