// Opening a game, as `makeover --game lb_miro` opens it with its content already downloaded: the
// loading screen while the game's sounds and art are built, the game's scene, its first stage and
// character, and two seconds of its intro. Every frame is timed in wall time:
//   worst_frame_ms     the longest frame of the whole opening (the goal: under 50 ms);
//   worst_loading_ms   the longest frame while the loading screen shows;
//   worst_game_ms      the longest frame once the game's scene is active;
//   opening_ms         the whole opening (the iteration time), frames its frame count.
// Headless, the loading frames wait for a fixed share of the prewarm each (as every headless run
// does); in a window they do not wait at all.
// BM_OpenGameFromMenu opens it as the menu's tap does: the scene controller and its loading screen
// already exist (the title made them) and the catalogue is up; its first frame is the tap's
// (tap_frame_ms).
//
// The hair game's stage changes, as a window plays them: frames paced at 60 a second (the threads
// that build art ahead get the wall time a window gives them, and no frame waits for them), each
// stage ended by the game's own next step after two seconds, through the ending:
//   worst_change_ms    the longest frame from a stage's end to one second into the next one;
//   texture_peak_MB    the sprite textures' peak over the game (opening included);
//   resident_peak_MB   the process's peak resident size over the same (the high-water mark reset first).
// Run: build/bench/shell/bench_open_game
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BenchSupport.h"
#include "app/DirectStart.h"
#include "app/GameRegistration.h"
#include "content/AddressableWrapper.h"
#include "content/OzPatcherModule.h"
#include "game/characters/MiroGameManager.h"
#include "game/core/RunGameDis.h"
#include "platform/Application.h"
#include "platform/FrameStats.h"
#include "platform/World.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/addressables/Addressables.h"
#include "platform/device/Device.h"
#include "services/device/OzSettingAppInfomation.h"
#include "shell/SceneController.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

/// A data folder whose bundle cache holds the served catalogue and every bundle, as after the
/// menu's downloads; no server answers.
fs::path PrepareData() {
    const fs::path data = fs::temp_directory_path() / "makeover-bench-open";
    fs::remove_all(data);
    const fs::path cache = data / "bundles";
    fs::create_directories(cache);
    const fs::path root = MAKEOVER_SERVER_ROOT;
    fs::copy_file(root / "catalog.json", cache / "catalog.json");
    fs::copy_file(root / "catalog.hash", cache / "catalog.hash");
    for (const auto& e : fs::directory_iterator(root / "bundles"))
        if (e.path().extension() == ".zip") fs::copy_file(e.path(), cache / e.path().filename());
    Tamsel::Util::EngineEditor::OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:1");
    Tamsel::Util::Patcher::OzPatcherModule::SetProbe([] { return false; });
    engine::Device::Override("locale.country", "US");
    return data;
}

/// An engine on that data folder, about to open a game; `headless` as the run has it, and the game
/// chosen when `label` is given.
std::unique_ptr<engine::Engine> GameEngine(const fs::path& data, bool headless, const std::string& label = {}) {
    engine::EngineOptions o;
    o.resourcesRoot = std::string(MAKEOVER_ASSET_DIR) + "/Resources";
    o.dataDir = data.string();
    auto eng = bench_support::HeadlessEngine(o);
    engine::Resources::AddSearchRoot(MAKEOVER_GENERATED_ASSET_DIR);
    app::RegisterGameComponents();
    engine::Application::isHeadless = headless;
    if (!label.empty()) RunGameDis::GameLabel = label;
    return eng;
}

/// The worst frames of openings, over a benchmark's iterations.
struct OpeningFrames {
    double worst = 0, worstLoading = 0, worstGame = 0, first = 0;
    int frames = 0;  // of the last opening

    /// Steps `eng` until the game's scene has run for two seconds; the first frame counts from
    /// `firstFrom` (so work that started the opening counts in it). False when the game's scene
    /// never opened.
    bool Play(engine::Engine& eng, clock_type::time_point firstFrom) {
        frames = 0;
        double gameStarted = -1;
        while (gameStarted < 0 || engine::Time::time - gameStarted < 2.0) {
            const bool inGame = engine::SceneManager::GetActiveScene().name == "Activity";
            const auto f0 = frames == 0 ? firstFrom : clock_type::now();
            eng.Step();
            const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - f0).count();
            if (frames == 0) first = std::max(first, ms);
            worst = std::max(worst, ms);
            (inGame ? worstGame : worstLoading) = std::max(inGame ? worstGame : worstLoading, ms);
            ++frames;
            if (gameStarted < 0 && engine::SceneManager::GetActiveScene().name == "Activity")
                gameStarted = engine::Time::time;
            if (frames > 20000) return false;
        }
        return true;
    }
    void Report(benchmark::State& state) const {
        state.counters["worst_frame_ms"] = worst;
        state.counters["worst_loading_ms"] = worstLoading;
        state.counters["worst_game_ms"] = worstGame;
        state.counters["frames"] = frames;
    }
};

void BM_OpenGame(benchmark::State& state, const std::string& label) {
    const fs::path data = PrepareData();
    OpeningFrames opening;
    for (auto _ : state) {
        auto eng = GameEngine(data, true, label);

        const auto t0 = clock_type::now();
        engine::SceneManager::ActivateNow("GameStart");
        app::DirectGameStart::Begin(label);
        if (!opening.Play(*eng, clock_type::now())) {
            state.SkipWithError("the game's scene never opened");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t0).count());
        state.PauseTiming();
        eng.reset();
        state.ResumeTiming();
    }
    opening.Report(state);
}
BENCHMARK_CAPTURE(BM_OpenGame, lb_miro, std::string("lb_miro"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_OpenGameFromMenu(benchmark::State& state, const std::string& label) {
    const fs::path data = PrepareData();
    OpeningFrames opening;
    for (auto _ : state) {
        state.PauseTiming();
        auto eng = GameEngine(data, true);
        // Where the menu stands when a child taps a game: its scene up, the controller and its
        // loading screen made, the catalogue read.
        engine::SceneManager::ActivateNow("GameStart");
        Tamsel::Dev::SceneController::Instance();
        Tamsel::Addressable::AddressableWrapper::Configure();
        auto init = engine::Addressables::InitializeAsync();
        while (!init.IsDone()) eng->Step();
        eng->Step();
        state.ResumeTiming();

        const auto t0 = clock_type::now();
        RunGameDis::GameLabel = label;
        Tamsel::Dev::SceneController::LoadingGameScene();
        if (!opening.Play(*eng, t0)) {  // the tap's own work counts in its frame
            state.SkipWithError("the game's scene never opened");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t0).count());
        state.PauseTiming();
        eng.reset();
        state.ResumeTiming();
    }
    opening.Report(state);
    state.counters["tap_frame_ms"] = opening.first;
}
BENCHMARK_CAPTURE(BM_OpenGameFromMenu, lb_miro, std::string("lb_miro"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_HairGameStageChanges(benchmark::State& state) {
    using Tamsel::Dev::MakeoverStage;
    const fs::path data = PrepareData();
    double worstChange = 0, texturePeak = 0, residentPeak = 0;
    const auto frameTime = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(1.0 / 60));
    for (auto _ : state) {
        auto eng = GameEngine(data, false, "lb_miro");  // the prewarm as a window has it: nothing waits
        engine::FrameStats::Textures().ResetPeak();
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the resident high-water mark

        const auto t0 = clock_type::now();
        int frames = 0;
        auto step = [&] {
            const auto f0 = clock_type::now();
            eng->Step();
            const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - f0).count();
            std::this_thread::sleep_until(f0 + frameTime);
            ++frames;
            return ms;
        };
        auto game = [] {
            auto all = engine::FindObjectsOfType<Tamsel::Dev::MiroGameManager>();
            return all.empty() ? nullptr : all.front();
        };
        auto spawned = [&](MakeoverStage stage) {
            auto* g = game();
            // The last play stage has no next one to pre-load: its object standing is enough.
            return g && g->CurrentMakeoverStage() == stage &&
                   (stage == MakeoverStage::Ending || g->m_stageSpawned ||
                    (stage == MakeoverStage::Stage04 && g->m_currentStage));
        };
        engine::SceneManager::ActivateNow("GameStart");
        app::DirectGameStart::Begin("lb_miro");
        while (!spawned(MakeoverStage::Intro) && frames < 3000) step();
        for (int n = 0; n <= 4 && frames < 6000; ++n) {
            for (int i = 0; i < 120; ++i) step();
            auto* g = game();
            if (!g) break;
            if (n == 0)
                g->TutorialSkip();
            else
                g->NextProcess();
            const auto next = static_cast<MakeoverStage>(n + 1);
            double worst = 0;
            while (!spawned(next) && frames < 6000) worst = std::max(worst, step());
            for (int i = 0; i < 60; ++i) worst = std::max(worst, step());
            worstChange = std::max(worstChange, worst);
        }
        if (!spawned(MakeoverStage::Ending)) {
            auto* g = game();
            const std::string why = "the game did not reach its ending (stage " +
                                    std::to_string(g ? static_cast<int>(g->CurrentMakeoverStage()) : -9) + ")";
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t0).count());
        texturePeak = static_cast<double>(engine::FrameStats::Textures().peak()) / (1024.0 * 1024.0);
        residentPeak = static_cast<double>(engine::FrameStats::PeakResidentBytes()) / (1024.0 * 1024.0);
        state.PauseTiming();
        eng.reset();
        state.ResumeTiming();
    }
    state.counters["worst_change_ms"] = worstChange;
    state.counters["texture_peak_MB"] = texturePeak;
    state.counters["resident_peak_MB"] = residentPeak;
}
BENCHMARK(BM_HairGameStageChanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
