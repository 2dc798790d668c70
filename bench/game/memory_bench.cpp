// Memory of the hair game's stage sequence, played as the game plays it: the game's own object
// (its art lists) is made, then for each stage the character (when that stage brings one), the
// stage itself and the stage's background; a second of frames runs, and the stage is dropped
// before the next one comes; unused assets are let go between stages, as the scene controller
// does every few seconds. The content folder stands in for
// the downloaded bundles (templates name their art by the same addresses, "miro_art/...").
//
// Counters: the textures' peak and what is still held at the end (MB), and the process's peak
// resident size over the sequence (MB, the kernel's high-water mark reset before each run). The
// screen sizes are the reference screen and a small phone's; one run holds every background for
// the whole game, as the game's object did before it loaded them on demand.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/GameRegistration.h"
#include "game/machine/MakeoverFramework.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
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

// Which background the game shows for stage n (the intro keeps the template's own).
int BackgroundOf(int stage) { return Tamsel::Dev::MakeoverFramework::BackgroundOf(static_cast<Tamsel::Dev::MakeoverStage>(stage)); }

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
    // The game's own object (its art lists and background) is built, but kept inactive: its
    // stage machine would ask the downloads for what this program takes from the folder.
    auto activity = Template::FromFile(std::string(MAKEOVER_ASSET_DIR) + "/Resources/Activity/Games/ActivityMiro.json",
                                       "ActivityMiro");
    GameObject* dormant = GameObject::Create("Dormant");
    dormant->SetActive(false);
    if (!activity) {
        state.SkipWithError("no game template");
        return;
    }

    std::int64_t texturePeak = 0, textureEnd = 0, residentPeak = 0;
    Debug::BeginCapture();
    for (auto _ : state) {
        Resources::UnloadUnusedAssets();
        FrameStats::Textures().ResetPeak();
        ResetPeakResident();
        GameObject* game = activity->Instantiate(&dormant->transform());
        auto* framework = game->GetComponentInChildren<Tamsel::Dev::MakeoverFramework>(true);
        // For comparison: every background held for the whole game, as the game's object once did.
        std::vector<std::shared_ptr<const Sprite>> held;
        if (framework && state.range(2))
            for (std::size_t i = 0; i < framework->m_bgSprites.size(); ++i) held.push_back(framework->m_bgSprites[i]);
        GameObject* character = nullptr;
        for (int n = 0; n < 5; ++n) {
            if (framework && framework->m_bg && BackgroundOf(n) >= 0)
                framework->m_bg->sprite = framework->m_bgSprites[static_cast<std::size_t>(BackgroundOf(n))];
            if (characters[n]) {
                if (character) DestroyImmediate(character);
                character = characters[n]->Instantiate(&holder->transform());
            }
            GameObject* stage = stages[n]->Instantiate(&holder->transform());
            for (int frame = 0; frame < 60; ++frame) eng->Step();
            DestroyImmediate(stage);
            Resources::UnloadUnusedAssets();
        }
        if (framework && framework->m_bg)  // the ending
            framework->m_bg->sprite = framework->m_bgSprites[static_cast<std::size_t>(BackgroundOf(5))];
        for (int frame = 0; frame < 60; ++frame) eng->Step();
        if (character) DestroyImmediate(character);
        held.clear();
        DestroyImmediate(game);
        Resources::UnloadUnusedAssets();
        texturePeak = FrameStats::Textures().peak();
        textureEnd = FrameStats::Textures().live();
        residentPeak = FrameStats::PeakResidentBytes();
    }
    for (const auto& e : Debug::Captured())
        if (e.type == LogType::Error) {
            state.SkipWithError(e.message.c_str());
            break;
        }
    Debug::EndCapture();
    state.counters["texture_peak_MB"] = static_cast<double>(texturePeak) / kMB;
    state.counters["texture_end_MB"] = static_cast<double>(textureEnd) / kMB;
    state.counters["resident_peak_MB"] = static_cast<double>(residentPeak) / kMB;
}

}  // namespace

BENCHMARK(BM_MiroStageSequence)
    ->ArgNames({"width", "height", "all_backgrounds_held"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
