// The nail game's drilling: one fixed step in which both drills' contact areas lie on all six
// nails (twelve trigger pairs, each wearing its nail down, asking for the basic drill's loop
// sound and shaking the drill's bit). Target: under 100 us per step.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <string>
#include <vector>

#include "game/characters/ZebboGameManager.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/NailFlag.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

/// A drill as the stage has it: a bit (its first child) and a kinematic contact area with a NailFlag.
Transform* Drill(const char* contact, float y) {
    GameObject* tool = GameObject::Create(std::string("drill_") + contact);
    tool->transform().SetPosition({0, y, 0});
    GameObject::Create("tip")->transform().SetParent(&tool->transform(), false);
    GameObject* area = GameObject::Create(contact);
    area->transform().SetParent(&tool->transform(), false);
    area->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    auto* box = area->AddComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->size = {8.f, 3.f};
    GameObject* dust = GameObject::Create("dust");
    dust->transform().SetParent(&area->transform(), false);
    area->AddComponent<NailFlag>()->particle = dust;
    return &tool->transform();
}

void BM_DrillContactsSixNails(benchmark::State& state) {
    auto eng = bench_support::HeadlessEngine();
    const bool moving = state.range(0) != 0;
    GameObject::Create("GameManager")->AddComponent<ZebboGameManager>();
    std::vector<DrilTrigger*> nails;
    for (int i = 0; i < 6; ++i) {
        GameObject* nail = GameObject::Create("nail_" + std::to_string(i));
        nail->transform().SetPosition({-3.f + 1.2f * static_cast<float>(i), 0, 0});
        nail->transform().SetLocalEulerAngles({0, 0, -60.f + 24.f * static_cast<float>(i)});
        auto* box = nail->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = {1.2f, 1.4f};
        auto* dril = nail->AddComponent<DrilTrigger>();
        box->SetEnabled(true);  // as the drilling stage opens them
        // Never worn through, so that every step does the full contact work.
        dril->dura = 1e30f;
        nails.push_back(dril);
    }
    std::vector<Transform*> drills{Drill("Fast", 0.2f), Drill("Free", -0.2f)};
    PhysicsSystem& physics = PhysicsSystem::Of(eng->world());
    physics.OnFixedStep();
    float phase = 0;
    for (auto _ : state) {
        if (moving) {
            phase = phase > 0 ? -0.05f : 0.05f;  // a hand's jitter on the nails
            for (Transform* t : drills) t->Translate({phase, 0, 0});
        }
        physics.OnFixedStep();
    }
    state.counters["pairs"] = static_cast<double>(physics.contactCount());
    benchmark::DoNotOptimize(nails.front()->dura);
}
// Arg 0: the drills rest on the nails; 1: they jitter every step.
BENCHMARK(BM_DrillContactsSixNails)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
