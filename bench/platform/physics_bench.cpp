// 2D physics: a touch's point query over a crowded scene, and one fixed
// step's contact detection. Targets: a point query over 1,000 colliders under
// 20 us; the contacts of 200 colliders in one fixed step under 100 us.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

namespace {

class CountingReceiver : public Behaviour {
public:
    static inline long messages = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++messages; }
    void OnTriggerStay2D(Collider2D&) override { ++messages; }
    void OnTriggerExit2D(Collider2D&) override { ++messages; }
};

/// Boxes and circles on a grid over the 19.2 x 10.8 unit reference screen, some under parents.
// Names appended, not "c" + std::to_string(i): g++ 12 at -O3 reports a false -Wrestrict overlap in
// the latter, which stops a Release build with warnings as errors.
void Populate(int count) {
    GameObject* group = GameObject::Create("group");
    group->transform().SetLocalEulerAngles({0, 0, 5});
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create(std::string("c").append(std::to_string(i)));
        float x = -9.6f + 19.2f * static_cast<float>(i % 40) / 40.f;
        float y = -5.4f + 10.8f * static_cast<float>(i / 40 % 25) / 25.f;
        go->transform().SetPosition({x, y, 0});
        if (i % 3 == 0) go->transform().SetParent(&group->transform());
        if (i % 2 == 0)
            go->AddComponent<BoxCollider2D>()->size = {0.8f, 0.6f};
        else
            go->AddComponent<CircleCollider2D>()->radius = 0.35f;
    }
}

void BM_PointQuery1000(benchmark::State& state) {
    auto eng = bench_support::HeadlessEngine();
    Populate(1000);
    Physics2D::SyncTransforms();  // the sizes were set after the colliders joined
    Physics2D::autoSyncTransforms = state.range(0) != 0;
    // Arg 2: a dragged tool's worth of movement between queries, ten colliders moved each time.
    std::vector<Transform*> moved;
    if (state.range(0) == 2)
        for (Collider2D* c : FindObjectsOfType<Collider2D>())
            if (moved.size() < 10) moved.push_back(&c->transform());
    float phase = 0.01f;
    std::vector<Vector2> points;
    for (int i = 0; i < 64; ++i) points.push_back({-9.f + 0.29f * static_cast<float>(i), -5.f + 0.16f * static_cast<float>(i)});
    size_t k = 0;
    size_t hits = 0;
    for (auto _ : state) {
        phase = -phase;
        for (Transform* t : moved) t->Translate({phase, 0, 0});
        auto found = Physics2D::RaycastAll(points[k++ & 63], {0, 0});
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    Physics2D::autoSyncTransforms = true;
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
// Arg 1: the query first brings the 1,000 shapes up to date (the default); 0: the query alone;
// 2: as 1, with ten colliders moved before every query.
BENCHMARK(BM_PointQuery1000)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ContactStep200(benchmark::State& state) {
    auto eng = bench_support::HeadlessEngine();
    const bool moving = state.range(0) != 0;
    std::vector<Transform*> tools;
    // 100 static trigger areas and 100 kinematic tools between them, each tool
    // reaching into its left and right neighbours: about 190 pairs in contact.
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create(std::string("o").append(std::to_string(i)));
        float x = -9.f + 18.f * static_cast<float>(i % 20) / 20.f;
        float y = -5.f + 10.f * static_cast<float>(i / 20) / 10.f;
        go->transform().SetPosition({x, y, 0});
        go->AddComponent<CountingReceiver>();
        auto* box = go->AddComponent<BoxCollider2D>();
        box->size = i % 2 == 1 ? Vector2{1.0f, 0.8f} : Vector2{0.8f, 0.8f};
        box->isTrigger = true;
        if (i % 7 == 0) go->transform().SetLocalEulerAngles({0, 0, 10});  // some need the exact test
        if (i % 2 == 1) {
            go->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
            tools.push_back(&go->transform());
        }
    }
    PhysicsSystem& physics = PhysicsSystem::Of(eng->world());
    physics.OnFixedStep();
    float phase = 0;
    for (auto _ : state) {
        if (moving) {
            phase = phase > 0 ? -0.05f : 0.05f;  // back and forth, as a dragged tool jitters
            for (Transform* t : tools) t->Translate({phase, 0, 0});
        }
        physics.OnFixedStep();
    }
    state.counters["pairs"] = static_cast<double>(physics.contactCount());
    state.counters["messages/step"] =
        static_cast<double>(CountingReceiver::messages) / static_cast<double>(state.iterations() + 1);
    CountingReceiver::messages = 0;
}
// Arg 0: nothing moves; 1: all 100 tools move every step.
BENCHMARK(BM_ContactStep200)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
