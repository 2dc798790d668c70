// The face game's templates as the game finds its way around them: every object, child index,
// animator state and touch order that the face game and the makeover machine look up, with the
// art and sounds of the downloaded "tuvi_art" and "tuvi_stage_sound" keys (built by
// makeover-content, served on loopback), and touch targets a small finger can hit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CharacterTemplates.h"
#include "game/characters/TuviGameManager.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DryTrigger.h"
#include "game/stages/Shampoo.h"
#include "game/stages/TwoDimensionalContainer.h"
#include "game/stages/WashTrigger.h"
#include "game/touch/TouchReciever.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace engine;
using namespace Tamsel::Dev;
namespace fs = std::filesystem;

namespace {

// Compared with the smaller side of a collider or rect as written in the template, with no
// transform scale applied. A 200 x 110 target therefore fails on its 110 side, however wide it is.
constexpr float kFinger = 120;  // reference pixels at 1920x1080

// Constants the shared fixture takes as a template argument, so they are fixed at compile time.
// The game template's path comes from a build macro, and the other values are plain keys.
struct Tuvi {
    static constexpr const char* kPrefix = "tuvi";
    static constexpr const char* kLabel = "lb_tuvi";
    static constexpr const char* kGameKey = "ActivityTuvi";
    static constexpr const char* kGameTemplate = TUVI_GAME_TEMPLATE;
};

class TuviTemplates : public character_templates::CharacterTemplates<Tuvi> {
protected:
    // The base set-up has to come first, since the holder is created on top of it. Characters and
    // stages are instantiated under this holder's transform. It shares its name with an object
    // inside the game template, so a search by name alone can't tell the two apart.
    void SetUp() override {
        CharacterTemplates::SetUp();
        manager = GameObject::Create("GameManager");
    }

    /// The face game sets the sorting layer of this canvas, so it must be there.
    static void ExpectFirstChildCanvas(GameObject* stage) {
        // A fatal assertion in a void helper leaves only the helper. The calling test goes on with
        // its own checks after a missing child is reported, and the null child is never
        // dereferenced here.
        ASSERT_NE(Child(stage, 0), nullptr);
        EXPECT_TRUE(Child(stage, 0)->GetComponent<Canvas>()) << stage->name;
    }
    static void ExpectFingerSized(GameObject& go) {
        // Starts at zero so that an object with neither a collider nor a rect fails the check
        // instead of slipping through. A collider takes precedence over the rect when an object
        // has both.
        Vector2 size{};
        if (auto* box = go.GetComponent<BoxCollider2D>())
            size = box->size;
        else if (auto* rect = dynamic_cast<RectTransform*>(&go.transform()))
            size = rect->sizeDelta();
        EXPECT_GE(std::min(size.x, size.y), kFinger) << go.name;
    }

    GameObject* manager = nullptr;
};

// Builds the whole game and walks from its manager to each thing wired to it. Counts are asserted
// before the loops that depend on them, because a loop over an empty list would pass without
// checking anything.
TEST_F(TuviTemplates, TheGameHoldsTheFaceGameAndFiveBubblesWiredToIt) {
    GameObject* game = Make("ActivityTuvi");
    ASSERT_NE(game, nullptr);
    Transform* found = game->transform().Find("GameManager");
    // A failed lookup is carried along as null through both lines, so a missing object and a
    // missing component end in the same assertion rather than in a crash.
    GameObject* gm = found ? &found->gameObject() : nullptr;
    auto* tuvi = gm ? gm->GetComponent<TuviGameManager>() : nullptr;  // (the fixture's own holder is another)
    ASSERT_NE(tuvi, nullptr);
    // At this scale a hundred template pixels make one world unit, so a 120-pixel target under the
    // manager is 1.2 units wide.
    EXPECT_FLOAT_EQ(gm->transform().localScale().x, 0.01f);
    ASSERT_EQ(tuvi->Sprite_Set_1.size(), 7u);  // one bubble per bath-bomb colour
    // The placeholder is a real sprite object, so a null check by itself would accept a picture
    // that was never found. Both conditions are needed.
    for (const auto& s : tuvi->Sprite_Set_1) EXPECT_TRUE(s && s != Sprite::Placeholder());
    EXPECT_EQ(tuvi->m_bgSprites.size(), 4u);
    EXPECT_EQ(tuvi->m_pageSprite.size(), 4u);
    ASSERT_TRUE(tuvi->m_wub && tuvi->m_TTouch && tuvi->m_bg);
    ExpectStates(tuvi->m_wub->GetComponentInChildren<Animator>(true), {"wub_hi", "wub_talk", "wub_idle", "wub_out"}, "wub");
    GameObject* check = GameObject::Find("btn_check");
    ASSERT_TRUE(check && check->GetComponent<TouchReciever>());
    ExpectFingerSized(*check);
    ExpectStates(check->GetComponent<Animator>(), {"btn_check", "btn_check_tap", "btn_check_tap2"}, "btn_check");

    // The bubble group is reached by position, not by name: it has to stay the first child of the
    // background. Inserting anything before it in the template breaks this lookup.
    GameObject* bubbles = Child(&tuvi->m_bg->gameObject(), 0);
    ASSERT_NE(bubbles, nullptr);
    EXPECT_FALSE(bubbles->activeSelf());
    ASSERT_EQ(bubbles->transform().childCount(), 5);
    for (Transform* b : bubbles->transform().children()) {
        GameObject& bubble = b->gameObject();
        auto* container = bubble.GetComponent<Container>();
        ASSERT_TRUE(container && !container->sprites.empty() && container->sprites[0]) << bubble.name;
        auto* anim = Child(&bubble, 0)->GetComponent<Animator>();
        ExpectStates(anim, {"bubble_idle", "bubble_pop"}, bubble.name);
        // Within a bubble the order of children matters too: child 0 carries the animation and
        // child 1 the button.
        GameObject* buttonObj = Child(&bubble, 1);
        ASSERT_TRUE(buttonObj && buttonObj->GetComponent<Button>());
        // Persistent listeners are the ones stored in the template. With none a press would do
        // nothing, and with two it would act twice, so the count has to be exactly one.
        EXPECT_EQ(buttonObj->GetComponent<Button>()->onClick.GetPersistentEventCount(), 1);
        auto* pop = buttonObj->GetComponent<BubbleButton>();
        ASSERT_NE(pop, nullptr);
        // Compares identity, not mere presence. A bubble duplicated in the template could still
        // point at its sibling's animator, which is not null but would pop the wrong bubble.
        EXPECT_EQ(pop->m_anim.get(), anim);
        EXPECT_EQ(pop->m_game.get(), tuvi);
        ExpectFingerSized(*buttonObj);
    }
}

// Checks the character that serves both washing and brushing, then the two stages one after the
// other. The character stays in the scene all the way through, so a touch receiver on it would
// show up in the lists of both stages.
TEST_F(TuviTemplates, WashingAndBrushingTuviHasEveryPartStateAndToolInPlace) {
    GameObject* tuvi = Make("tuvi_character_0", &manager->transform());
    ASSERT_NE(tuvi, nullptr);
    ExpectStates(tuvi->GetComponent<Animator>(),
                 {"hi", "tuvi_idle", "tuvi_curious", "tuvi_idle_wash", "tuvi_curious_wash", "tuvi_idle_toothbrush",
                  "tuvi_react_01", "tuvi_react_02", "tuvi_react_03", "tuvi_tooth_01", "tuvi_tooth_02"},
                 "tuvi_character_0");
    ASSERT_NE(Child(tuvi, 1), nullptr);
    EXPECT_FALSE(Child(tuvi, 1)->activeSelf());  // the clean look, shown when washing ends
    // The foam half of the bar needs 0.4 x 27 washes from spots before the bar fills by itself.
    EXPECT_GE(FindObjectsOfType<WashTrigger>().size(), 11u);
    GameObject* germs = GameObject::Find("germs");
    ASSERT_NE(germs, nullptr);
    ASSERT_EQ(germs->transform().childCount(), 3);
    for (Transform* g : germs->transform().children())
        ExpectStates(g->gameObject().GetComponent<Animator>(), {"tuvi_germ_out"}, g->gameObject().name);
    GameObject* mouth = GameObject::Find("mouth");
    ASSERT_TRUE(mouth && Child(mouth, 0));
    EXPECT_FALSE(Child(mouth, 0)->activeSelf());
    GameObject* target = GameObject::Find("Trigger");  // what the brushes touch
    ASSERT_TRUE(target && target->GetComponent<BoxCollider2D>());

    GameObject* wash = Make("tuvi_stage_1", &manager->transform());
    ASSERT_NE(wash, nullptr);
    ExpectFirstChildCanvas(wash);
    // The whole list is compared, so an extra receiver, a missing one or a swapped pair fails. The
    // order matters as much as the names: foam comes first, the shower second.
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"foam", "shower"}));
    EXPECT_TRUE(GameObject::Find("foam")->GetComponent<Shampoo>());
    // The search starts at the tool, so the contact area has to hang below the tool it belongs to.
    // An area of the right name elsewhere in the stage doesn't count.
    EXPECT_TRUE(GameObject::Find("foam")->transform().Find("WashPhysics"));
    EXPECT_TRUE(GameObject::Find("shower")->transform().Find("ShowerPhysics"));
    EXPECT_EQ(GameObject::Find("shower")->transform().parent()->gameObject().name, "ShowerGroup");
    ASSERT_TRUE(GameObject::Find("Slider") && GameObject::Find("Slider")->GetComponent<Slider>());
    for (TouchReciever* r : FindObjectsOfType<TouchReciever>()) ExpectFingerSized(r->gameObject());
    Destroy(wash);
    // Destruction takes effect as the frame ends. Without this frame foam and shower would still
    // be listed beside the two brushes, and the comparison of names below would fail.
    RunFrames(1);

    GameObject* brush = Make("tuvi_stage_2", &manager->transform());
    ASSERT_NE(brush, nullptr);
    ExpectFirstChildCanvas(brush);
    EXPECT_EQ(Child(brush, 0)->name, "ImageUp");
    EXPECT_EQ(ReceiverNames(), (std::vector<std::string>{"electric", "plain"}));
    EXPECT_EQ(GameObject::Find("electric")->GetComponent<ToolObject>()->toolLevel, 1);
    // The two brushes differ by the name of their contact area: the electric one has "Fast", the
    // plain one "Free".
    EXPECT_TRUE(GameObject::Find("electric")->transform().Find("Fast"));
    EXPECT_TRUE(GameObject::Find("plain")->transform().Find("Free"));
    EXPECT_TRUE(brush->GetComponent<DryTrigger>());
    // Instantiating adds the "(Clone)" suffix, so the root object in the template itself has to be
    // called tuvi_stage_2.
    EXPECT_EQ(brush->name, "tuvi_stage_2(Clone)");  // the trigger waits for this name
    for (TouchReciever* r : FindObjectsOfType<TouchReciever>()) ExpectFingerSized(r->gameObject());
}

// Seven colours have to agree in three places: the waters in the character's container, the bombs
// on the stage and the colour buttons. Adding or removing a colour means changing all three.
TEST_F(TuviTemplates, TheBathHasABombAndAWaterForEverySevenColours) {
    GameObject* tuvi = Make("tuvi_character_3", &manager->transform());
    GameObject* stage = Make("tuvi_stage_3", &manager->transform());
    ASSERT_TRUE(tuvi && stage);
    ExpectFirstChildCanvas(stage);
    EXPECT_TRUE(ReceiverNames().empty());  // no paint locations: the colour goes into the bath
    auto* container = tuvi->GetComponent<Container>();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->objs.size(), 7u);
    for (const auto& o : container->objs) EXPECT_TRUE(o && !o->activeSelf());
    GameObject* bombs = GameObject::Find("bathbomb");
    ASSERT_NE(bombs, nullptr);
    EXPECT_EQ(bombs->transform().childCount(), 7);
    GameObject* colours = GameObject::Find("HairContent");
    ASSERT_TRUE(colours && colours->transform().childCount() == 7);
    for (Transform* b : colours->transform().children()) {
        auto* info = b->gameObject().GetComponent<ButtonInfo>();
        ASSERT_TRUE(info && b->gameObject().GetComponent<Button>());
        // The seven buttons carry one and the same list name, so a button copied from another
        // stage with its old name is caught here.
        EXPECT_EQ(info->listName, "tuvi_bathbomb_select");
        ExpectFingerSized(b->gameObject());
    }
    EXPECT_TRUE(tuvi->GetComponent<Animator>());
}

TEST_F(TuviTemplates, TheVanityHasSevenAccessoriesAndSevenPaintingsWiredToTuvisSets) {
    GameObject* tuvi = Make("tuvi_character_4", &manager->transform());
    GameObject* stage = Make("tuvi_stage_4", &manager->transform());
    ASSERT_TRUE(tuvi && stage);
    ExpectFirstChildCanvas(stage);
    ExpectStates(tuvi->GetComponent<Animator>(), {"tuvi_idle", "tuvi_idle_acsr", "tuvi_end_01", "tuvi_end_02", "tuvi_end_03"},
                 "tuvi_character_4");
    auto* sets = tuvi->GetComponent<TwoDimensionalContainer>();
    ASSERT_NE(sets, nullptr);
    // Loops over pointers so both sets go through the same checks without being copied.
    for (const auto* set : {&sets->SetOne, &sets->SetTwo}) {
        ASSERT_EQ(set->size(), 7u);
        for (const Element& e : *set) {
            // An element may hold several objects, and an element with none would pass the loop
            // below unnoticed.
            ASSERT_FALSE(e.gameObj.empty());
            for (const auto& o : e.gameObj) EXPECT_TRUE(o && !o->activeSelf());
        }
    }
    for (const char* name : {"ItemPanel", "AcsrContent", "ClothesPanel", "ClothesContent", "Page1Btn", "Page2Btn",
                             "Page1Image", "Page2Image"})
        EXPECT_TRUE(GameObject::Find(name)) << name;
    // Both lists need seven buttons, matching the seven elements in each of the character's two
    // sets.
    for (const char* list : {"AcsrContent", "ClothesContent"}) {
        GameObject* buttons = GameObject::Find(list);
        ASSERT_EQ(buttons->transform().childCount(), 7) << list;
        for (Transform* b : buttons->transform().children()) {
            auto* info = b->gameObject().GetComponent<ButtonInfo>();
            ASSERT_TRUE(info && info->ItemImage) << b->gameObject().name;
            ExpectFingerSized(b->gameObject());
        }
    }
}

}  // namespace
