// The play stages on the real touch system and real contacts: tools dragged by
// injected fingers through the main camera, foam spots, shower, nails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/core/RunGameDis.h"
#include "game/machine/GameMachineComponents.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DataManager.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/GameStageComponents.h"
#include "game/stages/WashTrigger.h"
#include "game/touch/GameTouchComponents.h"
#include "game/touch/Physics2DEventSender.h"
#include "game/touch/SimulateTouchWithMouse.h"
#include "game/touch/TouchEventSystem.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/device/Device.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

/// Opens the wiring step to the tests, as a stage change would run it.
class TestFramework : public MakeoverFramework {
public:
    using MakeoverFramework::StepSpwanEvent;
};

// Builds a silent mono clip at 48 kHz; the default 0.1 s is 4800 zero samples. The waits in the
// speech and loop tests are worked out from this length, so changing the default shifts them.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds = 0.1f) {
    std::vector<float> mono(static_cast<size_t>(seconds * 48000), 0.f);
    return AudioClip::FromSamples(name, 48000, 1, mono);
}

// Shared world for the stage tests. SetUp builds the camera, touch system and framework; tests
// that need the wash stage call StartStage01 themselves, while the speech, choice and drill tests
// work without it.
class StagesTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        RegisterGameTouchComponents();
        RegisterGameMachineComponents();
        RegisterGameStageComponents();
        // The mouse simulator is a process-wide instance, so it is reset both here and in TearDown
        // to keep one test's state out of the next.
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        Device::Override("touchSupported", "true");
        GameObject* camObj = GameObject::Create("Main Camera");
        camObj->tag = "MainCamera";
        camera = camObj->AddComponent<Camera>();
        // Px assumes this camera looks at the world origin; moving it in x or y would make every
        // injected finger miss its target.
        camObj->transform().SetPosition({0, 0, -10});
        GameObject::Create("TouchEventSystem")->AddComponent<TouchEventSystem>()->enableMultiTouch = true;

        GameObject* check = GameObject::Create("btn_check");
        check->AddComponent<BoxCollider2D>();
        auto* next = check->AddComponent<TouchReciever>();
        // Hidden from the start, so finding it active at the end of the rinse proves that the
        // framework showed it.
        check->SetActive(false);

        fw = GameObject::Create("GameManager")->AddComponent<TestFramework>();
        fw->NextButton = next;
        fw->cam = camera;
        auto sounds = std::make_shared<Tamsel::Util::SoundData>();
        for (const char* name : {"BubbleStart", "Shower", "Bar", "LoopA", "LoopB"}) sounds->m_lstSFX.push_back(Clip(name));
        fw->m_soundData = sounds;
        // The fixture and the framework hold the same speech object, so clips that AddSpeech
        // appends after SetUp are visible to the framework at once.
        speech = std::make_shared<Tamsel::Util::LocSoundData>();
        fw->m_speechData = speech;
    }
    // The device override, the mouse simulator and the game label outlive the world, so each is
    // put back by hand before the base class tears the world down.
    void TearDown() override {
        Device::Reset();
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        RunGameDis::GameLabel.clear();
        TestWorld::TearDown();
    }

    void AddSpeech(std::initializer_list<const char*> names) {
        for (const char* n : names) speech->m_lstEN.push_back(Clip(n));
    }

    // Instantiates a JSON fixture under the framework's transform. The file name without its
    // extension also serves as the template's name.
    GameObject* Load(const std::string& file) {
        auto t = Template::FromFile(std::string(STAGE_FIXTURES) + "/" + file + ".json", file);
        return t->Instantiate(&fw->transform());
    }

    /// Stage 1 as a stage change leaves it: character, stage object, wiring, set-up.
    void StartStage01() {
        // The character, the stage object and the stage value are all set before StepSpwanEvent,
        // because the wiring step works on what these fields hold at that moment.
        character = Load("wash_character");
        fw->m_mainCharater = character;
        fw->m_currentStage = Load("wash_stage");
        fw->m_currentMakeoverStage = MakeoverStage::Stage01;
        fw->StepSpwanEvent();
        RunFrames(2);  // the spots subscribe to the foam tool once the play has started
        // Tool 0 and tool 1 in the order the scene enumerates the receivers; the shower is hidden.
        ASSERT_TRUE(fw->m_touchRecievers && fw->m_touchRecievers->size() == 2u);
        foam = &(*fw->m_touchRecievers)[0]->gameObject();
        shower = &(*fw->m_touchRecievers)[1]->gameObject();
        ASSERT_EQ(foam->name, "foam");
        // Collected by name so that spots[i] matches kSpot0 to kSpot2, whatever order the scene
        // holds them in.
        for (const char* n : {"spot0", "spot1", "spot2"}) spots.push_back(GameObject::Find(n)->GetComponent<WashTrigger>());
    }

    // World units to screen pixels, with the world origin at (960, 540) and 100 pixels to a unit:
    // the foam tool's grip at (-6, 3) becomes (360, 840).
    static Vector2 Px(Vector2 world) { return {960 + world.x * 100, 540 + world.y * 100}; }
    void Press(Vector2 world) {
        Input::InjectTouch(0, engine::TouchPhase::Began, Px(world));
        RunFrames(1);
    }
    // Runs three frames rather than one, so the held tool can follow the finger and its contact
    // can be reported before the next move.
    void MoveTo(Vector2 world) {
        Input::InjectTouch(0, engine::TouchPhase::Moved, Px(world));
        RunFrames(3);
    }
    void Release(Vector2 world) {
        Input::InjectTouch(0, engine::TouchPhase::Ended, Px(world));
        RunFrames(1);
    }
    /// One contact of the held tool with the spot at `spot`, then back off the character.
    void Rub(Vector2 spot) {
        MoveTo(spot);
        // Going back up to y = 3 ends the contact, which makes the next Rub a new one instead of a
        // continued stay.
        MoveTo({spot.x, 3});
    }
    // The bar is shared by both halves of the wash: foaming fills it from 0 to 0.5 and rinsing
    // from 0.5 to 1.
    float Bar() const { return fw->m_bar->value(); }
    // The enabled state of the spot's animator is what the tests read as foam being present.
    static bool Foaming(const WashTrigger* s) { return s->Anim->enabled(); }

    // SetUp fills camera, fw and speech; the character, the tools and the spots stay null or empty
    // until StartStage01 has run.
    Camera* camera = nullptr;
    TestFramework* fw = nullptr;
    std::shared_ptr<Tamsel::Util::LocSoundData> speech;
    GameObject* character = nullptr;
    GameObject* foam = nullptr;
    GameObject* shower = nullptr;
    std::vector<WashTrigger*> spots;
};

// Must agree with where the stage fixtures place spot0, spot1 and spot2. They lie two units, or
// 200 pixels, apart.
const Vector2 kSpot0{-2, 0}, kSpot1{0, 0}, kSpot2{2, 0};

TEST_F(StagesTest, ASpotFoamsOnlyAfterMoreThanItsCountAndOnlyItsFirstFoamingMovesTheBar) {
    StartStage01();
    ASSERT_EQ(fw->m_bubbleGroup.size(), 3u);
    EXPECT_FALSE(shower->activeInHierarchy()) << "the shower waits for the rinse";
    WashTrigger* spot = spots[0];
    const int count = spot->m_bubbleCount;
    // The count is drawn per spot, so the test checks its range and then works from the value this
    // spot actually got.
    EXPECT_GE(count, 6);
    EXPECT_LE(count, 10);

    Press({-6, 3});
    ASSERT_TRUE(foam->GetComponent<ToolObject>()->isTouched);
    // The loop makes count + 1 contacts. With a count of 6, seven rubs leave the spot plain and
    // the eighth, made below, foams it.
    for (int i = 0; i <= count; ++i) Rub(kSpot0);
    EXPECT_FALSE(Foaming(spot)) << "after " << count + 1 << " contacts";
    EXPECT_EQ(Bar(), 0.f);
    Rub(kSpot0);
    EXPECT_TRUE(Foaming(spot));
    EXPECT_TRUE(spot->transform().GetChild(0)->gameObject().activeSelf());
    // The first foaming is worth 1/55 of the bar at the framework's default wash value. The four
    // further rubs must leave that figure unchanged.
    EXPECT_FLOAT_EQ(Bar(), 1.f / 55.f);
    for (int i = 0; i < 4; ++i) Rub(kSpot0);
    EXPECT_FLOAT_EQ(Bar(), 1.f / 55.f) << "a foamed spot adds nothing before full foam";
    EXPECT_FALSE(Foaming(spots[1]));
}

TEST_F(StagesTest, PastFourTenthsTheNextFoamContactFoamsEverySpotAndTheHalfIsExact) {
    fw->m_washValue = 2.2f;  // one spot nearly fills the foam half
    StartStage01();
    Press({-6, 3});
    while (!Foaming(spots[0])) Rub(kSpot0);
    // One foamed spot is not yet enough; the second one carries the bar past the limit and sets
    // EnoughBubble. The flag alone foams nothing, the next contact does.
    EXPECT_FALSE(fw->EnoughBubble);
    while (!Foaming(spots[1])) Rub(kSpot1);
    EXPECT_TRUE(fw->EnoughBubble);
    Rub(kSpot0);  // any contact of the foam area; spot 2 was never touched
    for (auto* s : spots) {
        EXPECT_TRUE(s->m_AllBubbleOn);
        EXPECT_TRUE(Foaming(s));
    }

    // The contact that crosses the half: the bar is put back on 0.5 exactly.
    fw->m_bar->SetValue(0.499f);
    // Called directly, so the crossing does not depend on which spot is touched. A plain addition
    // to 0.499 would overshoot, and the exact comparison below shows that the rinse starts from
    // 0.5.
    fw->Wash();
    EXPECT_EQ(Bar(), 0.5f);
    EXPECT_TRUE(fw->m_step);
    EXPECT_TRUE(shower->activeInHierarchy());
    EXPECT_FALSE(foam->activeSelf());
    // The bar's children are addressed by index, so their order in the fixture matters: at the
    // half, child 2 goes off while 3 and 5 come on. Child 5 is temporary and is gone again 1.6 s
    // later.
    Transform& bar = fw->m_bar->transform();
    EXPECT_FALSE(bar.GetChild(2)->gameObject().activeSelf());
    EXPECT_TRUE(bar.GetChild(3)->gameObject().activeSelf());
    EXPECT_TRUE(bar.GetChild(5)->gameObject().activeSelf());
    RunFor(1.6);
    EXPECT_FALSE(bar.GetChild(5)->gameObject().activeSelf());
}

TEST_F(StagesTest, TheShowerPopsSpotsAndTheEndOfTheRinseClearsTheStage) {
    fw->m_washValue = 2.2f;
    StartStage01();
    Press({-6, 3});
    while (!Foaming(spots[0])) Rub(kSpot0);
    while (!Foaming(spots[1])) Rub(kSpot1);
    Rub(kSpot0);
    fw->m_bar->SetValue(0.499f);
    fw->Wash();
    // The foam tool was switched off while finger 0 still held it. Ending that touch first lets
    // the same finger begin a fresh one on the shower.
    Release({-6, 3});

    Press({6, 3});
    ASSERT_TRUE(shower->GetComponent<ToolObject>()->isTouched);
    // A spot pops once its shower contacts pass a random threshold of 3 or 4.
    for (int i = 0; i < 8 && Foaming(spots[2]); ++i) {
        Rub(kSpot2);
        RunFor(0.4);
    }
    EXPECT_FALSE(Foaming(spots[2])) << "a spot pops after a few shower contacts";
    EXPECT_GT(Bar(), 0.5f);
    EXPECT_LT(Bar(), 1.f);

    // Puts the bar just short of full so that a single further shower contact ends the rinse.
    fw->m_bar->SetValue(0.999f);
    Rub(kSpot1);
    EXPECT_FALSE(shower->activeSelf());
    EXPECT_TRUE(fw->NextButton->gameObject().activeSelf()) << "the check button is shown";
    EXPECT_FALSE(fw->m_bar->gameObject().activeSelf());
    RunFor(0.5);
    // The shower was not aimed at spot 0 at all and at spot 1 just once, so their foam is gone
    // because the end of the stage clears it, not because they were popped one by one.
    for (auto* s : spots) EXPECT_FALSE(Foaming(s)) << s->gameObject().name;
}

TEST_F(StagesTest, ADraggedToolIsPinnedAboveTheBottomAndSnapsBackWithoutItsLoopSound) {
    StartStage01();
    auto* tool = foam->GetComponent<ToolObject>();
    const Vector3 home = foam->transform().localPosition();
    Press({-6, 3});
    EXPECT_TRUE(IsSet(fw->m_soundCoroutine));
    EXPECT_FALSE(GameObject::Find("glow")) << "the first-use glow goes";
    EXPECT_TRUE(GameObject::Find("inUse"));
    // Given in raw pixels because the lower limit is a screen height: a finger at y = 100 leaves
    // the tool at 350, which is -1.9 in the world, while x still follows freely. At y = 800 the
    // tool is on the finger again.
    Input::InjectTouch(0, engine::TouchPhase::Moved, {500, 100});
    RunFrames(2);
    EXPECT_FLOAT_EQ(foam->transform().position().x, (500 - 960) / 100.f);
    EXPECT_FLOAT_EQ(foam->transform().position().y, (350 - 540) / 100.f);
    Input::InjectTouch(0, engine::TouchPhase::Moved, {500, 800});
    RunFrames(2);
    EXPECT_FLOAT_EQ(foam->transform().position().y, (800 - 540) / 100.f);

    // Let go away from the starting place, so the unchanged local position below shows a real snap
    // back. The loop sound's handle has to be cleared by the same release.
    Release({1, 2.6f});
    EXPECT_FALSE(tool->isTouched);
    EXPECT_FALSE(IsSet(fw->m_soundCoroutine));
    EXPECT_EQ(foam->transform().localPosition(), home);
    EXPECT_FALSE(GameObject::Find("inUse"));
    EXPECT_EQ(foam->GetComponent<SpriteRenderer>()->color.a, 1.f);
}

// The tool object's name selects how fast it drills; stepsToBreak is the number of trigger stays
// until both layers are broken.
struct DrillCase {
    const char* tool;
    int stepsToBreak;
};

class DrillTest : public StagesTest, public testing::WithParamInterface<DrillCase> {};

TEST_P(DrillTest, ANailBreaksItsOuterLayerBelowFiftyAndItsInnerLayerAtZero) {
    GameObject* nail = GameObject::Create("nail");
    auto* box = nail->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    auto* dril = nail->AddComponent<DrilTrigger>();
    // The nail's children are used by position: the third, "broken", starts hidden and is looked
    // up below as child 2. Adding or reordering children changes what the checks see.
    for (const char* n : {"a", "b", "broken"}) {
        GameObject* c = GameObject::Create(n);
        c->transform().SetParent(&nail->transform());
        c->SetActive(std::string(n) != "broken");
    }
    EXPECT_FALSE(box->enabled()) << "the nail game opens the nails itself";
    box->SetEnabled(true);

    // Nothing is moved from the origin, so tool and nail overlap from the first frame and no
    // finger is needed. The tip sits beside the tool under the same holder.
    GameObject* holder = GameObject::Create("drill");
    GameObject* tip = GameObject::Create("tip");
    tip->transform().SetParent(&holder->transform());
    GameObject* tool = GameObject::Create(GetParam().tool);
    tool->transform().SetParent(&holder->transform());
    // Kinematic, so gravity does not pull the tool off the nail during the run.
    tool->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    tool->AddComponent<BoxCollider2D>()->isTrigger = true;
    int stays = 0;
    // Negative means not yet recorded; the loop stores the durability seen in the first frame in
    // which the outer layer is broken.
    float duraAtOuter = -1;
    tool->AddComponent<Physics2DEventSender>()->SetOnTriggerStay2D([&](Collider2D&) { ++stays; });

    // Ends when the inner layer breaks. The limit of 600 frames lies well above the 143 stays of
    // the slower tool and stops a nail that does not break from looping forever.
    for (int frame = 0; frame < 600 && !dril->step[1]; ++frame) {
        RunFrames(1);
        if (dril->step[0] && duraAtOuter < 0) duraAtOuter = dril->dura;
    }
    RunFor(0.5);
    // Compared after another half second on purpose: the nail's collider is switched off at the
    // break, so no late stay may raise the count.
    EXPECT_EQ(stays, GetParam().stepsToBreak);
    EXPECT_LT(duraAtOuter, 50.f);
    // With the check above, this leaves a window from 48.9 to 50, so the outer layer must break
    // right after the value drops below 50 and not some steps later.
    EXPECT_GT(duraAtOuter, 48.9f);
    EXPECT_LE(dril->dura, 0.f);
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(nail->transform().GetChild(2)->gameObject().activeSelf()) << "the inner layer's break shows";
    EXPECT_NE(tip->transform().localPosition(), Vector3{}) << "the tip shakes";
}

// The name generator uses the tool name as the suffix, so a failure reads as Free or Fast instead
// of a bare index.
INSTANTIATE_TEST_SUITE_P(Tools, DrillTest, testing::Values(DrillCase{"Free", 143}, DrillCase{"Fast", 100}),
                         [](const auto& info) { return std::string(info.param.tool); });

// ---- voice ------------------------------------------------------------------------------------

TEST_F(StagesTest, ASpeechSeriesStopsQuietlyAfterItsLastNumberAndNeverPasses98) {
    AddSpeech({"Ser1", "Ser2", "Big97", "Big98", "Big99"});
    engine::Debug::BeginCapture();
    fw->m_speechCor = fw->StartRoutine(fw->SpeechOrderCor("Ser", 1));
    // Two clips of 0.1 s each: at 0.15 s the second is still playing, and at 0.25 s the series
    // must be over and its handle cleared.
    RunFor(0.15);
    EXPECT_TRUE(IsSet(fw->m_speechCor));
    RunFor(0.1);
    EXPECT_FALSE(IsSet(fw->m_speechCor));
    // The number after the last line is missing by design: it is not asked for, nothing is logged.
    EXPECT_FALSE(HasLineContaining("Ser3")) << LogText();
    EXPECT_FALSE(HasLine("[Exception] Not find clip in list")) << LogText();
    // A series without its first line is a content fault and says so.
    fw->m_speechCor = fw->StartRoutine(fw->SpeechOrderCor("Gone", 1));
    RunFor(0.05);
    // The Korean line says that Gone1 is a clip that does not exist. It must appear exactly once,
    // and the series must end instead of waiting.
    EXPECT_EQ(CountLines("[System] : Gone1는 없는 클립입니다."), 1) << LogText();
    EXPECT_FALSE(IsSet(fw->m_speechCor));

    // 97 and 98 take 0.2 s; playing 99 as well would keep the series going until 0.3 s.
    fw->m_speechCor = fw->StartRoutine(fw->SpeechOrderCor("Big", 97));
    RunFor(0.15);
    EXPECT_TRUE(IsSet(fw->m_speechCor));
    RunFor(0.1);
    EXPECT_FALSE(IsSet(fw->m_speechCor)) << "99 is never played";
}

TEST_F(StagesTest, RandomSpeechWithoutAFirstClipPlaysNothingAndOtherwisePlaysAnExistingOne) {
    AddSpeech({"NoOne2", "NoOne3", "Some1", "Some3"});
    // Clips 2 and 3 exist, but without number 1 the series counts as absent: the call returns a
    // fixed 2 s and starts nothing.
    EXPECT_EQ(fw->PlaySpeechRamdon("NoOne", 3), 2.f);
    EXPECT_FALSE(fw->m_nowSpeech);
    // The pick is random, so it is repeated. Some2 is missing, and each draw out of three must
    // still end on a clip that exists and return its length.
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(fw->PlaySpeechRamdon("Some", 3), 0.1f, 1e-4f);
        ASSERT_TRUE(fw->m_nowSpeech && fw->m_nowSpeech->clip());
        const std::string name = fw->m_nowSpeech->clip()->name();
        EXPECT_TRUE(name == "Some1" || name == "Some3") << name;
    }
}

TEST_F(StagesTest, ASecondLoopRequestIsIgnoredUntilTheLoopStops) {
    fw->LoopSoundDetect("LoopA", 0);
    fw->LoopSoundDetect("LoopB", 0);
    RunFor(0.25);  // the loop has started its clip again
    ASSERT_TRUE(fw->m_nowSound && fw->m_nowSound->clip());
    EXPECT_EQ(fw->m_nowSound->clip()->name(), "LoopA");
    // Clears the loop's handle, which is what lets the next request through. LoopB is then checked
    // without running a frame, so it must start within the call itself.
    fw->StopLoopSound();
    EXPECT_FALSE(IsSet(fw->m_soundCoroutine));
    fw->LoopSoundDetect("LoopB", 0);
    EXPECT_EQ(fw->m_nowSound->clip()->name(), "LoopB");
}

TEST_F(StagesTest, SkippingEndsTheIntroSpeechButNotThatOfAPlayStage) {
    AddSpeech({"Talk1"});
    // Stands in for a tutorial routine. It waits 10 s and no time is run here, so a cleared handle
    // can only come from TutorialSkip.
    auto wait = []() -> Routine { co_await Seconds{10}; };
    for (MakeoverStage stage : {MakeoverStage::Intro, MakeoverStage::Stage01}) {
        fw->m_currentMakeoverStage = stage;
        fw->m_tutorialCor = fw->StartRoutine(wait());
        fw->m_tutorialCor_2 = fw->StartRoutine(wait());
        fw->PlaySpeechOrder("Talk", 1, 1.f);
        fw->TutorialSkip();
        EXPECT_FALSE(IsSet(fw->m_tutorialCor));
        EXPECT_FALSE(IsSet(fw->m_tutorialCor_2));
        EXPECT_EQ(static_cast<bool>(fw->m_nowSpeech), stage != MakeoverStage::Intro) << ToString(stage);
    }
}

// ---- choices ----------------------------------------------------------------------------------

TEST_F(StagesTest, ItemPagesToggleAChoiceOffButColourPagesKeepIt) {
    // The label has to be set before DataManager is added, because the length of the choice array
    // depends on it: 5 entries here, 8 for lb_zebb and 3 for lb_tuvi.
    RunGameDis::GameLabel = "lb_miro";
    GameObject::Create("data")->AddComponent<DataManager>();
    auto& arr = DataManager::NowData.DataArr;
    ASSERT_EQ(arr.size(), 5u);
    // The arguments are the chosen index and then the page. Page 0 keeps index 2 when it is chosen
    // twice, while page 4 below falls back to NONE.
    DataManager::DataUpdate(2, 0);
    DataManager::DataUpdate(2, 0);
    EXPECT_EQ(arr[0], 2) << "a colour stays";
    DataManager::DataUpdate(3, 4);
    EXPECT_EQ(arr[4], 3);
    DataManager::DataUpdate(3, 4);
    EXPECT_EQ(arr[4], DataStructure::NONE) << "the same item again takes it off";
    // A different index on the same page replaces the earlier choice; it does not clear it.
    DataManager::DataUpdate(1, 3);
    DataManager::DataUpdate(2, 3);
    EXPECT_EQ(arr[3], 2);

    for (auto [label, length] : {std::pair{"lb_zebb", 8u}, std::pair{"lb_tuvi", 3u}}) {
        RunGameDis::GameLabel = label;
        GameObject::Create("data")->AddComponent<DataManager>();
        EXPECT_EQ(DataManager::NowData.DataArr.size(), length) << label;
    }
}

TEST_F(StagesTest, ChoosingLogsTheTotalOnlyForANewChoiceAndTheItemNameStays) {
    RunGameDis::GameLabel = "lb_miro";
    GameObject::Create("data")->AddComponent<DataManager>();
    GameObject* go = GameObject::Create("ribbon");
    auto* btn = go->AddComponent<ButtonInfo>();
    btn->index = 1;
    btn->page = 4;
    btn->listName = "miro_acc_select";
    // Drops events captured earlier, so the count of one below covers just the two presses in this
    // test.
    FirebaseAnalytics::ClearCaptured();
    fw->m_itemFirebase = {"basic", "basic"};
    fw->OnItemBtn(*btn);
    EXPECT_EQ(DataManager::NowData.DataArr[4], 1);
    EXPECT_EQ(fw->m_itemFirebase[0], "ribbon");
    fw->OnItemBtn(*btn);
    EXPECT_EQ(DataManager::NowData.DataArr[4], DataStructure::NONE);
    EXPECT_EQ(fw->m_itemFirebase[0], "ribbon") << "taking it off keeps the item's log name";
    // The button's listName is the event name. Two presses give one event, because the second
    // takes the item off again.
    auto sent = FirebaseAnalytics::Captured("miro_acc_select");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text("type"), "ribbon_total");
}

TEST_F(StagesTest, AColourThatIsNoHtmlColourChangesTheSpriteButNotTheTint) {
    RunGameDis::GameLabel = "lb_miro";
    GameObject::Create("data")->AddComponent<DataManager>();
    GameObject* location = GameObject::Create("strand");
    location->AddComponent<BoxCollider2D>();
    auto* receiver = location->AddComponent<TouchReciever>();
    // The tinted sprite sits two levels below the receiver, under the effect object, which is
    // where the colour change has to reach it.
    GameObject* effect = GameObject::Create("effect");
    effect->transform().SetParent(&location->transform());
    GameObject* piece = GameObject::Create("piece");
    piece->transform().SetParent(&effect->transform());
    auto* tint = piece->AddComponent<SpriteRenderer>();
    auto* hair = GameObject::Create("hair")->AddComponent<SpriteRenderer>();

    // The page picks the location, so entry 0 of the receivers, sprites and changed flags belong
    // together. The button's index picks the sprite and the hex colour, which therefore need
    // matching order.
    fw->m_touchRecievers = std::vector<Ref<TouchReciever>>{receiver};
    fw->m_sprites = {hair};
    fw->m_isChanged = {false, false, false};
    fw->Sprite_Set_1 = {Sprite::White(), Sprite::Placeholder()};
    fw->colorhex = {"#FF0000", "not a colour"};
    auto* btn = GameObject::Create("Red")->AddComponent<ButtonInfo>();
    btn->page = 0;

    btn->index = 0;
    fw->OnColorButton(*btn);
    EXPECT_EQ(hair->sprite, Sprite::White());
    EXPECT_EQ(tint->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(fw->m_isChanged[0]);
    EXPECT_EQ(fw->m_colorFirebase[0], "Red");

    // The second colour text cannot be parsed. The sprite and the stored choice still move to
    // index 1, while the tint keeps the red of the first press.
    btn->index = 1;
    fw->OnColorButton(*btn);
    EXPECT_EQ(hair->sprite, Sprite::Placeholder());
    EXPECT_EQ(DataManager::NowData.DataArr[0], 1);
    EXPECT_EQ(tint->color, (Color{1, 0, 0, 1})) << "the tint is left alone";
}

TEST_F(StagesTest, UncolouredOutlinesBlinkAfterFiveSeconds) {
    RunGameDis::GameLabel = "lb_miro";
    GameObject::Create("data")->AddComponent<DataManager>();
    fw->m_currentMakeoverStage = MakeoverStage::Stage03;
    std::vector<GameObject*> lines;
    for (const char* n : {"line0", "line1", "line2"}) {
        lines.push_back(GameObject::Create(n));
        lines.back()->SetActive(false);
        fw->m_lines.emplace_back(lines.back());
    }
    // One flag per outline, in the same order as m_lines; the middle location counts as already
    // coloured.
    fw->m_isChanged = {false, true, false};
    fw->UpdateStage03();
    EXPECT_TRUE(fw->m_nowMotion);
    // Stops just short of the five seconds. The next 0.2 s passes them, at 5.1 s in all, and by
    // 5.45 s the lit outlines are off again.
    RunFor(4.9);
    for (auto* l : lines) EXPECT_FALSE(l->activeSelf());
    RunFor(0.2);
    EXPECT_TRUE(lines[0]->activeSelf());
    EXPECT_FALSE(lines[1]->activeSelf()) << "a coloured location does not blink";
    EXPECT_TRUE(lines[2]->activeSelf());
    RunFor(0.35);
    EXPECT_FALSE(lines[0]->activeSelf());
    RunFor(2);
    // The flag covers the whole blink sequence, not just the wait, and is cleared once all
    // outlines are left hidden.
    EXPECT_FALSE(fw->m_nowMotion);
    for (auto* l : lines) EXPECT_FALSE(l->activeSelf());
}

}  // namespace
