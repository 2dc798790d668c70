// Instantiating the face game's stage and character templates, as a stage change does once the
// template is loaded and its sprites are built (the first instantiation, untimed, builds them).
// The content folder stands in for the downloaded bundles: templates name sprites by the same
// addresses ("tuvi_art/...").
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "app/GameRegistration.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/World.h"

using namespace engine;

namespace {

void BM_InstantiateTuviTemplate(benchmark::State& state, const std::string& key) {
    auto eng = bench_support::HeadlessEngine();
    app::RegisterGameComponents();
    Resources::AddSearchRoot(MAKEOVER_CONTENT_DIR);
    auto t = Template::FromFile(std::string(MAKEOVER_CONTENT_DIR) + "/" + key + "/" + key + ".json", key);
    if (!t) {
        state.SkipWithError("no template");
        return;
    }
    GameObject* holder = GameObject::Create("GameManager");
    Debug::BeginCapture();
    DestroyImmediate(t->Instantiate(&holder->transform()));
    for (const auto& e : Debug::Captured())
        if (e.type == LogType::Error) {
            state.SkipWithError(e.message.c_str());
            return;
        }
    Debug::EndCapture();
    for (auto _ : state) {
        GameObject* go = t->Instantiate(&holder->transform());
        state.PauseTiming();
        DestroyImmediate(go);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, stage_0, std::string("tuvi_stage_0"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, stage_1, std::string("tuvi_stage_1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, stage_2, std::string("tuvi_stage_2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, stage_3, std::string("tuvi_stage_3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, stage_4, std::string("tuvi_stage_4"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, character_0, std::string("tuvi_character_0"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, character_3, std::string("tuvi_character_3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InstantiateTuviTemplate, character_4, std::string("tuvi_character_4"))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
