// Memory of the hair game's stage sequence, played as the game plays it: the character of a stage
// (when that stage brings one) and the stage itself are made, shown for a second of frames with the
// scene drawn, and the stage is dropped before the next one comes; unused assets are let go
// between stages, as the scene controller does every few seconds. The content folder stands in for
// the downloaded bundles (templates name their art by the same addresses, "miro_art/...").
//
// Counters: the textures' peak and what is still held at the end (MB), and the process's peak
// resident size over the sequence (MB, the kernel's high-water mark reset before each run). The
// screen sizes are the reference screen and a small phone's.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/GameRegistration.h"
#include "platform/Camera.h"
#include "platform/FrameStats.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/World.h"

using namespace engine;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

std::shared_ptr<const Template> Load(const std::string& key) {
    const std::string file = std::string(MAKEOVER_CONTENT_DIR) + "/" + key + "/" + key + ".json";
    if (!std::filesystem::exists(file)) return nullptr;
    return Template::FromFile(file, key);
}

void ResetPeakResident() {
    // "5" resets the kernel's high-water mark of the resident size to the current size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_MiroStageSequence(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the game's executable sets it
    auto eng = bench_support::HeadlessEngine();
    Screen::width = static_cast<int>(state.range(0));
    Screen::height = static_cast<int>(state.range(1));
    app::RegisterGameComponents();
    Resources::AddSearchRoot(MAKEOVER_CONTENT_DIR);
    std::shared_ptr<const Template> stages[5], characters[5];
    for (int n = 0; n < 5; ++n) {
        stages[n] = Load("miro_stage_" + std::to_string(n));
        characters[n] = Load("miro_character_" + std::to_string(n));
        if (!stages[n]) {
            state.SkipWithError("no stage template");
            return;
        }
    }
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5.4f;
    GameObject* holder = GameObject::Create("GameManager");

    std::int64_t texturePeak = 0, textureEnd = 0, residentPeak = 0;
    for (auto _ : state) {
        Resources::UnloadUnusedAssets();
        FrameStats::Textures().ResetPeak();
        ResetPeakResident();
        GameObject* character = nullptr;
        for (int n = 0; n < 5; ++n) {
            if (characters[n]) {
                if (character) DestroyImmediate(character);
                character = characters[n]->Instantiate(&holder->transform());
            }
            GameObject* stage = stages[n]->Instantiate(&holder->transform());
            for (int frame = 0; frame < 60; ++frame) eng->Step();
            DestroyImmediate(stage);
            Resources::UnloadUnusedAssets();
        }
        if (character) DestroyImmediate(character);
        Resources::UnloadUnusedAssets();
        texturePeak = FrameStats::Textures().peak();
        textureEnd = FrameStats::Textures().live();
        residentPeak = FrameStats::PeakResidentBytes();
    }
    state.counters["texture_peak_MB"] = static_cast<double>(texturePeak) / kMB;
    state.counters["texture_end_MB"] = static_cast<double>(textureEnd) / kMB;
    state.counters["resident_peak_MB"] = static_cast<double>(residentPeak) / kMB;
}

}  // namespace

BENCHMARK(BM_MiroStageSequence)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
