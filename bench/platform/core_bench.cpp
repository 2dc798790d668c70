// Frame, routine, template and handle costs of the engine core.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Template.h"
#include "platform/World.h"

using namespace engine;

namespace {

// Times separate costs of the engine core: a frame of many behaviours, the resumption of many
// routines, instantiating a template and resolving a handle, with a plain hash map lookup as the
// yardstick for the last. Each engine benchmark builds its own headless engine and fills it before
// the timed loop, so set-up is not measured. Spinner is the smallest useful load: one addition per
// update, which leaves the dispatch as the main cost.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void Update() override { angle += 1.f; }
};

EngineOptions Headless() {
    EngineOptions o;
    o.headless = true;
    o.dataDir = "/tmp/makeover-bench";
    return o;
}

void BM_FrameWith1000Behaviours(benchmark::State& state) {
    Debug::SetQuiet(true);
    Engine eng(Headless());
    for (int i = 0; i < 1000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
    // One untimed step first, so that work done only on the first frame stays out of the figures.
    eng.Step();
    for (auto _ : state) eng.Step();
}
BENCHMARK(BM_FrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// Never finishes, so the number of routines to resume stays the same on every step.
Routine Forever() {
    while (true) co_await NextFrame{};
}

void BM_Resume10000RoutinesOnNextFrame(benchmark::State& state) {
    Debug::SetQuiet(true);
    Engine eng(Headless());
    // One object holds all the routines, so its own Update adds a single call to the 10000
    // resumptions.
    auto* holder = GameObject::Create("h")->AddComponent<Spinner>();
    for (int i = 0; i < 10000; ++i) holder->StartRoutine(Forever());
    eng.Step();
    for (auto _ : state) eng.Step();
}
BENCHMARK(BM_Resume10000RoutinesOnNextFrame)->Unit(benchmark::kMicrosecond);

void BM_Instantiate200ObjectTemplate(benchmark::State& state) {
    Debug::SetQuiet(true);
    Engine eng(Headless());
    Json root = {{"name", "Big"}, {"children", Json::array()}};
    // Names appended, not "c" + std::to_string(i): g++ 12 at -O3 reports a false -Wrestrict overlap in
    // the latter, which stops a Release build with warnings as errors.
    for (int i = 0; i < 199; ++i)
        root["children"].push_back({{"name", std::string("c").append(std::to_string(i))},
                                    {"transform", {{"position", {i * 0.1, 0, 0}}}},
                                    {"components", Json::array({{{"type", "Camera"}, {"enabled", false}}})}});
    // 199 children and the root make the 200 objects.
    Template t("Big", "bench", root);
    for (auto _ : state) {
        GameObject* go = t.Instantiate();
        state.PauseTiming();
        // Destroyed untimed in each iteration, so copies don't pile up in the world.
        DestroyImmediate(go);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate200ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_RefAccess(benchmark::State& state) {
    Debug::SetQuiet(true);
    Engine eng(Headless());
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < 1000; ++i) refs.emplace_back(GameObject::Create("o"));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(refs[i++ % refs.size()].get());
    }
}
BENCHMARK(BM_RefAccess);

void BM_HashMapLookupForComparison(benchmark::State& state) {
    std::unordered_map<uint64_t, void*> map;
    std::vector<uint64_t> keys;
    for (uint64_t i = 0; i < 1000; ++i) {
        // Keys run 0, 7919, 15838 and so on; every lookup below hits, so the result of find can be
        // dereferenced.
        map[i * 7919] = &map;
        keys.push_back(i * 7919);
    }
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(map.find(keys[i++ % keys.size()])->second);
}
BENCHMARK(BM_HashMapLookupForComparison);

}  // namespace

BENCHMARK_MAIN();
