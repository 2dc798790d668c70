// Miro's drying stage on a small stage object: the two dryers' shares of the
// bar, the event that reports them, and the fast dryer facing either side.
#include <gtest/gtest.h>

#include <string>

#include "GameManagerFixture.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/MiroGameManager.h"
#include "game/machine/GameMachineComponents.h"
#include "game/machine/ToolObject.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DataManager.h"
#include "game/stages/GameStageComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "media/LocSoundData.h"
#include "media/SoundData.h"
#include "platform/animation/Animator.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Slider.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

// Drives MiroGameManager directly on fixture templates: the tests call its drying, colour, clothes
// and ending methods and read back the bar, events, sprites, animators and sounds. Drying has two
// routes into the same bar, the fast dryer's coroutine, which runs while isTouched is set, and
// Dry, called once a frame for the basic dryer. The drying set-up starts in stage 2, and tests for
// another stage set m_currentMakeoverStage themselves. The choice tests build on the same set-up
// and add a DataManager.
class MiroDryTest : public character_games::GameManagerFixture<MiroGameManager> {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        // The fast dryer becomes receiver 0 and the basic one receiver 1. The lookups by name
        // below find their objects only once this call has instantiated the stage.
        const character_games::ToolStage tools = MakeToolStage("miro_dry_stage.json", "miro_dry_stage", "fast", "basic");
        stage = tools.root;
        fast = tools.tool0;
        basic = tools.tool1;
        game->m_objectPrt = GameObject::Find("water");
        game->m_mainCharater = GameObject::Find("character");
        for (const char* n : {"hair0", "hair1", "hair2"})
            game->m_sprites.emplace_back(GameObject::Find(n)->GetComponent<SpriteRenderer>());
        // fastScale remembers the side the fast dryer last faced. Starting from the current scale
        // keeps the first Update02Exception from taking the initial pose for a flip.
        game->fastScale = fast->transform().localScale().x;
    }

    /// The "percent" of every "dryer_progressbar" event sent so far.
    static std::vector<std::int64_t> Percents() { return PercentsOf("dryer_progressbar"); }

    GameObject* stage = nullptr;
    GameObject* fast = nullptr;
    GameObject* basic = nullptr;
};

TEST_F(MiroDryTest, HoldingTheFastDryerFillsTheBarInSevenSecondsAndReportsAllOfIt) {
    fast->GetComponent<ToolObject>()->isTouched = true;
    game->DryAnimationStart();
    // The fast dryer fills 1/7 of the bar a second, so 6.5 s gives about 0.93, inside the 0.85 to
    // 1 window below. The later 0.7 s brings the total to 7.2 s, just past the end.
    RunFor(6.5);
    EXPECT_LT(game->m_bar->value(), 1.f);
    EXPECT_TRUE(Percents().empty());
    EXPECT_GT(game->m_bar->value(), 0.85f);
    // Past 0.59 of the bar the drops are gone while the hair keeps drying.
    EXPECT_EQ(game->m_objectPrt->transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>()->color.a, 0.f);
    // Kept to show further down that the hair colour still changes during the last stretch of the
    // bar.
    const Color halfway = game->m_sprites[0]->color;

    RunFor(0.7);
    EXPECT_EQ(game->m_bar->value(), 1.f);
    // The percent is the fast dryer's part of the filled bar, here all of it because the basic one
    // was never used.
    EXPECT_EQ(Percents(), std::vector<std::int64_t>{100});
    EXPECT_FALSE(game->NowFast);
    EXPECT_FALSE(fast->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(basic->activeSelf());
    EXPECT_TRUE(game->m_mainCharater->transform().GetChild(3)->gameObject().activeSelf());
    EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
    EXPECT_FALSE(game->m_bar->gameObject().activeSelf());
    const Color dry = game->m_sprites[0]->color;
    EXPECT_NE(dry, halfway);
    // Colour channels run from 0 to 1, so they are scaled by 255 to compare with byte values: 39
    // is about 0.153.
    EXPECT_NEAR(dry.r * 255, 39, 0.01);
    EXPECT_NEAR(dry.g * 255, 191, 0.01);
    EXPECT_NEAR(game->m_sprites[2]->color.b * 255, 142, 0.01);

    // Nothing more is reported once the stage is done.
    RunFor(0.5);
    game->Dry("Free");
    EXPECT_EQ(Percents().size(), 1u);
}

TEST_F(MiroDryTest, LettingGoOfTheFastDryerStopsItsShare) {
    fast->GetComponent<ToolObject>()->isTouched = true;
    game->DryAnimationStart();
    RunFor(1.0);
    fast->GetComponent<ToolObject>()->isTouched = false;
    // The coroutine notices the release only when it next runs, so it gets two frames to end and
    // clear NowFast.
    RunFrames(2);
    EXPECT_FALSE(game->NowFast);
    const float held = game->m_bar->value();
    // One second of seven is 0.143; the tolerance of 0.02 allows about 0.14 s of extra frames
    // around the release.
    EXPECT_NEAR(held, 1.f / 7.f, 0.02f);
    // fastShare adds up only what the fast dryer contributed, which equals the whole bar while
    // nothing else has filled it.
    EXPECT_NEAR(game->fastShare, held, 1e-5f);
    RunFor(1.0);
    EXPECT_EQ(game->m_bar->value(), held);
}

TEST_F(MiroDryTest, TheBasicDryerAloneTakesAboutTwelveSecondsAndReportsZero) {
    double seconds = 0;
    // The 20 s limit ends the loop if the event never comes, so the test fails on the checks below
    // instead of hanging.
    while (Percents().empty() && seconds < 20) {
        RunFrames(1);
        // One call per frame matches the deltaTime summed below; at this pace Dry adds roughly
        // 1/12 of the bar a second.
        game->Dry("Free");
        seconds += Time::deltaTime;
    }
    EXPECT_EQ(Percents(), std::vector<std::int64_t>{0});
    EXPECT_NEAR(seconds, 12.0, 0.2);
    // Other names only check for the end and add nothing.
    EXPECT_EQ(game->m_bar->value(), 1.f);
}

TEST_F(MiroDryTest, OtherNamesDoNotFillTheBar) {
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        game->Dry("Fast");
    }
    EXPECT_EQ(game->m_bar->value(), 0.f);
}

TEST_F(MiroDryTest, TheFastDryerMirrorsAcrossMinusFifteenAndRestartsTowardsTheOtherSide) {
    struct Case {
        float x;
        float scale;
    };
    // The boundary itself counts as the right side: -15 keeps scale 1 and only values below it
    // mirror. Ending on -14.9 after -300 shows that the dryer also turns back.
    for (Case c : {Case{40, 1}, Case{-15, 1}, Case{-15.5f, -1}, Case{-300, -1}, Case{-14.9f, 1}}) {
        fast->transform().SetLocalPosition({c.x, 0, 0});
        game->Update02Exception();
        EXPECT_EQ(fast->transform().localScale().x, c.scale) << "x = " << c.x;
    }
    // The flip is seen on the next frame's check: the drying animation restarts facing the new side.
    game->NowFast = false;
    // Update02Exception compares the scale with fastScale before it mirrors. The first call
    // therefore still leaves fastScale at 1 while the dryer turns to -1; the second finds the
    // mismatch, takes over -1 and starts the sequence.
    fast->transform().SetLocalPosition({-100, 0, 0});
    game->Update02Exception();
    EXPECT_EQ(game->fastScale, 1.f);
    game->Update02Exception();
    EXPECT_TRUE(game->NowFast);
    EXPECT_EQ(game->fastScale, -1.f);
    EXPECT_TRUE(IsSet(game->m_dryCoroutine));
    RunFrames(3);  // not held: the fast dryer's sequence ends at once
    EXPECT_FALSE(game->NowFast);
    EXPECT_FALSE(IsSet(game->m_dryCoroutine));
}

}  // namespace

namespace {

/// Stages 3 and 4 without the machine's stage change: colour buttons and the clothes looks.
class MiroChoiceTest : public MiroDryTest {
protected:
    void SetUp() override {
        MiroDryTest::SetUp();
        GameObject::Create("data")->AddComponent<DataManager>();
        DataManager::NowData = DataStructure{};
    }
    void TearDown() override {
        // NowData is static and outlives the test's world, so choices left in it would reach the
        // next test.
        DataManager::NowData = DataStructure{};
        MiroDryTest::TearDown();
    }
    // Makes a new button on each call. In the colour test the page picks the hair strand, in the
    // clothes test page 3 is the clothes; the index is the choice within the page.
    ButtonInfo* Button(int page, int index) {
        auto* btn = GameObject::Create("colour")->AddComponent<ButtonInfo>();
        btn->page = page;
        btn->index = index;
        return btn;
    }
};

TEST_F(MiroChoiceTest, TheThirdColouredStrandInAnyOrderShowsTheCheckButtonAndEveryLaterChoiceAgain) {
    game->m_currentMakeoverStage = MakeoverStage::Stage03;
    game->m_touchRecievers.reset();
    // One flag per strand, and the check button waits for all three. The pages 2, 0, 2 set only
    // the flags 2 and 0; page 1 completes the set.
    game->m_isChanged = {false, false, false};
    GameObject& check = game->NextButton->gameObject();
    game->OnColorButton(*Button(2, 0));
    game->OnColorButton(*Button(0, 3));
    game->OnColorButton(*Button(2, 1));  // the same strand again is no new one
    EXPECT_FALSE(check.activeSelf());
    game->OnColorButton(*Button(1, 0));
    EXPECT_TRUE(check.activeSelf());
    // Hidden by hand, so that the next check can only pass if the fourth choice shows it again.
    check.SetActive(false);
    game->OnColorButton(*Button(0, 1));
    EXPECT_TRUE(check.activeSelf()) << "a fourth choice shows the button again";
}

TEST_F(MiroChoiceTest, TheSameClothesTwiceGoBackToTheBasicLookWithTheAccessoryAtItsEndPose) {
    auto t = Template::FromFile(std::string(MIRO_FIXTURES) + "/miro_dress_stage.json", "miro_dress_stage");
    t->Instantiate(&game->transform());
    game->m_currentMakeoverStage = MakeoverStage::Stage04;
    game->m_clothesParents = GameObject::Find("parts_body");
    game->m_acsrParents = GameObject::Find("acsr");
    game->m_anim_1 = GameObject::Find("miro_head_basic")->GetComponent<Animator>();
    game->m_anim_2 = GameObject::Find("miro_body_basic")->GetComponent<Animator>();
    game->m_anim_3 = GameObject::Find("miro_acsr_basic")->GetComponent<Animator>();
    game->m_fx_changeItem1 = GameObject::Find("fx_acsr");
    game->m_fx_changeItem2 = GameObject::Find("fx_body");
    // Both effects start hidden, so one that is active later was switched on by the choice.
    game->m_fx_changeItem1->SetActive(false);
    game->m_fx_changeItem2->SetActive(false);
    game->itemPageDis = false;
    Transform& clothes = game->m_clothesParents->transform();
    // Lists the indices of all active looks. Comparing the whole list also proves that the
    // previous look was hidden, not just that the new one is shown.
    auto shown = [&] {
        std::vector<int> out;
        for (int k = 0; k < clothes.childCount(); ++k)
            if (clothes.GetChild(k)->gameObject().activeSelf()) out.push_back(k);
        return out;
    };

    ButtonInfo* coats = Button(3, 1);  // clothes page: choice 1 is child 2
    game->OnItemBtn(*coats);
    RunFrames(2);
    EXPECT_EQ(shown(), std::vector<int>{2});
    EXPECT_EQ(game->Anim_2_name, "coats");
    EXPECT_EQ(game->Anim_3_name, "tap_body_coats");
    EXPECT_TRUE(game->m_anim_3->GetCurrentAnimatorStateInfo(0).IsName("tap_body_coats"));
    EXPECT_TRUE(game->m_anim_2->GetCurrentAnimatorStateInfo(0).IsName("tap_coats"));
    EXPECT_TRUE(game->m_fx_changeItem2->activeSelf()) << "the clothes effect is replayed";
    EXPECT_FALSE(game->m_fx_changeItem1->activeSelf());

    // Choosing what is already worn takes it off: child 2 is hidden and child 0, the basic look,
    // comes back.
    game->OnItemBtn(*coats);
    RunFrames(2);
    EXPECT_EQ(shown(), std::vector<int>{0});
    EXPECT_EQ(game->Anim_2_name, "basic");
    EXPECT_EQ(game->Anim_3_name, "tap_body_basic");
    AnimatorStateInfo acsr = game->m_anim_3->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(acsr.IsName("tap_body_basic"));
    // A normalizedTime of 1 or more means the clip has reached its end. The accessory jumps there,
    // while the body's tap_basic, checked below, is still playing after the same two frames.
    EXPECT_GE(acsr.normalizedTime, 1.f);
    AnimatorStateInfo body = game->m_anim_2->GetCurrentAnimatorStateInfo(0);
    // m_anim_2 has to move to the animator of the look now shown; otherwise later animations would
    // play on the hidden coats.
    EXPECT_EQ(game->m_anim_2.get(), clothes.GetChild(0)->gameObject().GetComponent<Animator>());
    EXPECT_TRUE(body.IsName("tap_basic"));
    EXPECT_LT(body.normalizedTime, 1.f);
}

}  // namespace

namespace {

// Five seconds of silence, 240000 samples at 48 kHz. The clip cannot run out in the single frame
// between taps, so a sound that has stopped was cut off.
std::shared_ptr<const AudioClip> LongClip(const std::string& name) {
    std::vector<float> mono(48000 * 5, 0.f);
    return AudioClip::FromSamples(name, 48000, 1, mono);
}

/// Ending sounds of that name prefix playing now.
int Playing(const std::string& prefix) {
    // rfind from position 0 matches only at the start of the name, so "EndingTap0" counts the
    // clips 01 to 04 together.
    int n = 0;
    for (AudioSource* s : FindObjectsOfType<AudioSource>())
        if (s->isPlaying() && s->clip() && s->clip()->name().rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST_F(MiroDryTest, EveryEndingTapCutsThePreviousReactionShort) {
    auto speech = std::make_shared<Tamsel::Util::LocSoundData>();
    for (const char* n : {"EndingTap01", "EndingTap02", "EndingTap03", "EndingTap04"}) speech->m_lstEN.push_back(LongClip(n));
    game->m_speechData = speech;
    auto sounds = std::make_shared<Tamsel::Util::SoundData>();
    // Two effects for four taps means that some effect has to come round again, and even then just
    // one may be heard.
    for (const char* n : {"EndingSFX01", "EndingSFX02"}) sounds->m_lstSFX.push_back(LongClip(n));
    game->m_soundData = sounds;
    game->m_currentMakeoverStage = MakeoverStage::Ending;

    for (int tap = 0; tap < 4; ++tap) {
        game->EndingTouch(TouchInfo{});
        RunFrames(1);
        // With five-second clips, a reaction that was not cut would still be playing and the
        // second tap would count 2.
        EXPECT_EQ(Playing("EndingTap0"), 1) << "tap " << tap;
        EXPECT_EQ(Playing("EndingSFX0"), 1) << "tap " << tap;
        ASSERT_TRUE(game->m_nowSound);
        // m_nowSound holds the source of the sound effect, not that of the speech started by the
        // same tap.
        EXPECT_EQ(game->m_nowSound->clip()->name().rfind("EndingSFX0", 0), 0u);
    }
}

}  // namespace
