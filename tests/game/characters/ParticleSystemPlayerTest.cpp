/*
 * Exercises a pool of particle effects behind a single player object. Play takes a template, finds
 * or makes the pool for it and returns a handle to a running copy. The copy stays in the active
 * list until it completes or is stopped, then goes back switched off for the next Play. Static
 * calls reach a copy by the instance id of its particle system. Effect length and the time run
 * have to fit together: 0.3 s of emission with particles living 0.2 s is over after about 0.5 s.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestWorld.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/characters/ParticleSystemData.h"
#include "game/characters/ParticleSystemPlayer.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/device/Device.h"
#include "platform/particles/ParticleSystem.h"

using namespace engine;
using Tamsel::InteractiveCore::ParticleSystemData;
using Tamsel::InteractiveCore::ParticleSystemPlayer;

namespace {

/// A one-shot effect: emits for `duration` seconds, each particle lives 0.2 s.
std::shared_ptr<const Template> OneShot(const std::string& name, float duration) {
    // The fixed seed makes runs repeatable and speed 0 keeps particles in place. The copy ends
    // only after its last particle has died, so allow duration plus 0.2 s: a duration of 0.5 needs
    // about 0.7 s.
    const std::string text = R"({"name": ")" + name + R"(", "components": [{"type": "ParticleSystem", "looping": false,
        "duration": )" + std::to_string(duration) +
                             R"(, "startLifetime": 0.2, "startSpeed": 0, "randomSeed": 3, "emission": {"rateOverTime": 30}}]})";
    return std::make_shared<const Template>(name, name + ".json", Json::parse(text));
}

// Fixture for a test world with the effect components registered; the two helpers only shorten the
// calls.
class ParticleSystemPlayerTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Dev::RegisterCharacterEffectComponents();
    }
    // Asks for the current player on each call, which makes one if there is none, so the helper
    // never returns a player that was replaced.
    ParticleSystemPlayer& Player() { return *ParticleSystemPlayer::current(); }
    // The id belongs to the particle system component, not to the game object or the template;
    // Stop, Pause, Resume and IsPlaying expect this one.
    static int Id(const std::shared_ptr<ParticleSystemData>& d) { return d->particleSystem()->GetInstanceID(); }
};

TEST_F(ParticleSystemPlayerTest, CurrentMakesOnePlayerAndForgetsItWhenDeactivated) {
    ParticleSystemPlayer* p = ParticleSystemPlayer::current();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().name, "Particle System Player");
    EXPECT_EQ(ParticleSystemPlayer::current(), p);
    auto fx = OneShot("fx", 0.5f);
    p->Play(fx);
    EXPECT_EQ(p->particleSystemPoolDic.size(), 1u);

    p->gameObject().SetActive(false);
    EXPECT_FALSE(ParticleSystemPlayer::instance);
    ParticleSystemPlayer* fresh = ParticleSystemPlayer::current();
    EXPECT_NE(fresh, p);
    EXPECT_TRUE(fresh->particleSystemPoolDic.empty());
    EXPECT_TRUE(fresh->activeDataList.empty());
}

TEST_F(ParticleSystemPlayerTest, TwoPlaysMakeTwoCopiesThatReturnToThePoolAndAreReusedOldestFirst) {
    auto fx = OneShot("sparkle", 0.3f);
    auto first = Player().Play(fx);
    // The gap makes the first copy end before the second, which fixes the order in the queue
    // checked below.
    RunFrames(6);
    auto second = Player().Play(fx);
    // The search text has to match the log as it is spelled. One line for two plays means that the
    // second found the pool already made, though no copy was free in it.
    EXPECT_EQ(CountLines("Creat pool"), 1);
    EXPECT_NE(first->gameObject(), second->gameObject());
    EXPECT_EQ(first->gameObject()->transform().parent(), &Player().transform());
    EXPECT_EQ(Player().activeDataList.size(), 2u);
    EXPECT_EQ(first->templateId(), second->templateId());
    EXPECT_EQ(first->templateId(), ParticleSystemPlayer::TemplateId(fx));

    RunFor(1.0);  // both have ended by themselves
    ASSERT_EQ(Player().particleSystemPoolDic.size(), 1u);
    // A reference into the pool, so the size read after the third play is the live one: two copies
    // before, one after the front copy is taken.
    const auto& queue = Player().particleSystemPoolDic.begin()->second;
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], first);
    EXPECT_EQ(queue[1], second);
    EXPECT_TRUE(Player().activeDataList.empty());
    EXPECT_FALSE(first->gameObject()->activeSelf());

    auto third = Player().Play(fx);
    EXPECT_EQ(third, first);
    EXPECT_TRUE(third->gameObject()->activeSelf());
    EXPECT_EQ(Player().activeDataList.size(), 1u);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(CountLines("Creat pool"), 1);
}

TEST_F(ParticleSystemPlayerTest, IsPlayingHoldsForFreshAndReusedCopies) {
    auto fx = OneShot("fx", 0.3f);
    auto data = Player().Play(fx);
    EXPECT_TRUE(ParticleSystemPlayer::IsPlaying(Id(data)));
    RunFrames(3);
    EXPECT_TRUE(ParticleSystemPlayer::IsPlaying(Id(data)));
    RunFor(1.0);
    EXPECT_FALSE(ParticleSystemPlayer::IsPlaying(Id(data)));  // back in the pool: not active

    auto again = Player().Play(fx);
    ASSERT_EQ(again, data);
    EXPECT_TRUE(ParticleSystemPlayer::IsPlaying(Id(again)));
    RunFrames(3);
    EXPECT_TRUE(ParticleSystemPlayer::IsPlaying(Id(again)));
    // A rewound copy starts over: it plays as long as a fresh one.
    RunFor(0.4);
    // Three frames and 0.4 s stay within the roughly 0.5 s of this effect; the 0.3 s that follow
    // go past it. A copy that kept its old clock would already be over.
    EXPECT_TRUE(again->isPlaying());
    RunFor(0.3);
    EXPECT_FALSE(ParticleSystemPlayer::IsPlaying(Id(again)));
}

TEST_F(ParticleSystemPlayerTest, CompletionListenerRunsOnceAndIsGoneWhenTheCopyIsReused) {
    auto fx = OneShot("fx", 0.2f);
    int completed = 0, updates = 0, stopped = 0;
    auto data = Player().Play(fx);
    data->SetOnComplete([&](ParticleSystemData& d) {
        EXPECT_EQ(&d, data.get());
        ++completed;
    }).SetOnUpdate([&](ParticleSystemData&) { ++updates; }).SetOnStop([&](ParticleSystemData&) { ++stopped; });
    EXPECT_EQ(updates, 0);  // the first update ran inside Play, before the listener was there
    RunFrames(10);
    EXPECT_EQ(updates, 10);  // once a frame while playing
    RunFor(1.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(stopped, 0);
    // Completion clears its listeners. Otherwise the next user of the pooled copy would set off
    // this one's callback, and completed would reach 2 below.
    EXPECT_EQ(data->completedEvent.GetListenerCount(), 0);

    auto again = Player().Play(fx);
    ASSERT_EQ(again, data);
    RunFor(1.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Player().particleSystemPoolDic.begin()->second.size(), 1u);
}

TEST_F(ParticleSystemPlayerTest, StopRaisesStoppedNotCompletedAndReturnsTheCopy) {
    auto fx = OneShot("fx", 2.0f);
    auto data = Player().Play(fx);
    int completed = 0, stopped = 0;
    data->SetOnComplete([&](ParticleSystemData&) { ++completed; }).SetOnStop([&](ParticleSystemData&) { ++stopped; });
    RunFrames(5);
    ParticleSystemPlayer::Stop(Id(data));
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(data->gameObject()->activeSelf());
    EXPECT_EQ(data->particleSystem()->particleCount(), 0);
    EXPECT_TRUE(Player().activeDataList.empty());
    EXPECT_EQ(Player().particleSystemPoolDic.begin()->second.size(), 1u);
    RunFor(3);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleSystemPlayerTest, PauseKeepsTheCopyActiveWithoutWatchUntilResume) {
    auto fx = OneShot("fx", 0.5f);
    auto data = Player().Play(fx);
    int updates = 0, paused = 0, resumed = 0, completed = 0;
    data->SetOnUpdate([&](ParticleSystemData&) { ++updates; })
        .SetOnPause([&](ParticleSystemData&) { ++paused; })
        .SetOnResume([&](ParticleSystemData&) { ++resumed; })
        .SetOnComplete([&](ParticleSystemData&) { ++completed; });

    data->Resume();  // not paused: nothing
    EXPECT_EQ(resumed, 0);
    RunFrames(5);
    ParticleSystemPlayer::Pause(Id(data));
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(data->particleSystem()->isPaused());
    const int before = updates;
    // Far longer than the 0.7 s the effect needs, so an update or completion during the pause
    // would show.
    RunFor(2);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completed, 0);
    // A paused copy stays in the active list and out of the pool; if it went back, another Play
    // could take it before Resume.
    EXPECT_EQ(Player().activeDataList.size(), 1u);
    EXPECT_TRUE(data->gameObject()->activeSelf());

    ParticleSystemPlayer::Resume(Id(data));
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(data->isPlaying());
    RunFrames(3);
    EXPECT_GT(updates, before);
    RunFor(1.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(ParticleSystemPlayerTest, AllOperationsReachEveryActiveCopyOnce) {
    auto a = Player().Play(OneShot("a", 2));
    auto b = Player().Play(OneShot("b", 2));
    auto c = Player().Play(OneShot("c", 2));
    int stops = 0;
    for (auto& d : {a, b, c}) d->SetOnStop([&](ParticleSystemData&) { ++stops; });
    ParticleSystemPlayer::PauseAll();
    for (auto& d : {a, b, c}) EXPECT_TRUE(d->particleSystem()->isPaused());
    ParticleSystemPlayer::ResumeAll();
    for (auto& d : {a, b, c}) EXPECT_TRUE(d->isPlaying());
    // Every stop takes a copy out of the active list, so walking that list directly while stopping
    // could skip one. Three stops show that none is missed.
    ParticleSystemPlayer::StopAll();
    EXPECT_EQ(stops, 3);
    EXPECT_TRUE(Player().activeDataList.empty());
    for (auto& [key, queue] : Player().particleSystemPoolDic) EXPECT_EQ(queue.size(), 1u) << key;
}

TEST_F(ParticleSystemPlayerTest, UnknownIdsAndKeysChangeNothing) {
    auto data = Player().Play(OneShot("fx", 1));
    ParticleSystemPlayer::Stop(123456);
    ParticleSystemPlayer::Pause(123456);
    ParticleSystemPlayer::Resume(123456);
    EXPECT_FALSE(ParticleSystemPlayer::IsPlaying(123456));
    EXPECT_EQ(ParticleSystemData::GetData(123456), nullptr);
    EXPECT_EQ(ParticleSystemData::GetData(Id(data)), data);
    EXPECT_TRUE(data->isPlaying());

    // A handle whose template has no pool here is left as it is.
    GameObject* loose = GameObject::Create("loose");
    auto* ps = loose->AddComponent<ParticleSystem>();
    auto stray = std::make_shared<ParticleSystemData>(ps, 42);
    Player().PushToPool(*stray);
    // The Korean log line says the particle key does not exist; the push ends there, so the object
    // stays on and keeps playing.
    EXPECT_TRUE(HasLine("파티클 키가 존재하지 않습니다.")) << LogText();
    EXPECT_TRUE(loose->activeSelf());
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemPlayerTest, PositionSettersPlaceTheCopy) {
    Device::Current();
    // Screen sizes are global, so they are saved here and put back at the end; otherwise later
    // tests would inherit 1920x1080.
    const int w = Screen::width, h = Screen::height;
    Screen::width = 1920;
    Screen::height = 1080;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({1, 0, -10});
    // Half the view height is 5.4 units, so 1080 pixels cover 10.8 units, or 100 pixels per unit.
    // The camera stands at x = 1, z = -10, so a depth of 10 lands on z = 0.
    cam->AddComponent<Camera>()->orthographicSize = 5.4f;

    auto data = Player().Play(OneShot("fx", 1));
    data->SetWorldPosition({2, 3, 0}).SetRotation({0, 0, 45});
    EXPECT_EQ(data->gameObject()->transform().position(), (Vector3{2, 3, 0}));
    EXPECT_NEAR(data->gameObject()->transform().eulerAngles().z, 45, 1e-4);
    data->SetViewportPosition({0.5f, 0.5f, 10});
    EXPECT_NEAR(data->gameObject()->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(data->gameObject()->transform().position().y, 0, 1e-4);
    data->SetScreenPosition({960 + 100, 540 - 50, 10});  // 100 pixels per unit
    EXPECT_NEAR(data->gameObject()->transform().position().x, 2, 1e-4);
    EXPECT_NEAR(data->gameObject()->transform().position().y, -0.5f, 1e-4);

    GameObject* holder = GameObject::Create("holder");
    GameObject* spot = GameObject::Create("spot");
    spot->transform().SetParent(&holder->transform());
    spot->transform().SetPosition({-3, 1, 0});
    spot->transform().SetLocalScale({2, 2, 1});
    // The copy becomes a sibling of spot, not its child: it takes spot's parent, position and
    // scale.
    data->SetTransform(spot->transform());
    EXPECT_EQ(data->gameObject()->transform().parent(), &holder->transform());
    EXPECT_NEAR(data->gameObject()->transform().position().x, -3, 1e-4);
    EXPECT_NEAR(data->gameObject()->transform().localScale().x, 2, 1e-4);
    Screen::width = w;
    Screen::height = h;
}

}  // namespace
