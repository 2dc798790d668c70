/*
 * Exercises the effects, sounds and animation events that an ActionInAnimation sets off, then the
 * pool that gathers such components, the look switching of AnimatorObject, and the graphic and
 * list helpers. The tests build their objects in code or from small JSON templates, call the
 * component, move game time on with RunFor or RunFrames where it matters, and read back scene
 * roots, log lines and playing sources. A spawned effect is found as a root object named after its
 * template plus "(Clone)", so the names given to the templates matter to the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestWorld.h"
#include "game/characters/ActionInAnimation.h"
#include "game/characters/ActionInAnimationPool.h"
#include "game/characters/AnimatorObject.h"
#include "game/characters/AnimatorUtil.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/GraphicUtil.h"
#include "game/characters/IEnumerableUtil.h"
#include "media/OzSoundManager.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

using namespace engine;
using Tamsel::Dev::AnimatorObject;
using Tamsel::InteractiveCore::Utils::AnimatorUtil;
using Tamsel::InteractiveCore::Utils::GraphicUtil;
using Tamsel::InteractiveCore::Utils::IEnumerableUtil;

namespace {

std::shared_ptr<const Template> MakeTemplate(const std::string& name, const std::string& json) {
    // The JSON text is parsed right here; the file name is simply made up from the template's
    // name.
    return std::make_shared<const Template>(name, name + ".json", Json::parse(json));
}

/// An effect whose first child carries `childComponents` (a JSON list).
std::shared_ptr<const Template> Effect(const std::string& name, const std::string& childComponents) {
    // The components sit on the child "body", not on the root. The name is pasted into the JSON
    // unescaped, so it must not hold quotes or backslashes.
    return MakeTemplate(name, R"({"name": ")" + name + R"(", "children": [{"name": "body", "components": )" +
                                  childComponents + "}]}");
}

// Emission ends at 0.5 s and a particle lives 0.2 s, so the effect is over at about 0.7 s; the
// time checks below lie around that moment. The fixed seed keeps runs alike.
const char* kOneShot = R"([{"type": "ParticleSystem", "looping": false, "duration": 0.5, "startLifetime": 0.2,
                            "startSpeed": 0, "randomSeed": 1, "emission": {"rateOverTime": 20}}])";
// Differs from the one-shot effect in the looping flag alone, so a different outcome comes from
// that flag.
const char* kLooping = R"([{"type": "ParticleSystem", "looping": true, "duration": 0.5, "startLifetime": 0.2,
                            "startSpeed": 0, "randomSeed": 1, "emission": {"rateOverTime": 20}}])";
// With a length of one second, normalized time and elapsed seconds are the same number.
const char* kOneSecondAnimation = R"([{"type": "Animator", "states": [{"name": "pop", "length": 1.0}]}])";

// The clip is over after 0.1 s, so tests count its sources straight after the play call, with no
// RunFor between.
std::shared_ptr<const AudioClip> Tone(const std::string& name) {
    std::vector<float> samples(4800, 0.1f);  // 0.1 s mono at 48 kHz
    return AudioClip::FromSamples(name, 48000, 1, samples);
}

class ActionInAnimationTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // The rig template names ActionInAnimation as a type string, so the registration has to
        // come before a template is instantiated.
        Tamsel::Dev::RegisterCharacterEffectComponents();
    }

    // The component is added at once, so a pool that already exists collects the actor here, while
    // one created later does not.
    ActionInAnimation* MakeActor(const std::string& name = "actor") {
        GameObject* go = GameObject::Create(name);
        return go->AddComponent<ActionInAnimation>();
    }

    /// A root object of the active scene by name, active or not.
    GameObject* Root(const std::string& name) {
        // Returns the first match only. A test that expects several copies of one effect has to
        // walk the roots itself.
        for (GameObject* r : world().RootsOf(world().GetActiveScene().handle))
            if (r->name == name) return r;
        return nullptr;
    }

    /// The sources of the sound manager's pool that are playing `clip`.
    int PlayingSources(const std::string& clip) {
        auto* mgr = Tamsel::Util::OzSoundManager::InstanceIfExists();
        // No manager or no container counts as nothing playing.
        if (!mgr || !mgr->m_audioSourceContainer) return 0;
        int n = 0;
        for (const auto& entry : mgr->m_audioSourceContainer->GetAllAudioSoucre()) {
            AudioSource* s = entry.GetAudioSource().get();
            // Sources are counted, not names: the same clip started twice at once would give 2.
            if (s && s->clip() && s->clip()->name() == clip && s->isPlaying()) ++n;
        }
        return n;
    }
};

TEST_F(ActionInAnimationTest, ActiveFXSpawnsTheIndexedEffectAtItsAnchorOrAtTheOrigin) {
    ActionInAnimation* actor = MakeActor();
    actor->SetFXList({Effect("fxA", kOneShot), Effect("fxB", kOneShot), Effect("fxC", kOneShot)});
    // The number in the anchor's name is the effect's index, so this one serves ActiveFX(2).
    GameObject* anchor = GameObject::Create("fxObj_2");
    anchor->transform().SetPosition({3, -1.5f, 0});

    actor->ActiveFX(2);
    EXPECT_TRUE(HasLine("[Debug] call active fx"));
    GameObject* third = Root("fxC(Clone)");
    ASSERT_NE(third, nullptr) << LogText();
    EXPECT_EQ(third->transform().position(), (Vector3{3, -1.5f, 0}));
    EXPECT_TRUE(third->activeSelf());
    // Only the requested index may spawn, not the entries before it.
    EXPECT_EQ(Root("fxA(Clone)"), nullptr);

    // Without the anchor the same effect appears at the origin.
    anchor->SetActive(false);
    actor->ActiveFX(2);
    std::vector<GameObject*> copies;
    for (GameObject* r : world().RootsOf(world().GetActiveScene().handle))
        if (r->name == "fxC(Clone)") copies.push_back(r);
    // No time has passed, so the first copy is still there. Roots come in order of creation, which
    // makes copies[1] the newer one.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1]->transform().position(), (Vector3{0, 0, 0}));
}

TEST_F(ActionInAnimationTest, OneShotEffectIsDeactivatedWhenItStopsAndDestroyedHalfASecondLater) {
    ActionInAnimation* actor = MakeActor();
    actor->SetFXList({Effect("fx", kOneShot)});
    actor->ActiveFX(0);
    // A Ref turns false once its object is destroyed, which the last check relies on; a raw
    // pointer would dangle there.
    Ref<GameObject> copy = Root("fx(Clone)");
    ASSERT_TRUE(copy);
    RunFor(0.6);  // emits until 0.5 s, the last particles live 0.2 s more
    EXPECT_TRUE(copy->activeSelf());
    RunFor(0.2);
    ASSERT_TRUE(copy);
    // At 0.8 s the last particles are gone, so the copy is inactive but still exists.
    EXPECT_FALSE(copy->activeSelf());
    RunFor(0.6);
    // At 1.4 s the half second after the stop at about 0.7 s has run out as well.
    EXPECT_FALSE(copy);
}

TEST_F(ActionInAnimationTest, LoopingEffectIsNeverRemoved) {
    ActionInAnimation* actor = MakeActor();
    actor->SetFXList({Effect("fx", kLooping)});
    actor->ActiveFX(0);
    Ref<GameObject> copy = Root("fx(Clone)");
    // Five seconds are ten rounds of the 0.5 s duration, far beyond the point where the one-shot
    // effect is gone.
    RunFor(5);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeSelf());
}

TEST_F(ActionInAnimationTest, EffectWithoutParticlesOrAnimatorGoesAtOnceAndIsDestroyedLater) {
    ActionInAnimation* actor = MakeActor();
    // Two ways of having nothing to wait for: a child without components, and no child at all.
    actor->SetFXList({Effect("plain", "[]"), MakeTemplate("childless", R"({"name": "childless"})")});
    actor->ActiveFX(0);
    Ref<GameObject> copy = Root("plain(Clone)");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->activeSelf());  // in the very frame it was spawned
    actor->ActiveFX(1);
    Ref<GameObject> bare = Root("childless(Clone)");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->activeSelf());
    RunFor(0.4);
    // The wait for destruction runs from the spawn here: 0.4 s is still short of the half second,
    // 0.6 s is past it.
    EXPECT_TRUE(copy);
    RunFor(0.2);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(bare);
}

TEST_F(ActionInAnimationTest, AnimatedEffectLastsUntilItsAnimationPassesNinetyFivePercent) {
    ActionInAnimation* actor = MakeActor();
    actor->SetFXList({Effect("anim", kOneSecondAnimation)});
    actor->ActiveFX(0);
    Ref<GameObject> copy = Root("anim(Clone)");
    // Normalized time is 0.9 here, below the 0.95 limit; the next 0.15 s take it to about 1.05.
    RunFor(0.9);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeSelf());
    RunFor(0.15);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->activeSelf());
    // This reaches about 1.65 s, later than 0.95 s plus the half second before destruction.
    RunFor(0.6);
    EXPECT_FALSE(copy);
}

TEST_F(ActionInAnimationTest, EffectStaysWhenTheActorIsDisabledWhileItPlays) {
    ActionInAnimation* actor = MakeActor();
    actor->SetFXList({Effect("fx", kOneShot)});
    actor->ActiveFX(0);
    Ref<GameObject> copy = Root("fx(Clone)");
    // A few frames let the effect get going, well before its end at about 0.7 s.
    RunFrames(5);
    actor->DisableObj();
    EXPECT_FALSE(actor->gameObject().activeSelf());
    RunFor(2);
    ASSERT_TRUE(copy);
    // With its actor disabled, the effect is neither deactivated nor destroyed, although 2 s is
    // long past the time when both would have happened.
    EXPECT_TRUE(copy->activeSelf());
}

TEST_F(ActionInAnimationTest, OutOfRangeIndexesLogAndEmptyListsStaySilent) {
    ActionInAnimation* actor = MakeActor();
    // Starts a fresh capture, so the log must hold nothing but what the two calls below write.
    Debug::BeginCapture();
    actor->ActiveFX(0);
    actor->PlayAudioClip(0);
    EXPECT_TRUE(Debug::Captured().empty()) << LogText();

    actor->SetFXList({Effect("a", "[]"), Effect("b", "[]"), Effect("c", "[]")});
    actor->SetSoundList({Tone("pop")});
    // The list has three effects, so 3 is the first index past its end and -1 lies before its
    // start.
    for (int bad : {3, -1}) {
        Debug::BeginCapture();
        actor->ActiveFX(bad);
        EXPECT_TRUE(HasLine("[Talking] fx list out of range")) << bad;
        // The range check comes before the usual call line, so a bad index must leave only the
        // error.
        EXPECT_FALSE(HasLine("[Debug] call active fx")) << bad;
        // The sound list holds one clip, so its first bad index is 1 rather than 3; -1 is used as
        // it is.
        actor->PlayAudioClip(bad < 0 ? bad : 1);
        EXPECT_TRUE(HasLine("[Talking] ani audio list out of range")) << bad;
    }
    EXPECT_EQ(PlayingSources("pop"), 0);
}

TEST_F(ActionInAnimationTest, ClipsPlayByNameOrIndexThroughTheSoundManager) {
    ActionInAnimation* actor = MakeActor();
    actor->SetSoundList({Tone("pop"), Tone("splash")});
    actor->SetLocSoundList({Tone("miro_hi")});
    // The lookup hands back the list's own entry, not a copy. It is case-sensitive, and a missing
    // name or an empty list gives null.
    EXPECT_EQ(ActionInAnimation::FindClipInList("splash", actor->m_lstAudioClip), actor->m_lstAudioClip[1]);
    EXPECT_EQ(ActionInAnimation::FindClipInList("Splash", actor->m_lstAudioClip), nullptr);
    EXPECT_EQ(ActionInAnimation::FindClipInList("splash", {}), nullptr);

    // Three routes to the sound manager: by name in the common list, by name in the localized
    // list, and by index in the common list.
    actor->PlayAudioClipName("splash");
    actor->PlayLocAudioClipName("miro_hi");
    actor->PlayAudioClip(0);
    EXPECT_EQ(PlayingSources("splash"), 1);
    EXPECT_EQ(PlayingSources("miro_hi"), 1);
    EXPECT_EQ(PlayingSources("pop"), 1);
    // Names are looked up in their own list only; unknown ones play nothing.
    actor->PlayAudioClipName("miro_hi");
    actor->PlayLocAudioClipName("nope");
    // The count is still the 1 from the localized call above; had the common lookup found the name
    // too, it would be 2.
    EXPECT_EQ(PlayingSources("miro_hi"), 1);
}

TEST_F(ActionInAnimationTest, DisableOtherObjDeactivatesAnActiveObjectByName) {
    ActionInAnimation* actor = MakeActor();
    GameObject* target = GameObject::Create("fx_bubble_group");
    actor->DisableOtherObj("fx_bubble_group");
    EXPECT_FALSE(target->activeSelf());
    // A name that matches no object must do nothing, and above all not fall back to the actor
    // itself.
    actor->DisableOtherObj("nothing_here");
    EXPECT_TRUE(actor->gameObject().activeSelf());
}

TEST_F(ActionInAnimationTest, AnimationEventsReachTheComponentAndListsLoadFromTheTemplate) {
    // The state lasts 0.5 s, so the events at 0.2, 0.4 and 0.6 fall at 0.1, 0.2 and 0.3 s, and the
    // 0.35 s run below passes all three.
    auto tpl = MakeTemplate("rig", R"({"name": "rig", "components": [
        {"type": "ActionInAnimation", "m_lstFX": ["Effects/fx_sparkle_stars"], "m_lstAudioClip": ["Common/Sounds/btn"]},
        {"type": "Animator", "states": [{"name": "wave", "length": 0.5, "events": [
            {"normalizedTime": 0.2, "function": "ActiveFX", "argument": 0},
            {"normalizedTime": 0.4, "function": "DisableOtherObj", "argument": "hideme"},
            {"normalizedTime": 0.6, "function": "PlayAudioClipName", "argument": "btn"}]}]}]})");
    // Has to exist and be active before the event at 0.2 s looks it up by name.
    GameObject* hide = GameObject::Create("hideme");
    GameObject* rig = tpl->Instantiate(nullptr, true);
    auto* actor = rig->GetComponent<ActionInAnimation>();
    ASSERT_EQ(actor->m_lstFX.size(), 1u);
    // The path strings must have been resolved to loaded assets, so this test depends on the
    // game's real effect and button sound being available.
    ASSERT_TRUE(actor->m_lstFX[0]) << LogText();
    ASSERT_EQ(actor->m_lstAudioClip.size(), 1u);
    ASSERT_TRUE(actor->m_lstAudioClip[0]) << LogText();
    RunFor(0.35);
    EXPECT_TRUE(HasLine("[Debug] call active fx")) << LogText();
    EXPECT_NE(Root("fx_sparkle_stars(Clone)"), nullptr);
    // The sound started at about 0.3 s, so it is counted while still playing; a longer run could
    // miss it.
    EXPECT_EQ(PlayingSources("btn"), 1);
    EXPECT_FALSE(hide->activeSelf());
    // An event whose function finds no component to take it would be reported with these words.
    EXPECT_FALSE(HasLineContaining("has no receiver")) << LogText();

    // A path that names nothing is reported and keeps its place in the list.
    MakeTemplate("bad", R"({"name": "bad", "components": [{"type": "ActionInAnimation", "m_lstFX": ["Effects/none", "Effects/fx_confetti"]}]})")
        ->Instantiate();
    EXPECT_TRUE(HasLineContaining("no effect template at 'Effects/none'")) << LogText();
}

// ---- pool ------------------------------------------------------------------------

TEST_F(ActionInAnimationTest, PoolCollectsActorsCreatedInTheSceneInOrder) {
    ActionInAnimation* early = MakeActor("early");  // before any pool: registers nowhere
    auto* pool = GameObject::Create("pool")->AddComponent<ActionInAnimationPool>();
    ActionInAnimation* a = MakeActor("a");
    ActionInAnimation* b = MakeActor("b");
    // Only the two actors made after the pool are in it, in the order of their creation.
    ASSERT_EQ(pool->GetList().size(), 2u);
    EXPECT_EQ(pool->GetList()[0].get(), a);
    EXPECT_EQ(pool->GetList()[1].get(), b);

    // The pool accepts duplicates: the list is now a, b, a, and removing a once leaves b, a.
    pool->AddItem(a);
    pool->RemoveItem(a);  // the first occurrence only
    ASSERT_EQ(pool->GetList().size(), 2u);
    EXPECT_EQ(pool->GetList()[0].get(), b);
    EXPECT_EQ(pool->GetList()[1].get(), a);
    pool->RemoveItem(early);  // not there: nothing
    EXPECT_EQ(pool->GetList().size(), 2u);

    // Two actors are left, so 2 is the first index past the end.
    for (int bad : {-1, 2}) {
        Debug::BeginCapture();
        pool->RemoveItem(bad);
        EXPECT_TRUE(HasLine("[ActionInAnimationPool] Out of range pool list")) << bad;
    }
    // Removing from the back keeps the remaining index valid; after index 0 went first, 1 would be
    // out of range.
    pool->RemoveItem(1);
    pool->RemoveItem(0);
    EXPECT_TRUE(pool->GetList().empty());
    Debug::BeginCapture();
    // An empty pool answers differently by overload: removal by pointer reports an empty list,
    // removal by index reports a bad range.
    pool->RemoveItem(a);
    EXPECT_TRUE(HasLine("[ActionInAnimationPool] Empty pool list"));
    // The literal 0 is an int, so this picks the overload by index, not a null pointer.
    pool->RemoveItem(0);
    EXPECT_TRUE(HasLine("[ActionInAnimationPool] Out of range pool list"));
}

// ---- animator object and utilities --------------------------------------------------

const char* kLooks = R"([{"type": "Animator", "states": [
    {"name": "idle", "length": 1, "loop": true}, {"name": "tap_basic", "length": 1}, {"name": "tap_dress", "length": 1},
    {"name": "tap_body_basic", "length": 1}, {"name": "tap_body_dress", "length": 1}, {"name": "tap_dress_x", "length": 1}]}])";

TEST_F(ActionInAnimationTest, AnimatorObjectSwitchesLooksAndBackToBasicOnTheSecondPress) {
    for (const char* name : {"miro_head_basic", "miro_body_basic", "miro_acsr_basic"})
        MakeTemplate(name, std::string(R"({"name": ")") + name + R"(", "components": )" + kLooks + "}")
            ->Instantiate(nullptr, true);
    AnimatorObject o;
    // Finds its animators among the objects in the scene, so the templates above must be
    // instantiated first.
    o.AnimatorSet();
    ASSERT_TRUE(o.m_anim_1);
    ASSERT_TRUE(o.m_anim_2);
    EXPECT_EQ(&o.m_anim_1->gameObject(), GameObject::Find("miro_head_basic"));
    auto state = [](const Ref<Animator>& a) { return a->GetCurrentAnimatorStateInfo(0).name; };

    // The look is what follows "btn_cloth_" in the button's name, and the state is "tap_" plus
    // that look: "btn_cloth_dress" gives "dress" and plays "tap_dress".
    o.Anim2NameDis("btn_cloth_dress");
    EXPECT_EQ(o.Anim_2_name, "dress");
    EXPECT_EQ(state(o.m_anim_1), "tap_dress");
    EXPECT_EQ(state(o.m_anim_2), "tap_dress");
    RunFor(0.5);
    // The look is already "dress", so the same button now takes it off and returns to "basic".
    o.Anim2NameDis("btn_cloth_dress");
    EXPECT_EQ(o.Anim_2_name, "basic");
    EXPECT_EQ(state(o.m_anim_1), "tap_basic");
    EXPECT_EQ(state(o.m_anim_2), "tap_basic");
    // The new state has to start from its beginning, not from the half-way point that the previous
    // one had reached.
    EXPECT_FLOAT_EQ(o.m_anim_2->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    // The look is "basic" again, so a third press puts the dress back on.
    o.Anim2NameDis("btn_cloth_dress");
    EXPECT_EQ(state(o.m_anim_2), "tap_dress");

    // With a third animator its pose follows the look.
    o.m_anim_3 = GameObject::Find("miro_acsr_basic")->GetComponent<Animator>();
    o.Anim2NameDis("btn_cloth_basic");
    // The third animator uses the "tap_body_" states, while the first two use plain "tap_" ones.
    EXPECT_EQ(o.Anim_3_name, "tap_body_basic");
    EXPECT_EQ(state(o.m_anim_3), "tap_body_basic");
    o.Anim2NameDis("btn_cloth_dress");
    EXPECT_EQ(state(o.m_anim_3), "tap_body_dress");
    // Called directly, this plays the plain "tap_" state of the current look on the third
    // animator, in place of "tap_body_dress".
    o.Anim3Dis();
    EXPECT_EQ(o.Anim_3_name, "tap_dress");
    EXPECT_EQ(state(o.m_anim_3), "tap_dress");
    // An inactive third animator is left alone.
    o.m_anim_3->gameObject().SetActive(false);
    // This look has an underscore of its own, so the whole rest after "btn_cloth_" must be kept,
    // not just the last piece.
    o.Anim2NameDis("btn_cloth_dress_x");
    EXPECT_EQ(state(o.m_anim_2), "tap_dress_x");

    EXPECT_TRUE(AnimatorUtil::IsPlaying(*o.m_anim_1, "tap_dress_x", 0));
    // The state may be given with or without its layer name in front.
    EXPECT_TRUE(AnimatorUtil::IsPlaying(*o.m_anim_1, "Base Layer.tap_dress_x", 0));
    // The whole name has to match: "tap_dress" is merely the start of the state that is playing.
    EXPECT_FALSE(AnimatorUtil::IsPlaying(*o.m_anim_1, "tap_dress", 0));
}

TEST_F(ActionInAnimationTest, GraphicUtilSetsOnlyTheAlphaAndMakesWholeTextureSprites) {
    auto* sr = GameObject::Create("s")->AddComponent<SpriteRenderer>();
    sr->color = {0.2f, 0.4f, 0.6f, 1};
    // Color starts with alpha 1 and must keep its other three channels exactly.
    GraphicUtil::SetAlpha(*sr, 0.25f);
    EXPECT_EQ(sr->color, (Color{0.2f, 0.4f, 0.6f, 0.25f}));
    auto* img = GameObject::CreateUI("i")->AddComponent<Image>();
    img->color = {1, 0, 0.5f, 0.5f};
    GraphicUtil::SetAlpha(*img, 1);
    EXPECT_EQ(img->color, (Color{1, 0, 0.5f, 1}));

    auto tex = std::make_shared<const Texture>(64, 32, std::vector<std::uint32_t>(64 * 32, 0xFFFFFFFFu));
    auto a = GraphicUtil::ConvertTextureToSprite(tex);
    // Without further arguments the sprite covers the whole texture, with its pivot at (0, 0) and
    // 100 pixels per unit.
    EXPECT_EQ(a->Rect(), (PixelRect{0, 0, 64, 32}));
    EXPECT_EQ(a->Pivot(), (Vec2f{0, 0}));
    EXPECT_FLOAT_EQ(a->PixelsPerUnit(), 100);
    auto b = GraphicUtil::ConvertTextureToSprite(tex, {0.5f, 1});
    EXPECT_EQ(b->Pivot(), (Vec2f{0.5f, 1}));
    auto c = GraphicUtil::ConvertTextureToSprite(tex, {0.5f, 0.5f}, 32);
    EXPECT_FLOAT_EQ(c->PixelsPerUnit(), 32);
    // 64 pixels at 32 pixels per unit are 2 units wide.
    EXPECT_FLOAT_EQ(c->WorldSize().x, 2);
}

TEST_F(ActionInAnimationTest, ListUtilitiesDrawWithTheSecondAsSeed) {
    const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    const auto sorted = IEnumerableUtil<int>::RandomSort(list);
    auto check = sorted;
    std::sort(check.begin(), check.end());
    EXPECT_EQ(check, list);  // a permutation
    // No game time passes between the calls, so the seed and therefore the order are the same.
    EXPECT_EQ(IEnumerableUtil<int>::RandomSort(list), sorted);  // same second, same draws
    const int pick = IEnumerableUtil<int>::RandomPick(list);
    EXPECT_EQ(IEnumerableUtil<int>::RandomPick(list), pick);
    EXPECT_NE(std::find(list.begin(), list.end(), pick), list.end());

    std::vector<std::vector<int>> seen;
    for (int second = 0; second < 6; ++second) {
        // Each round moves the clock on by one second and so changes the seed.
        RunFor(1.0);
        seen.push_back(IEnumerableUtil<int>::RandomSort(list));
    }
    // A single new seed could give the old order by chance, so it is enough that one of the six
    // differs.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [&](const auto& s) { return s != sorted; }), 0);

    auto q = IEnumerableUtil<int>::ToQueue(list);
    for (int v : list) {
        // The queue must give the items back in list order.
        EXPECT_EQ(q.front(), v);
        q.pop();
    }
    // There is nothing to pick from an empty list, so callers must check for that or expect the
    // exception.
    EXPECT_THROW(IEnumerableUtil<int>::RandomPick({}), std::out_of_range);
}

}  // namespace
