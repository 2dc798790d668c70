// The nail game's templates as the game finds its way around them: every object, child index,
// animator state, set and touch order that the nail game and the makeover machine look up, with
// the art and sounds of the downloaded "zebb_art" and "zebb_stage_sound" keys (built by
// makeover-content, served on loopback).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "ToolsSupport.h"
#include "app/GameRegistration.h"
#include "game/characters/ZebboGameManager.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/NailFlag.h"
#include "game/stages/Shampoo.h"
#include "game/stages/TwoDimensionalContainer.h"
#include "game/stages/WashTrigger.h"
#include "game/touch/TouchReciever.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"

using namespace engine;
using namespace Tamsel::Dev;
namespace fs = std::filesystem;

namespace {

// Source folder with one subfolder per key, given by the build.
const fs::path kContent = MIRO_CONTENT_DIR;
// The game's template isn't stored with the downloaded content. Its path is made from that of a
// neighbouring game template by exchanging the file name.
const fs::path kGame = fs::path(MIRO_GAME_TEMPLATE).parent_path() / "ActivityZebb.json";

// Serves the two downloaded keys from a local server for the whole suite, and gives each test a
// new world that downloads them before a template is built. Templates are read straight from disk;
// the server supplies their art and sounds.
class ZebboTemplates : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_sources = std::make_unique<tools_test::TempDir>();
        const fs::path content = s_sources->path() / "content";
        fs::create_directories(content);
        // Copies just these two keys to a temporary folder, so a template that needs art from
        // another key finds nothing on the server and reports it as an error. The copy has to be
        // finished before the server opens the folder.
        for (const char* key : {"zebb_art", "zebb_stage_sound"}) fs::copy(kContent / key, content / key, fs::copy_options::recursive);
        s_server = std::make_unique<addressables_test::ContentServer>(content);
    }
    static void TearDownTestSuite() {
        // The server goes first because it serves files from the folder that the next line
        // deletes.
        s_server.reset();
        s_sources.reset();
    }
    void SetUp() override {
        TestWorld::SetUp();
        // Component types have to be registered before a template that uses them is instantiated,
        // and the remote path has to be set before the download starts.
        app::RegisterGameComponents();
        Addressables::SetRemoteLoadPath(s_server->base() + "/");
        auto op = Addressables::DownloadDependenciesAsync("lb_zebb");
        // The download completes while the engine runs, so the frames are pumped until it is done.
        // Reaching the end isn't enough: the status is checked separately, since a failed download
        // is also done.
        ASSERT_TRUE(addressables_test::RunUntil(engine(), [&] { return op.IsDone(); }));
        ASSERT_EQ(op.Status(), AsyncOperationStatus::Succeeded) << op.OperationException();
    }
    void TearDown() override {
        TestWorld::TearDown();
    }

    /// A key's template from content/ (or the game from the built-in resources), built without a
    /// single error line (a missing sprite, clip or reference would be one).
    GameObject* Make(const std::string& key, Transform* parent = nullptr) {
        // Content keys repeat their name as folder and file: "zebb_stage_1" is read from
        // zebb_stage_1/zebb_stage_1.json.
        const fs::path file = key == "ActivityZebb" ? kGame : kContent / key / (key + ".json");
        auto t = Template::FromFile(file.string(), key);
        // A fatal assertion can't be used in a function that returns a value, so a failed load is
        // recorded here and passed on as null. Callers that use the object must check it.
        EXPECT_TRUE(t) << file;
        if (!t) return nullptr;
        GameObject* go = t->Instantiate(parent);
        // The captured messages are not cleared here, so an error from an earlier template in the
        // same test appears again under the next key. The first report names the right one.
        for (const auto& e : Debug::Captured()) EXPECT_NE(e.type, LogType::Error) << key << ": " << e.message;
        return go;
    }
    static GameObject* Child(GameObject* go, int i) {
        // Accepts a null object and an index past the end, and returns null for both, so a missing
        // child turns into a failed check and not a crash.
        if (!go || i >= go->transform().childCount()) return nullptr;
        return &go->transform().GetChild(i)->gameObject();
    }
    // Keeps the order in which the scene lists the receivers, which is the touch order the stages
    // are checked for.
    static std::vector<std::string> ReceiverNames() {
        std::vector<std::string> out;
        for (TouchReciever* r : FindObjectsOfType<TouchReciever>()) out.push_back(r->gameObject().name);
        return out;
    }
    static void ExpectStates(Animator* a, const std::vector<std::string>& states, const std::string& who) {
        ASSERT_NE(a, nullptr) << who;
        // Each state is looked up on the base layer and reported by name, so one run shows all the
        // states that are missing.
        for (const auto& s : states) EXPECT_TRUE(a->HasState(0, s)) << who << " lacks " << s;
    }
    /// The first child of a stage object is the canvas the game moves to the "UI" layer.
    static void ExpectStageCanvas(GameObject* stage) {
        GameObject* first = Child(stage, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->GetComponent<Canvas>()) << stage->name;
    }
    /// Every element of a set holds `objects` objects, all switched off.
    static void ExpectSet(const std::vector<Element>& set, size_t objects, const std::string& who) {
        // The count is fatal because the loop says nothing about elements that aren't there.
        // Inside the loop a null entry and an object that starts switched on both fail.
        ASSERT_EQ(set.size(), 7u) << who;
        for (const Element& e : set) {
            EXPECT_EQ(e.gameObj.size(), objects) << who;
            for (const auto& go : e.gameObj) EXPECT_TRUE(go && !go->activeSelf()) << who;
        }
    }

    // Shared by the whole suite, because copying the files and starting a server for each test
    // would be needless work. Nothing in a test may change the served folder.
    static inline std::unique_ptr<tools_test::TempDir> s_sources;
    static inline std::unique_ptr<addressables_test::ContentServer> s_server;
};

TEST_F(ZebboTemplates, GameHoldsTheFrameworkSixColourSetsTheGuideAndItsDesk) {
    ASSERT_NE(Make("ActivityZebb"), nullptr);
    // No holder of the same name is created by this fixture, so here the search by name alone
    // finds the game's own manager.
    auto* zebbo = GameObject::Find("GameManager")->GetComponent<ZebboGameManager>();
    ASSERT_NE(zebbo, nullptr);
    // The six sets stand for the six nails, with seven colours in each. The placeholder is ruled
    // out too, since it would pass a plain null check.
    for (const auto* set : {&zebbo->Sprite_Set_1, &zebbo->Sprite_Set_2, &zebbo->Sprite_Set_3, &zebbo->Sprite_Set_4,
                            &zebbo->Sprite_Set_5, &zebbo->Sprite_Set_6}) {
        ASSERT_EQ(set->size(), 7u);
        for (const auto& s : *set) EXPECT_TRUE(s && s != Sprite::Placeholder());
    }
    EXPECT_EQ(zebbo->m_bgSprites.size(), 4u);
    EXPECT_EQ(zebbo->m_pageSprite.size(), 4u);
    ASSERT_TRUE(zebbo->m_wub && zebbo->m_TTouch && zebbo->m_bg);
    ExpectStates(zebbo->m_wub->GetComponentInChildren<Animator>(true), {"wub_hi", "wub_talk", "wub_idle", "wub_out"}, "wub");
    EXPECT_TRUE(GameObject::Find("wub_desk"));
    ExpectStates(GameObject::Find("btn_check")->GetComponent<Animator>(), {"btn_check", "btn_check_tap", "btn_check_tap2"},
                 "btn_check");
}

// Checks the character used for both washing and drilling. Its nails must be present but closed,
// so that washing can't start to break them.
TEST_F(ZebboTemplates, WashingZebboHasItsDirtSpotsTailAndSixNailsWithTwoLayersEach) {
    GameObject* zebbo = Make("zebb_character_0");
    ASSERT_NE(zebbo, nullptr);
    ExpectStates(zebbo->GetComponent<Animator>(),
                 {"hi", "zebbo_idle", "zebbo_curious", "zebbo_happy", "zebbo_drill_01", "zebbo_drill_02"}, "zebb_character_0");
    auto* container = zebbo->GetComponent<Container>();
    ASSERT_TRUE(container && container->objs.size() == 2u);
    for (const auto& o : container->objs) EXPECT_TRUE(o && !o->activeSelf()) << "shown by the opening";
    EXPECT_TRUE(GameObject::Find("tail"));
    EXPECT_TRUE(GameObject::Find("fx_bubble_group"));
    EXPECT_GE(FindObjectsOfType<WashTrigger>().size(), 8u);
    auto nails = FindObjectsOfType<DrilTrigger>();
    // Six nails with two layers each give the twelve layers that fill the drilling bar. Another
    // number of nails would leave the bar short or fill it early.
    ASSERT_EQ(nails.size(), 6u);
    for (DrilTrigger* nail : nails) {
        const std::string who = nail->gameObject().name;
        // A nail breaks in two steps: three outer pieces, then two inner ones. Each piece needs
        // its own animator with the "crack" state, because they are separate objects.
        EXPECT_EQ(nail->outer.size(), 3u) << who;
        EXPECT_EQ(nail->inner.size(), 2u) << who;
        for (const auto* layer : {&nail->outer, &nail->inner})
            for (const auto& piece : *layer) ExpectStates(piece.get(), {"crack"}, who);
        auto* box = nail->GetComponent<BoxCollider2D>();
        ASSERT_NE(box, nullptr) << who;
        EXPECT_FALSE(box->enabled()) << "closed until the drilling stage";
        // The size is checked although the collider is off, since it is what the child has to hit
        // once the stage opens the nails.
        EXPECT_GE(std::min(box->size.x, box->size.y), 120.f) << who;
        // The shine is found by position as the third child, so the order of a nail's children has
        // to stay as it is.
        ASSERT_NE(Child(&nail->gameObject(), 2), nullptr) << who;
        EXPECT_FALSE(Child(&nail->gameObject(), 2)->activeSelf()) << "the clean nail's shine waits";
    }
}

// Checks both tool stages with the character in the scene, as in the game. A receiver on the
// character would therefore spoil the lists of tools.
TEST_F(ZebboTemplates, ToolStagesListTheirFirstToolFirstAndTheDrillsShakeTheirBits) {
    GameObject* manager = GameObject::Create("GameManager");
    Make("zebb_character_0", &manager->transform());
    GameObject* wash = Make("zebb_stage_1", &manager->transform());
    ExpectStageCanvas(wash);
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"foam", "shower"}));
    EXPECT_TRUE(GameObject::Find("foam")->GetComponent<Shampoo>());
    EXPECT_TRUE(GameObject::Find("foam")->transform().Find("WashPhysics"));
    EXPECT_TRUE(GameObject::Find("shower")->transform().Find("ShowerPhysics"));
    Destroy(wash);
    // The stage is removed when the frame ends. Without this step the washing tools would still be
    // listed with the drills.
    RunFrames(1);

    GameObject* drill = Make("zebb_stage_2", &manager->transform());
    ExpectStageCanvas(drill);
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"fast", "basic"}));
    // Ties each drill to its contact area and level. These area names are the same strings the
    // manager's drilling handler gets: "Fast" counts towards the fast share, "Free" only towards
    // the bar.
    for (auto [name, contact, level] : {std::tuple{"fast", "Fast", 1}, std::tuple{"basic", "Free", 0}}) {
        GameObject* tool = GameObject::Find(name);
        EXPECT_EQ(tool->GetComponent<ToolObject>()->toolLevel, level) << name;
        Transform* area = tool->transform().Find(contact);
        ASSERT_NE(area, nullptr) << name;
        EXPECT_TRUE(area->gameObject().GetComponent<NailFlag>()) << name;
        // The nail shakes the first child of the contact area's parent: the drill's bit.
        EXPECT_EQ(tool->transform().GetChild(0)->gameObject().name, "tip") << name;
        // The bit has to rest exactly at its parent's origin before it is shaken.
        EXPECT_EQ(tool->transform().GetChild(0)->localPosition(), Vector3{}) << name;
    }
    EXPECT_TRUE(GameObject::Find("Slider"));
}

TEST_F(ZebboTemplates, ColouringListsSixBigNailsInOrderEachWithItsEffectAndOutlineMark) {
    GameObject* manager = GameObject::Create("GameManager");
    // Repeats the scale of the game's own manager, so world positions multiplied by 100 are pixels
    // again. The character's offset on the line after next is in those pixels too.
    manager->transform().SetLocalScale({0.01f, 0.01f, 1});
    GameObject* zebbo = Make("zebb_character_3", &manager->transform());
    zebbo->transform().SetLocalPosition({-362, -125, 0});
    ExpectStageCanvas(Make("zebb_stage_3", &manager->transform()));
    const auto receivers = FindObjectsOfType<TouchReciever>();
    // Both the character and the stage are in the scene by now, so six means that the stage adds
    // no receiver of its own.
    ASSERT_EQ(receivers.size(), 6u);
    for (size_t i = 0; i < receivers.size(); ++i) {
        GameObject& nail = receivers[i]->gameObject();
        // The list position has to equal the number in the name, because it decides which nail a
        // touch colours.
        EXPECT_EQ(nail.name, "nail_" + std::to_string(i));
        EXPECT_TRUE(nail.GetComponent<SpriteRenderer>());
        ASSERT_NE(Child(&nail, 0), nullptr);
        EXPECT_GT(Child(&nail, 0)->transform().childCount(), 0) << "the colour effect's sprites";
        // Goes up from the nail to its finger, whose second child is the outline mark. The mark is
        // a sibling of the nail, not one of its children.
        GameObject* finger = &nail.transform().parent()->gameObject();
        GameObject* line = Child(finger, 1);
        ASSERT_NE(line, nullptr) << nail.name;
        // A negative horizontal scale flips the mark, so nails 0 to 2 keep 1 and nails 3 to 5 have
        // -1.
        EXPECT_EQ(line->transform().localScale().x, i < 3 ? 1.f : -1.f) << "marks of nails 3 to 5 are mirrored";
        auto* box = nail.GetComponent<BoxCollider2D>();
        EXPECT_GE(std::min(box->size.x, box->size.y), 120.f);
    }
    // The tutorial taps at (-630, -100) in the game's pixels: that is the third nail.
    const Vector3 third = receivers[2]->transform().position() * 100.f;
    EXPECT_LT(Vector2::Distance({third.x, third.y}, {-630, -100}), 70.f);
    auto* sets = zebbo->GetComponent<TwoDimensionalContainer>();
    ASSERT_NE(sets, nullptr);
    // Each nail art has one object per nail, hence six. The ending character has twelve.
    ExpectSet(sets->SetOne, 6, "nail art");
    ASSERT_EQ(sets->SetTwo.size(), 7u);
    ExpectStates(zebbo->GetComponent<Animator>(), {"zebbo_idle", "zebbo_curious", "hi"}, "zebb_character_3");
    GameObject* colours = GameObject::Find("HairContent");
    ASSERT_EQ(colours->transform().childCount(), 7);
    for (Transform* b : colours->transform().children())
        EXPECT_TRUE(b->gameObject().GetComponent<ButtonInfo>() && b->gameObject().GetComponent<Button>());
}

// Covers the last stage and the character that replaces the others at the end. Both are made
// without a parent, since nothing here depends on position.
TEST_F(ZebboTemplates, ItemsAndTheEndingCharacterHoldEverySetStateAndTheNamedTapReceiver) {
    ExpectStageCanvas(Make("zebb_stage_4"));
    for (const char* name : {"ItemPanel", "AcsrContent", "ClothesPanel", "ClothesContent", "Page1Btn", "Page2Btn", "Page1Image",
                             "Page2Image"})
        EXPECT_TRUE(GameObject::Find(name)) << name;
    EXPECT_EQ(GameObject::Find("AcsrContent")->transform().childCount(), 7);
    EXPECT_EQ(GameObject::Find("ClothesContent")->transform().childCount(), 7);

    GameObject* ending = Make("zebb_character_ending");
    ASSERT_NE(ending, nullptr);
    auto* container = ending->GetComponent<Container>();
    ASSERT_TRUE(container);
    // Two renderers per nail in nail order: entries 0 and 1 belong to the first nail, 10 and 11 to
    // the last. The order counts, because the ending colours them by position.
    ASSERT_EQ(container->sprites.size(), 12u);
    for (const auto& r : container->sprites) EXPECT_TRUE(r);
    ASSERT_EQ(container->objs.size(), 1u);
    EXPECT_FALSE(container->objs[0]->activeSelf());
    auto* sets = ending->GetComponent<TwoDimensionalContainer>();
    ASSERT_NE(sets, nullptr);
    // Twelve objects per art match the twelve nail renderers, so every drawn nail has its own
    // piece of art.
    ExpectSet(sets->SetOne, 12, "the ending's nail art");
    ASSERT_EQ(sets->SetTwo.size(), 7u);
    // The three endings and three taps go together by their digit: zebbo_nail_ending_02 needs
    // ending_tap_02. Adding a variant means adding both.
    ExpectStates(GameObject::Find("zebbo_nail_acsr_ending")->GetComponent<Animator>(),
                 {"zebbo_nail_ending_01", "zebbo_nail_ending_02", "zebbo_nail_ending_03", "ending_tap_01", "ending_tap_02",
                  "ending_tap_03"},
                 "zebbo_nail_acsr_ending");
    GameObject* tap = GameObject::Find(ZebboGameManager::kEndingTouchName);
    // The receiver is looked up by a fixed name, and it has to lie inside the ending character so
    // that it arrives together with it.
    ASSERT_TRUE(tap && tap->GetComponent<TouchReciever>() && tap->transform().IsChildOf(ending->transform()));
}

}  // namespace
