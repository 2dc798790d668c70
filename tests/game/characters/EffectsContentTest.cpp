// The built-in effect templates: they load cleanly, show particles at once, and
// one-shots end (so ActionInAnimation and ParticleSystemPlayer hand them back)
// while looping ones keep going.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/characters/ActionInAnimation.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/ParticleSystemPlayer.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/particles/ParticleSystem.h"

using namespace engine;

namespace {

// Plays the built-in effect templates frame by frame and checks what they leave in the scene. The
// first test walks a sorted listing of the effects folder, so a new .json file is covered without
// touching the test; each effect is loaded through Resources by its bare file name, sampled early
// and late, then destroyed before the next. The second test plays named effects through
// ActionInAnimation and ParticleSystemPlayer and looks for the clones afterwards. Both need the
// fixture's component registration to run before any template is instantiated.
std::vector<std::string> EffectNames() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(testing_support::AssetDir() + "/Resources/Effects"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // directory_iterator gives no fixed order; sorting makes the effects run in the same order on
    // every machine.
    std::sort(out.begin(), out.end());
    return out;
}

int CountParticles(GameObject& go) {
    int n = 0;
    for (ParticleSystem* ps : go.GetComponentsInChildren<ParticleSystem>()) n += ps->particleCount();
    return n;
}

class EffectsContentTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Dev::RegisterCharacterEffectComponents();
    }
};

TEST_F(EffectsContentTest, EveryEffectLoadsShowsParticlesAndEndsUnlessItLoops) {
    const auto names = EffectNames();
    // Without a minimum, a nearly empty folder would let the loop pass having checked next to
    // nothing.
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto tpl = Resources::Load<Template>("Effects/" + name);
        ASSERT_TRUE(tpl);
        Ref<GameObject> go = tpl->Instantiate({0, 0, 0}, {0, 0, 0});
        ASSERT_TRUE(go);
        auto* root = go->GetComponent<ParticleSystem>();
        ASSERT_NE(root, nullptr) << "the root keeps the effect's time";
        ASSERT_GT(go->transform().childCount(), 0);
        auto* main = go->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
        ASSERT_NE(main, nullptr) << "the first child carries the main particles";
        // The root only keeps time, so the particles counted below have to come from its children.
        EXPECT_EQ(root->particleCount(), 0);

        RunFor(0.2);
        EXPECT_GT(CountParticles(*go), 0) << "visible within 0.2 s";
        for (ParticleSystem* ps : go->GetComponentsInChildren<ParticleSystem>()) {
            EXPECT_EQ(ps->sortingLayerName, "Effect");
            EXPECT_EQ(ps->looping, root->looping) << "children loop with the root";
        }
        // A one-shot is sampled 0.3 s after its duration in total (0.2 + duration + 0.1), so its
        // last particles must have died by then too: with a duration of 1 s, at 1.3 s.
        RunFor(root->looping ? 6.0 : root->duration + 0.1);
        if (root->looping) {
            EXPECT_TRUE(root->isPlaying());
            EXPECT_TRUE(main->isPlaying());
            EXPECT_GT(CountParticles(*go), 0);
        } else {
            EXPECT_FALSE(root->isPlaying()) << "ends after its duration";
            EXPECT_FALSE(main->isPlaying()) << "the main particles end with the effect";
            EXPECT_EQ(CountParticles(*go), 0);
        }
        DestroyImmediate(go.get());
    }
    // Read once after the loop, so a complaint logged by any of the effects fails the test.
    EXPECT_FALSE(HasLineContaining("[Resources]")) << LogText();
    EXPECT_FALSE(HasLineContaining("shape sprite")) << LogText();
}

TEST_F(EffectsContentTest, OneShotEffectsGoBackThroughActionAndPlayer) {
    auto* actor = GameObject::Create("actor")->AddComponent<ActionInAnimation>();
    actor->SetFXList({Resources::Load<Template>("Effects/fx_sparkle_stars"), Resources::Load<Template>("Effects/fx_water_spray")});
    actor->ActiveFX(0);
    actor->ActiveFX(1);
    auto player = Tamsel::InteractiveCore::ParticleSystemPlayer::current();
    auto data = player->Play(Resources::Load<Template>("Effects/fx_bubble_pop"));
    int completed = 0;
    // Attached after Play but before a frame runs, so the completion cannot be missed.
    data->SetOnComplete([&](Tamsel::InteractiveCore::ParticleSystemData&) { ++completed; });
    // The wait has to outlast the sparkle and the pop. The water spray must still exist, which
    // shows that clones are not dropped merely because time has passed.
    RunFor(2.5);
    EXPECT_EQ(GameObject::Find("fx_sparkle_stars(Clone)"), nullptr);
    EXPECT_NE(GameObject::Find("fx_water_spray(Clone)"), nullptr);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(player->activeDataList.empty());
}

}  // namespace
