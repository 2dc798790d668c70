// The start of the game, measured as a user waits for it:
//   BM_StartToFirstTitleFrame  engine construction, the intro, the title scene's load and its first
//                              drawn frame (the cover's art rasterized), all in wall time;
//   BM_TitleToMenu             the title's boot (patcher from stored copies), its 3 s hold, the
//                              loading screen's 1 s, and the menu until it takes taps. Frames are
//                              paced at 60 per second as in a window, so that work the title hands
//                              to other threads while it holds runs in that time, as it does for a
//                              user; the time reported is our own work: the frames' own time, the
//                              pauses between them left out. The holds are game time (waits_s).
// Run: build/bench/shell/bench_start
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BenchSupport.h"
#include "content/OzPatcherModule.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/device/Device.h"
#include "platform/render/SceneRenderer.h"
#include "services/device/OzSettingAppInfomation.h"
#include "shell/SceneController.h"
#include "shell/boot/TitleScene.h"
#include "shell/layout/ShellComponents.h"
#include "shell/menu/MainScene.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

std::unique_ptr<engine::Engine> StartEngine(const fs::path& data) {
    engine::EngineOptions o;
    o.resourcesRoot = std::string(MAKEOVER_ASSET_DIR) + "/Resources";
    o.dataDir = data.string();
    auto eng = bench_support::HeadlessEngine(o);
    engine::Resources::AddSearchRoot(MAKEOVER_GENERATED_ASSET_DIR);
    Tamsel::Dev::RegisterShellComponents();
    // A returning user: the agreement was given at the first start, so the intro goes on by itself.
    engine::PlayerPrefs::SetInt("policy_agree", 1);
    return eng;
}

/// A data folder with a stored version file, and no server: the boot's patcher reads the copy.
fs::path PrepareData() {
    const fs::path data = fs::temp_directory_path() / "makeover-bench-start";
    fs::remove_all(data);
    fs::create_directories(data / "my_app_data");
    std::ofstream(data / "my_app_data" / "version_data.json") << R"({"version": 1, "event": []})";
    Tamsel::Util::EngineEditor::OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:1");
    Tamsel::Util::Patcher::OzPatcherModule::SetProbe([] { return false; });
    engine::Device::Override("locale.country", "US");
    return data;
}

std::string Active() { return engine::SceneManager::GetActiveScene().name; }

void BM_StartToFirstTitleFrame(benchmark::State& state) {
    const fs::path data = PrepareData();
    auto ms = [](clock_type::time_point a, clock_type::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double engineMs = 0, introMs = 0, titleMs = 0, drawMs = 0, sceneMs = 0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        auto eng = StartEngine(data);
        const auto t1 = clock_type::now();
        engine::SceneManager::ActivateNow("Intro");
        const auto t2 = clock_type::now();
        while (Active() != "SplashScene") eng->Step();
        const auto t25 = clock_type::now();
        eng->Step();  // the title's first frame: its boot starts and the cover shows
        const auto t3 = clock_type::now();
        sceneMs += ms(t2, t25);
        benchmark::DoNotOptimize(eng->world().GetSystem<engine::SceneRenderer>()->Render());
        const auto t4 = clock_type::now();
        state.SetIterationTime(std::chrono::duration<double>(t4 - t0).count());
        engineMs += ms(t0, t1), introMs += ms(t1, t2), titleMs += ms(t2, t3), drawMs += ms(t3, t4);
        state.PauseTiming();
        eng.reset();
        engine::Resources::UnloadUnusedAssets();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["intro_ms"] = introMs / n;
    state.counters["title_load_ms"] = titleMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["scene_ms"] = sceneMs / n;
}
BENCHMARK(BM_StartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TitleToMenu(benchmark::State& state) {
    const fs::path data = PrepareData();
    double waits = 0, wall = 0, firstMs = 0, handOverMs = 0, activationMs = 0, restMs = 0;
    int frames = 0;
    for (auto _ : state) {
        auto eng = StartEngine(data);
        engine::SceneManager::ActivateNow("SplashScene");
        eng->Step();
        const double gameStart = engine::Time::time;
        const auto t0 = clock_type::now();
        frames = 0;
        // Interactive: the menu is active, no scene change runs, and its opening step has run.
        // The frames that do the work, by what they do; every other frame runs while the title
        // or the loading screen holds anyway.
        double first = 0, handOver = 0, activation = 0, rest = 0;
        const auto frameTime = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(1.0 / 60));
        clock_type::duration own{};
        Tamsel::Dev::TitleScene::s_handOverTime = -1;
        while (!(Active() == "MainScene" && !Tamsel::Dev::SceneController::IsLoading() &&
                 engine::FindObjectsOfType<Tamsel::Dev::TitleScene>().empty())) {
            const bool handedOver = Tamsel::Dev::TitleScene::s_handOverTime >= 0;
            const bool inMenu = Active() == "MainScene";
            const auto f0 = clock_type::now();
            eng->Step();
            const auto f1 = clock_type::now();
            const double ms = std::chrono::duration<double, std::milli>(f1 - f0).count();
            own += f1 - f0;
            std::this_thread::sleep_until(f0 + frameTime);
            if (frames == 0) first += ms;
            else if (!handedOver && Tamsel::Dev::TitleScene::s_handOverTime >= 0) handOver += ms;
            else if (!inMenu && Active() == "MainScene") activation += ms;
            else rest += ms;
            ++frames;
        }
        firstMs += first, handOverMs += handOver, activationMs += activation, restMs += rest;
        const auto f0 = clock_type::now();
        eng->Step();
        benchmark::DoNotOptimize(eng->world().GetSystem<engine::SceneRenderer>()->Render());
        own += clock_type::now() - f0;
        state.SetIterationTime(std::chrono::duration<double>(own).count());
        wall += std::chrono::duration<double>(clock_type::now() - t0).count();
        waits = engine::Time::time - gameStart;
        state.PauseTiming();
        eng.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["waits_s"] = waits;
    state.counters["wall_s"] = wall / n;
    state.counters["frames"] = frames;
    state.counters["boot_first_frame_ms"] = firstMs / n;
    state.counters["hand_over_frame_ms"] = handOverMs / n;
    state.counters["menu_activation_frame_ms"] = activationMs / n;
    state.counters["other_frames_ms"] = restMs / n;
}
BENCHMARK(BM_TitleToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
