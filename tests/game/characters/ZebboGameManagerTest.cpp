// Zebbo's drilling, colouring and ending on small fixtures: the twelve layers and the fast
// drill's share, the six nails and the second-choice voice, and the ending character dressed
// from the choice record, its taps wired to the named receiver with or without a speech.
#include <gtest/gtest.h>

#include <string>

#include "GameManagerFixture.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/ZebboGameManager.h"
#include "game/machine/GameMachineComponents.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DataManager.h"
#include "game/stages/GameStageComponents.h"
#include "game/stages/TwoDimensionalContainer.h"
#include "game/touch/GameTouchComponents.h"
#include "media/LocSoundData.h"
#include "media/SoundData.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Slider.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

// Folder of the small JSON templates, given by the build.
const std::string kFixtures = MIRO_FIXTURES;

// Makes a silent mono clip whose only meaningful properties are its name and length: 2 seconds at
// 48000 samples a second give 96000 zeros. The lengths matter, since the tests below decide by
// them which clip should still be playing.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds) {
    std::vector<float> mono(static_cast<size_t>(48000 * seconds), 0.f);
    return AudioClip::FromSamples(name, 48000, 1, mono);
}

// Counts sources, not clips. The same clip playing on two sources gives 2, so an expected 1 also
// proves that a sound was not started twice, and 0 covers both a stopped clip and one never
// played.
int Playing(const std::string& name) {
    int n = 0;
    for (AudioSource* s : FindObjectsOfType<AudioSource>())
        if (s->isPlaying() && s->clip() && s->clip()->name() == name) ++n;
    return n;
}

// Drives the nail game's manager directly: tests set its fields to the state they need and call
// its handlers, so a stage can be entered without playing through the earlier ones.
class ZebboTest : public character_games::GameManagerFixture<ZebboGameManager> {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        game->m_makeoverCharacterType = MakeoverCharacterType::Zebb;
        game->m_characterAddresskey = "zebb_character_";
        // The choice record is static and would carry choices from one test into the next, so it
        // is refilled here. Its eight slots are the colours of nails 0 to 5, then the nail art in
        // slot 6 and the accessory in slot 7.
        DataManager::NowData.DataArr.assign(8, DataStructure::NONE);
    }

    /// The "percent" of every "dril_progressbar" event sent so far.
    static std::vector<std::int64_t> Percents() { return PercentsOf("dril_progressbar"); }

    /// Tools 0 and 1 and the bar of the drilling stage (the hair game's small stage serves).
    void MakeDrillStage() {
        // The last two arguments name the tools: "fast" comes back as tool0 and "basic" as tool1.
        // The test needs both pointers because it checks that the tools are switched off at the
        // end.
        const character_games::ToolStage tools = MakeToolStage("miro_dry_stage.json", "drill_stage", "fast", "basic");
        fast = tools.tool0;
        basic = tools.tool1;
    }

    /// Seven distinct one-texel sprites per nail, as the six sprite sets of the game template.
    void MakeColourSets() {
        // Sprites are appended to the manager's own lists, so this may run once per test. A second
        // call would leave fourteen in each set, and the check that index 7 is out of range would
        // no longer hold.
        MakeoverFramework::SpriteList* sets[] = {&game->Sprite_Set_1, &game->Sprite_Set_2, &game->Sprite_Set_3,
                                                 &game->Sprite_Set_4, &game->Sprite_Set_5, &game->Sprite_Set_6};
        for (int n = 0; n < 6; ++n)
            for (int k = 0; k < 7; ++k) {
                // Red marks the nail and green the choice. The largest values are 5 x 40 = 200 and
                // 6 x 30 = 180, so both fit in a byte and no two sprites share a colour.
                const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(n * 40), static_cast<std::uint8_t>(k * 30), 9, 255};
                sets[n]->push_back(Sprite::Create("nail" + std::to_string(n) + "_" + std::to_string(k),
                                                  Texture::FromStraightRgba(1, 1, rgba)));
            }
    }

    // The page is the slot of the choice record the press writes to, and the index is the choice
    // itself: page 0 to 5 for a nail, 6 for nail art, 7 for the accessory. Each call creates a new
    // object.
    ButtonInfo* Button(int page, int index) {
        auto* btn = GameObject::Create("colour_" + std::to_string(index))->AddComponent<ButtonInfo>();
        btn->page = page;
        btn->index = index;
        return btn;
    }

    /// The ending with the fixture's character as the loaded ending character.
    GameObject* RunEnding(bool withSpeech) {
        // Puts sprites, sounds and the character's template in place before advancing, because the
        // ending is dressed during the advance. Choices must therefore be in the record before
        // this is called. Returns the manager's current character without passing on ownership.
        MakeColourSets();
        if (withSpeech) {
            auto speech = std::make_shared<Tamsel::Util::LocSoundData>();
            // The 2-second length is tied to the tap test, which waits 2.5 seconds so that a first
            // speech is over by then. Longer clips here need a longer wait there.
            for (const char* n : {"Ending01", "Ending02", "Ending03"}) speech->m_lstEN.push_back(Clip(n, 2.f));
            speech->m_lstEN.push_back(Clip("Ending04", 2.f));
            game->m_speechData = speech;
        }
        auto sounds = std::make_shared<Tamsel::Util::SoundData>();
        // These clips are long on purpose. At 5 seconds a sound from one tap would still be
        // running at the next, so sounds that pile up would be counted.
        for (const char* n : {"EndingSFX01", "EndingSFX02", "EndingSFX03"}) sounds->m_lstSFX.push_back(Clip(n, 5.f));
        game->m_soundData = sounds;
        game->m_preLoadNextCharater = Template::FromFile(kFixtures + "/zebb_ending_character.json", "zebb_character_ending");
        // Marks the template as ready. With the state left at Loading the ending holds back its
        // character, as the last test shows.
        game->m_endingLoad = ZebboGameManager::EndingLoad::Loaded;
        game->m_currentMakeoverStage = MakeoverStage::Stage04;
        game->AdvanceStage(true);
        return game->m_mainCharater.get();
    }

    GameObject* fast = nullptr;
    GameObject* basic = nullptr;
};

// ---- drilling ----------------------------------------------------------------------------------

TEST_F(ZebboTest, TheTwelfthBrokenLayerEndsTheStageAndOnlyTheFastDrillsLayersCount) {
    MakeDrillStage();
    struct Case {
        int fastLayers;
        std::int64_t percent;
    };
    // 5/12 is 41.7 %, 1/12 is 8.3 %.
    for (Case c : {Case{12, 100}, Case{0, 0}, Case{5, 42}, Case{6, 50}, Case{1, 8}}) {
        SCOPED_TRACE(c.fastLayers);
        // The five cases share one stage, so everything the previous ending changed is put back
        // first: the captured events, the bar, the fast share, both tools and the check button. A
        // value left over would spoil the next percentage.
        FirebaseAnalytics::ClearCaptured();
        game->m_bar->SetValue(0);
        game->m_bar->gameObject().SetActive(true);
        game->fastShare = 0;
        fast->SetActive(true);
        basic->SetActive(true);
        game->NextButton->gameObject().SetActive(false);
        // The first layers go to the fast drill and the rest to the basic one. With 5 fast layers,
        // 0 to 4 report "Fast" and 5 to 11 report "Free", which gives 5/12 and so 42.
        auto tool = [&](int layer) { return layer < c.fastLayers ? "Fast" : "Free"; };
        for (int layer = 0; layer < 11; ++layer) game->Dril(tool(layer));
        // Eleven of twelve layers fill the bar to about 0.917, still below 0.95, so nothing may
        // have been reported or shown yet.
        EXPECT_LT(game->m_bar->value(), 0.95f);
        EXPECT_TRUE(Percents().empty());
        EXPECT_FALSE(game->NextButton->gameObject().activeSelf());
        game->Dril(tool(11));
        // Comparing the whole list checks the percentage and also that exactly one event was sent.
        EXPECT_EQ(Percents(), std::vector<std::int64_t>{c.percent});
        EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
        EXPECT_FALSE(fast->activeSelf());
        EXPECT_FALSE(basic->activeSelf());
        EXPECT_FALSE(game->m_bar->gameObject().activeSelf());
        // A layer that breaks after the end reports nothing more.
        game->Dril("Fast");
        EXPECT_EQ(Percents().size(), 1u);
    }
}

// Runs the same progress through real trigger contact. Nail and drill are both created at the
// origin and overlap from the start, so nothing has to move.
TEST_F(ZebboTest, ADrillHeldOnANailBreaksBothLayersIntoTheBar) {
    MakeDrillStage();
    GameObject* nail = GameObject::Create("nail");
    nail->AddComponent<BoxCollider2D>()->isTrigger = true;
    nail->AddComponent<DrilTrigger>();
    GameObject* drill = GameObject::Create("drill");
    // The tip is attached before the contact area so that it becomes the drill's first child, the
    // one the nail shakes while it is being drilled.
    GameObject::Create("tip")->transform().SetParent(&drill->transform());
    // The object's name tells which drill is touching. "Fast" makes the layers count towards the
    // fast share, which is why the share equals the bar below.
    GameObject* area = GameObject::Create("Fast");
    area->transform().SetParent(&drill->transform());
    // Trigger contact needs a rigid body on at least one side. A kinematic one isn't pulled away
    // by gravity, so the drill stays on the nail for the whole test.
    area->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    area->AddComponent<BoxCollider2D>()->isTrigger = true;

    RunFor(1.0);
    EXPECT_EQ(game->m_bar->value(), 0.f) << "the nails stay closed until the drilling stage opens them";
    game->AwakeStage02();
    RunFor(3.0);
    // One nail has two layers and each is a twelfth of the bar, so the value stops at about 0.167
    // although the drill is held on for longer.
    EXPECT_NEAR(game->m_bar->value(), 2.f / 12.f, 1e-5f);
    EXPECT_NEAR(game->fastShare, 2.f / 12.f, 1e-5f);
    // This is a stem without its last digit. The character's animator has the states
    // zebbo_drill_01 and zebbo_drill_02 that complete it.
    EXPECT_EQ(game->m_step02Induce, "zebbo_drill_0");
}

// ---- colouring ---------------------------------------------------------------------------------

TEST_F(ZebboTest, SixColouredNailsShowTheCheckButtonAndTheSecondChoiceCutsTheTutorialSpeech) {
    auto speech = std::make_shared<Tamsel::Util::LocSoundData>();
    for (const char* n : {"Stage03Tutorial01", "Stage03Tutorial02", "Stage03Tutorial03"})
        speech->m_lstEN.push_back(Clip(n, 4.f));
    speech->m_lstEN.push_back(Clip("Stage03TwoTapVoice01", 2.f));
    game->m_speechData = speech;
    game->m_currentMakeoverStage = MakeoverStage::Stage03;
    // One flag per nail. All start as false, so the check button depends on six different nails
    // and not on the number of presses.
    game->m_isChanged.assign(6, false);
    // The test sets the stage by hand, so it starts the speech itself. The handle has to be stored
    // in the manager, since that is how the second choice can stop the series.
    game->m_speechCor = game->StartRoutine(game->Stage03Speech());
    RunFrames(1);
    // Either of the first two clips may open the series, so the sum is tested: one of them plays,
    // but not both.
    EXPECT_EQ(Playing("Stage03Tutorial01") + Playing("Stage03Tutorial02"), 1);

    GameObject& check = game->NextButton->gameObject();
    game->OnColorButton(*Button(0, 1));
    RunFrames(1);
    EXPECT_EQ(Playing("Stage03TwoTapVoice01"), 0);
    game->OnColorButton(*Button(0, 2));  // the same nail again: a second choice, still five to go
    RunFrames(1);
    EXPECT_EQ(Playing("Stage03Tutorial01") + Playing("Stage03Tutorial02"), 0);
    EXPECT_EQ(Playing("Stage03TwoTapVoice01"), 1);
    // Five seconds is longer than a 4-second tutorial clip, so a series that had survived would
    // have moved on to its next clip. The 2-second voice has ended too, which lets the last check
    // detect a repeat.
    RunFor(5.0);
    EXPECT_EQ(Playing("Stage03Tutorial03"), 0) << "the cut series does not come back";

    // Brings the coloured nails to five, one short of the full set, so the button must still be
    // hidden.
    for (int nail = 1; nail < 5; ++nail) game->OnColorButton(*Button(nail, nail));
    EXPECT_FALSE(check.activeSelf());
    game->OnColorButton(*Button(5, 6));
    EXPECT_TRUE(check.activeSelf());
    // Choices are counted, not nails: two on nail 0, four on nails 1 to 4 and one on nail 5 make
    // seven.
    EXPECT_EQ(game->m_colorChoiceCount, 7);
    EXPECT_EQ(Playing("Stage03TwoTapVoice01"), 0) << "only the second choice speaks";
}

// ---- nail art and accessory ----------------------------------------------------------------------

TEST_F(ZebboTest, AnItemPressShowsOnlyItsElementAndASecondPressTakesItOff) {
    // The character is instantiated directly, without going through a stage. Raw pointers to the
    // set objects are taken up front because the objects are switched on and off during the test
    // and can't be found by name while inactive.
    auto t = Template::FromFile(kFixtures + "/zebb_ending_character.json", "character");
    game->m_mainCharater = t->Instantiate(&game->transform());
    auto* sets = game->m_mainCharater->GetComponent<TwoDimensionalContainer>();
    GameObject* dotsL = sets->SetOne[0].gameObj[0].get();
    GameObject* dotsR = sets->SetOne[0].gameObj[1].get();
    GameObject* stars = sets->SetOne[1].gameObj[0].get();
    GameObject* ring = sets->SetTwo[0].gameObj[0].get();
    GameObject* bracelet = sets->SetTwo[1].gameObj[0].get();
    ButtonInfo* dots = Button(6, 0);
    // The page flag chooses the set a press works on: false is the first set with the nail art,
    // true the second with the accessories.
    game->itemPageDis = false;  // the nail-art page
    game->OnItemBtn(*Button(6, 1));
    RunFrames(2);
    EXPECT_TRUE(stars->activeSelf());
    // The first element holds a left and a right object, and both must appear together while the
    // stars go away.
    game->OnItemBtn(*dots);
    RunFrames(2);
    EXPECT_FALSE(stars->activeSelf());
    EXPECT_TRUE(dotsL->activeSelf() && dotsR->activeSelf());
    // Pressing the item that is already worn clears its slot in the record as well, so the ending
    // won't show it either.
    game->OnItemBtn(*dots);
    RunFrames(2);
    EXPECT_FALSE(dotsL->activeSelf());
    EXPECT_EQ(DataManager::NowData.DataArr[6], DataStructure::NONE);
    // The accessory page works on the second set; an index beyond it shows nothing.
    game->itemPageDis = true;
    game->OnItemBtn(*Button(7, 5));
    RunFrames(2);
    EXPECT_FALSE(ring->activeSelf() || bracelet->activeSelf());
    game->OnItemBtn(*Button(7, 1));
    RunFrames(2);
    EXPECT_TRUE(bracelet->activeSelf());
    EXPECT_FALSE(ring->activeSelf());
}

// ---- ending ------------------------------------------------------------------------------------

TEST_F(ZebboTest, TheEndingCharacterWearsTheChosenColoursArtAndAccessory) {
    auto& arr = DataManager::NowData.DataArr;
    // Nail 1 gets colour 6, while nails 0 and 2 to 5 get the colour of their own number. Art 1 is
    // the stars and accessory 0 the ring.
    arr = {0, 6, 2, 3, 4, 5, 1, 0};
    GameObject* ending = RunEnding(true);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(game->CurrentMakeoverStage(), MakeoverStage::Ending);
    const MakeoverFramework::SpriteList* sets[] = {&game->Sprite_Set_1, &game->Sprite_Set_2, &game->Sprite_Set_3,
                                                   &game->Sprite_Set_4, &game->Sprite_Set_5, &game->Sprite_Set_6};
    // Two neighbouring renderers belong to one nail, so halving the number gives the nail. For
    // example, n2 and n3 both belong to nail 1 and must show sprite 6 of the second set.
    for (int r = 0; r < 12; ++r) {
        auto* renderer = GameObject::Find("n" + std::to_string(r))->GetComponent<SpriteRenderer>();
        EXPECT_EQ(renderer->sprite, (*sets[r / 2])[arr[r / 2]]) << "renderer " << r;
    }
    EXPECT_TRUE(GameObject::Find("stars"));
    // Finding by name skips inactive objects, so a failed search means that the item is switched
    // off.
    EXPECT_FALSE(GameObject::Find("dots_l"));
    EXPECT_TRUE(GameObject::Find("ring"));
    EXPECT_FALSE(GameObject::Find("bracelet"));
    // Cuts off the fixed part and keeps the variant's digit. From "ending_tap_02" remains "2", so
    // the character must be playing zebbo_nail_ending_02: tap and ending animation have to be of
    // the same variant.
    const std::string variant = game->m_endingTap.substr(std::string("ending_tap_0").size());
    ASSERT_EQ(variant.size(), 1u);
    EXPECT_TRUE(game->m_anim_1->GetCurrentAnimatorStateInfo(0).IsName("zebbo_nail_ending_0" + variant));
    EXPECT_TRUE(game->NextButton->gameObject().activeSelf());
}

TEST_F(ZebboTest, AnEndingWithoutChoicesOrWithBadIndexesShowsNoArtAndKeepsItsNails) {
    auto& arr = DataManager::NowData.DataArr;
    // Nails 0 to 2 get no choice, 7 (one past the last colour) and a negative number. Nails 3 to 5
    // get a valid 3, which proves that a bad entry doesn't stop the rest from being coloured. The
    // accessory index 9 lies outside its set.
    arr = {DataStructure::NONE, 7, -1, 3, 3, 3, DataStructure::NONE, 9};
    RunEnding(false);
    for (const char* name : {"dots_l", "dots_r", "stars", "ring", "bracelet"}) EXPECT_FALSE(GameObject::Find(name)) << name;
    // Renderers 0 to 5 are the two each of nails 0 to 2. They have no sprite in the fixture and
    // must be left that way. Renderer n6 is the first one of nail 3.
    for (int r : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(GameObject::Find("n" + std::to_string(r))->GetComponent<SpriteRenderer>()->sprite, nullptr) << r;
    EXPECT_EQ(GameObject::Find("n6")->GetComponent<SpriteRenderer>()->sprite, game->Sprite_Set_4[3]);
}

class ZebboEndingTapTest : public ZebboTest, public testing::WithParamInterface<bool> {};

// Runs once without and once with speech clips, since the taps must be wired either way.
TEST_P(ZebboEndingTapTest, TapsGoToTheNamedReceiverWithOrWithoutAnEndingSpeech) {
    const bool speech = GetParam();
    ASSERT_NE(RunEnding(speech), nullptr);
    // Another receiver, newer than the ending character, is the first one the scene lists.
    GameObject* decoy = GameObject::Create("decoy");
    decoy->AddComponent<BoxCollider2D>();
    auto* other = decoy->AddComponent<TouchReciever>();
    auto* tap = GameObject::Find(ZebboGameManager::kEndingTouchName)->GetComponent<TouchReciever>();
    RunFor(speech ? 2.5 : 1.0);
    ASSERT_TRUE(game->m_touchRecievers.has_value());
    // Confirms that the decoy really is first in the list. Otherwise the test would also pass with
    // code that simply takes the first receiver.
    EXPECT_EQ(game->m_touchRecievers->front().get(), other);
    if (speech) {
        EXPECT_TRUE(GameObject::Find("fx_tap")) << "the second ending speech shows the effect";
    }
    // A touch on the decoy comes before the real taps, while the tap animation has not run yet, so
    // starting it here could only be the decoy's doing.
    other->onTouchBegin.Invoke(TouchInfo{});
    RunFrames(1);
    EXPECT_FALSE(game->m_anim_1->GetCurrentAnimatorStateInfo(0).IsName(game->m_endingTap)) << "the decoy took a tap";
    for (int i = 0; i < 3; ++i) {
        tap->onTouchBegin.Invoke(TouchInfo{});
        RunFrames(1);
        EXPECT_TRUE(GameObject::Find("fx_tap")) << "tap " << i;
        // The taps are a frame apart and the clips last 5 seconds, so a sum of 1 means each tap
        // replaces the sound before it.
        EXPECT_EQ(Playing("EndingSFX01") + Playing("EndingSFX02"), 1) << "tap " << i;
        AnimatorStateInfo info = game->m_anim_1->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(game->m_endingTap)) << "tap " << i;
        EXPECT_LT(info.normalizedTime, 0.1f) << "each tap starts the tap animation over";
    }
    EXPECT_FALSE(HasLineContaining("has no 'zebbo_ending_touch'"));
}

// The name generator turns the flag into a readable suffix, so a failing run shows which of the
// two variants broke.
INSTANTIATE_TEST_SUITE_P(Speech, ZebboEndingTapTest, testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WithSpeech") : std::string("WithoutSpeech"); });

TEST_F(ZebboTest, AnEndingThatArrivesBeforeItsCharacterWaitsForIt) {
    MakeColourSets();
    // The load is left unfinished and no template is set, so the ending starts with nothing to
    // show.
    game->m_endingLoad = ZebboGameManager::EndingLoad::Loading;
    game->m_currentMakeoverStage = MakeoverStage::Stage04;
    game->AdvanceStage(true);
    RunFor(1.0);
    EXPECT_FALSE(game->m_mainCharater) << "no stand-in character is shown";
    // The template is set before the state says Loaded, both within one frame, so the waiting
    // ending can't see a finished load without its character.
    game->m_preLoadNextCharater = Template::FromFile(kFixtures + "/zebb_ending_character.json", "zebb_character_ending");
    game->m_endingLoad = ZebboGameManager::EndingLoad::Loaded;
    RunFrames(2);
    ASSERT_TRUE(game->m_mainCharater);
    EXPECT_TRUE(GameObject::Find("zebbo_nail_acsr_ending"));
}

}  // namespace
