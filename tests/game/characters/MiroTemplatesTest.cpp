// The hair game's templates as the game finds its way around them: every object, child index,
// animator state and touch order that the game and the makeover machine look up, with the art of
// the downloaded "miro_art" and "miro_stage_sound" keys (built by makeover-content, served on
// loopback).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CharacterTemplates.h"
#include "game/characters/ActionInAnimation.h"
#include "game/characters/MiroGameManager.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DryTrigger.h"
#include "game/stages/Shampoo.h"
#include "game/stages/WashTrigger.h"
#include "game/touch/TouchReciever.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "shell/scroll/InfiniteScrollRect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

using namespace engine;
using namespace Tamsel::Dev;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = MIRO_CONTENT_DIR;
// Order matters here: entry k is matched against child k of parts_body in the dressing test, and
// entry 0 is the only look switched on in the template. The same names also build the expected
// animator states, so a ninth look needs a child, its states and new counts.
const std::vector<std::string> kLooks = {"basic", "sailor", "princess", "overall", "raincoat", "sport", "tutu", "pajama"};

// Settings handed to the CharacterTemplates fixture as a type argument. They are static constants,
// so the fixture can read them without an object of this type.
struct Miro {
    static constexpr const char* kPrefix = "miro";
    static constexpr const char* kLabel = "lb_miro";
    static constexpr const char* kGameKey = "ActivityMiro";
    static constexpr const char* kGameTemplate = MIRO_GAME_TEMPLATE;
};

using MiroTemplates = character_templates::CharacterTemplates<Miro>;

// Builds the whole game from its template and then follows the manager's own fields, so a
// reference that was not wired shows up here as well as a missing object.
TEST_F(MiroTemplates, GameHoldsTheFrameworkGuideButtonHandAndBackgroundsInPixels) {
    GameObject* game = Make("ActivityMiro");
    ASSERT_NE(game, nullptr);
    GameObject* manager = GameObject::Find("GameManager");
    ASSERT_NE(manager, nullptr);
    // At this scale 100 local pixels make one world unit, so a child at x = -534 stands at -5.34
    // while the manager is at the origin. The opening tap test sets the same scale by hand.
    EXPECT_FLOAT_EQ(manager->transform().localScale().x, 0.01f);
    auto* miro = manager->GetComponent<MiroGameManager>();
    ASSERT_NE(miro, nullptr);
    for (const auto* set : {&miro->Sprite_Set_1, &miro->Sprite_Set_2, &miro->Sprite_Set_3}) {
        ASSERT_EQ(set->size(), 7u);
        for (const auto& s : *set) EXPECT_TRUE(s && s != Sprite::Placeholder());
    }
    EXPECT_EQ(miro->m_bgSprites.size(), 4u);
    EXPECT_EQ(miro->m_pageSprite.size(), 4u);
    ASSERT_TRUE(miro->m_wub && miro->m_TTouch && miro->m_bg);
    ExpectStates(miro->m_wub->GetComponentInChildren<Animator>(true), {"wub_hi", "wub_talk", "wub_idle", "wub_out"}, "wub");
    // The ending lights up the background's first child and restarts its two children.
    GameObject* endingFx = Child(&miro->m_bg->gameObject(), 0);
    ASSERT_NE(endingFx, nullptr);
    EXPECT_FALSE(endingFx->activeSelf());
    EXPECT_EQ(endingFx->transform().childCount(), 2);
    GameObject* check = GameObject::Find("btn_check");
    ASSERT_TRUE(check && check->GetComponent<TouchReciever>() && check->GetComponent<Collider2D>());
    ExpectStates(check->GetComponent<Animator>(), {"btn_check", "btn_check_tap", "btn_check_tap2"}, "btn_check");
    EXPECT_EQ(miro->m_TTouch->transform().childCount(), 2);
}

TEST_F(MiroTemplates, WashingMiroHasItsSpotsDropsEffectsAndEveryStateInPlace) {
    GameObject* miro = Make("miro_character_0");
    ASSERT_NE(miro, nullptr);
    EXPECT_EQ(miro->name, "miro_character_0(Clone)");  // the drying stage finds it by this name
    ExpectStates(miro->GetComponentInChildren<Animator>(true),
                 {"hi", "miro_idle", "miro_idle_water", "miro_curious", "miro_curious_water", "miro_react_01",
                  "miro_react_02", "miro_react_03", "miro_react_04", "miro_react_05", "miro_dry_01", "miro_dry_02",
                  "miro_dry_L_01", "miro_dry_R_01"},
                 "miro_character_0");
    auto* container = miro->GetComponentInChildren<Container>(true);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->sprites.size(), 5u);
    for (const auto& s : container->sprites) EXPECT_TRUE(s);
    // Child 2 is the basic dryer's air, child 3 the clean shine: both wait switched off.
    for (int i : {2, 3}) {
        ASSERT_NE(Child(miro, i), nullptr);
        EXPECT_FALSE(Child(miro, i)->activeSelf()) << i;
    }
    EXPECT_GE(FindObjectsOfType<WashTrigger>().size(), 6u);
    // A spot pops with the sound table's bubble, named by its address in the downloaded bundle.
    for (WashTrigger* spot : FindObjectsOfType<WashTrigger>()) {
        auto* sfx = spot->GetComponent<ActionInAnimation>();
        // The conditions run left to right, so element 0 is read only when the component exists
        // and its list holds exactly one clip. The ASSERT also protects the name lookup below.
        ASSERT_TRUE(sfx && sfx->m_lstAudioClip.size() == 1u && sfx->m_lstAudioClip[0]);
        EXPECT_EQ(sfx->m_lstAudioClip[0]->name(), "BubblePop");
    }
    GameObject* hair = GameObject::Find("hair_02");
    ASSERT_NE(hair, nullptr);
    // Searched below hair_02 and not by a global lookup, so an object called water elsewhere in
    // the scene cannot be taken for it.
    Transform* water = hair->transform().Find("water");
    ASSERT_NE(water, nullptr);
    EXPECT_FALSE(water->gameObject().activeSelf());
    // With no drops the loop below would pass without checking anything, so an empty group has to
    // fail first.
    ASSERT_GT(water->childCount(), 0);
    for (Transform* drop : water->children()) {
        auto* r = drop->gameObject().GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->color.a, 1.f);
    }
    EXPECT_TRUE(GameObject::Find("fx_bubble_group"));
    EXPECT_TRUE(GameObject::Find("Trigger"));
}

// The manager here is a bare object that only serves as parent. Both tool stages are checked under
// the same Miro, one after the other, and the receivers are compared as a full ordered list: a
// swapped, missing or extra one fails.
TEST_F(MiroTemplates, ToolStagesListTheirFirstToolFirstWithItsContactArea) {
    GameObject* manager = GameObject::Create("GameManager");
    Make("miro_character_0", &manager->transform());
    GameObject* wash = Make("miro_stage_1", &manager->transform());
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"foam", "shower"}));
    GameObject* foam = GameObject::Find("foam");
    EXPECT_TRUE(foam->GetComponent<Shampoo>() && foam->GetComponent<ToolObject>());
    EXPECT_TRUE(foam->transform().Find("WashPhysics"));
    EXPECT_TRUE(GameObject::Find("shower")->transform().Find("ShowerPhysics"));
    EXPECT_TRUE(GameObject::Find("ShowerGroup"));
    auto* bar = GameObject::Find("Slider")->GetComponent<Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->interactable());
    ASSERT_GE(bar->transform().childCount(), 6);
    EXPECT_TRUE(Child(&bar->gameObject(), 2)->activeSelf());
    EXPECT_FALSE(Child(&bar->gameObject(), 3)->activeSelf());
    EXPECT_FALSE(Child(&bar->gameObject(), 5)->activeSelf());
    // Destroying takes effect with the frame that follows. Without it foam and shower could still
    // be listed among the receivers of the drying stage.
    Destroy(wash);
    RunFrames(1);

    GameObject* dry = Make("miro_stage_2", &manager->transform());
    ASSERT_NE(dry, nullptr);
    // fast comes first although its tool level is 1 and basic has 0, so the list order and the
    // level are separate things to keep right.
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"fast", "basic"}));
    GameObject* fast = GameObject::Find("fast");
    EXPECT_EQ(fast->GetComponent<ToolObject>()->toolLevel, 1);
    EXPECT_EQ(GameObject::Find("basic")->GetComponent<ToolObject>()->toolLevel, 0);
    EXPECT_TRUE(fast->transform().Find("Fast"));
    EXPECT_TRUE(GameObject::Find("basic")->transform().Find("Free"));
    // The bar of the drying stage is raised above the tools through its canvas "ImageUp".
    EXPECT_TRUE(GameObject::Find("ImageUp"));
    EXPECT_TRUE(dry->GetComponent<DryTrigger>());
}

// Uses another Miro template than washing does, and this time the receivers are her strands: the
// stage itself must not add any, or the exact list breaks.
TEST_F(MiroTemplates, ColouringListsTheStrandsInOrderWithMarksEffectsAndSevenColours) {
    GameObject* manager = GameObject::Create("GameManager");
    Make("miro_character_3", &manager->transform());
    Make("miro_stage_3", &manager->transform());
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"strand_0", "strand_1", "strand_2"}));
    for (TouchReciever* r : FindObjectsOfType<TouchReciever>()) {
        EXPECT_TRUE(r->GetComponent<SpriteRenderer>()) << r->gameObject().name;
        EXPECT_GT(r->transform().childCount(), 0) << "the colour effect of " << r->gameObject().name;
    }
    GameObject* lines = GameObject::Find("miro_hair_line");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->transform().childCount(), 3);
    GameObject* colours = GameObject::Find("HairContent");
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->transform().childCount(), 7);
    for (Transform* b : colours->transform().children())
        EXPECT_TRUE(b->gameObject().GetComponent<ButtonInfo>() && b->gameObject().GetComponent<Button>());
    ExpectStates(GameObject::Find("miro_character_3(Clone)")->GetComponent<Animator>(), {"miro_idle"}, "miro_character_3");
    // The colours are the content of a scrolling list (whose movement ends the tutorial), and each
    // button can show that it is the chosen one.
    auto* list = colours->GetComponentInParent<InfiniteScrollRect>();
    ASSERT_NE(list, nullptr);
    // transform() gives the base type, so the cast makes the two pointers comparable. It yields
    // null for a plain Transform, which then does not match a content that is set.
    EXPECT_EQ(list->content.get(), dynamic_cast<RectTransform*>(&colours->transform()));
    EXPECT_TRUE(list->vertical);
    for (Transform* b : colours->transform().children()) EXPECT_TRUE(b->Find("chosen")) << b->gameObject().name;
}

TEST_F(MiroTemplates, TheColourStagesOpeningTapLandsOnAStrand) {
    // Miro where the colour stage puts her; the tap is shown at (-440, 440) of the interface,
    // which is the game's pixels (both 1920x1080 from the centre).
    GameObject* manager = GameObject::Create("GameManager");
    // Same scale as the real manager. The tap (-440, 440) becomes (-4.4, 4.4) in the world and
    // Miro's origin (-5.34, -1.7), so the tap falls 94 pixels right of and 610 above her origin.
    manager->transform().SetLocalScale({0.01f, 0.01f, 1});
    GameObject* miro = Make("miro_character_3", &manager->transform());
    miro->transform().SetLocalPosition({-534, -170, 0});
    RunFrames(2);
    const Vector2 tap = manager->transform().TransformPoint(Vector2{-440, 440});
    TouchReciever* first = nullptr;
    // Colliders without a receiver are passed over, and the first one that has a receiver decides.
    // If none has, the last assignment leaves first null and the ASSERT reports it.
    for (Collider2D* c : Physics2D::OverlapPointAll(tap))
        if ((first = c->GetComponent<TouchReciever>())) break;
    ASSERT_NE(first, nullptr) << "the tap hits no receiver";
    // rfind with start 0 can only match at the beginning, so this is a prefix test: strand_2 gives
    // 0, while a name with the prefix further in gives npos.
    EXPECT_EQ(first->gameObject().name.rfind("strand_", 0), 0u) << first->gameObject().name;
}

// Needs the whole game, since the manager and the check button come from its template. The
// receiver order is checked first, then the interface objects, the body looks, the accessories and
// the two button lists.
TEST_F(MiroTemplates, DressingHasEveryLookAndAccessoryWithTheirStatesAndTheEndingTapGoesToMiro) {
    Make("ActivityMiro");
    GameObject* manager = GameObject::Find("GameManager");
    GameObject::Find("btn_check")->SetActive(true);  // the ending shows it before it lists the receivers
    Make("miro_character_4", &manager->transform());
    Make("miro_stage_4", &manager->transform());
    ASSERT_FALSE(ReceiverNames().empty());
    // The first entry is the one that matters: the check button is switched on as well, yet Miro
    // has to come ahead of it.
    EXPECT_EQ(ReceiverNames().front(), "miro_character_4(Clone)");

    for (const char* name : {"miro_head_basic", "miro_body_basic", "miro_acsr_basic", "fx_acsr", "fx_body",
                             "fx_miro_out", "ItemPanel", "AcsrContent", "ClothesPanel", "ClothesContent", "Page1Btn",
                             "Page2Btn", "Page1Image", "Page2Image"})
        EXPECT_TRUE(GameObject::Find(name)) << name;
    std::vector<std::string> poses{"out"};
    // Two states for each of the eight looks plus out make 17, for example tap_sailor and
    // ending_sailor. The head and every body must know all of them, whichever look they show.
    for (const auto& look : kLooks) poses.insert(poses.end(), {"tap_" + look, "ending_" + look});
    ExpectStates(GameObject::Find("miro_head_basic")->GetComponent<Animator>(), poses, "miro_head_basic");

    GameObject* clothes = GameObject::Find("parts_body");
    ASSERT_EQ(clothes->transform().childCount(), 8);
    for (int k = 0; k < 8; ++k) {
        GameObject* look = Child(clothes, k);
        // The game takes the look's suffix from the name past its first ten characters.
        EXPECT_EQ(look->name.substr(10), kLooks[k]);
        EXPECT_EQ(look->activeSelf(), k == 0);
        ExpectStates(look->GetComponent<Animator>(), poses, look->name);
        ASSERT_NE(Child(look, 1), nullptr) << "the ending effect of " << look->name;
    }
    GameObject* acsr = GameObject::Find("acsr");
    ASSERT_EQ(acsr->transform().childCount(), 8);
    std::vector<std::string> acsrStates{"out"};
    // Three states for each look plus out make 25. Each of the eight accessories is checked
    // against the full set, so 200 states are looked up.
    for (const auto& look : kLooks)
        acsrStates.insert(acsrStates.end(), {"tap_" + look, "tap_body_" + look, "ending_" + look});
    for (Transform* a : acsr->transform().children()) ExpectStates(a->gameObject().GetComponent<Animator>(), acsrStates, a->gameObject().name);

    auto* container = GameObject::Find("miro_character_4(Clone)")->GetComponent<Container>();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->sprites.size(), 3u);
    for (const char* list : {"AcsrContent", "ClothesContent"}) {
        GameObject* buttons = GameObject::Find(list);
        ASSERT_EQ(buttons->transform().childCount(), 7) << list;
        auto* scroll = buttons->GetComponentInParent<InfiniteScrollRect>();
        ASSERT_NE(scroll, nullptr) << list;
        EXPECT_EQ(scroll->content.get(), dynamic_cast<RectTransform*>(&buttons->transform())) << list;
        for (Transform* b : buttons->transform().children()) {
            auto* info = b->gameObject().GetComponent<ButtonInfo>();
            ASSERT_TRUE(info && b->gameObject().GetComponent<Button>());
            EXPECT_TRUE(info->ItemImage) << b->gameObject().name;
            EXPECT_TRUE(b->Find("chosen")) << b->gameObject().name;
        }
    }
}

}  // namespace
