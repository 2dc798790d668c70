// Loading a template by key from a bundle that is already cached: the engine's synchronous and
// asynchronous loads and the game loader's task. The bundle is fetched once from makeover-server
// on loopback before anything is measured. Target: well under 1 ms per load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "ToolsSupport.h"
#include "content/MakeoverGameLoader.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/MainThread.h"
#include "platform/Template.h"
#include "platform/addressables/Addressables.h"

namespace fs = std::filesystem;
using engine::Addressables;

namespace {

// Stage templates of 40 and 150 objects, each with a transform and two components; keys
// "bench_stage_40" and "bench_stage_150".
const std::vector<int> kStageSizes{40, 150};
std::string StageKey(int objects) { return "bench_stage_" + std::to_string(objects); }

std::string StageTemplate(int objects) {
    engine::Json root{{"name", StageKey(objects)}, {"children", engine::Json::array()}};
    for (int i = 0; i < objects; ++i) {
        root["children"].push_back({{"name", "part_" + std::to_string(i)},
                                    {"transform", {{"position", {i * 0.1, i * -0.05, 0}}, {"scale", {1, 1, 1}}}},
                                    {"components", {{{"type", "SpriteRenderer"}, {"sprite", "miro_stage_0/sprites/foam"}, {"order", i}},
                                                    {{"type", "BoxCollider2D"}, {"size", {1.2, 0.8}}, {"isTrigger", true}}}}});
    }
    return engine::JsonDump(root);
}

struct World {
    tools_test::TempDir dir;
    std::unique_ptr<tools_test::ServerProcess> server;
    std::unique_ptr<engine::Engine> engine;

    World() {
        const fs::path content = dir.path() / "content";
        fs::copy(FIXTURE_CONTENT, content, fs::copy_options::recursive);
        for (int n : kStageSizes) {
            fs::create_directories(content / StageKey(n));
            std::ofstream(content / StageKey(n) / (StageKey(n) + ".json")) << StageTemplate(n);
            std::ofstream(content / StageKey(n) / "meta.json") << R"({ "labels": ["lb_bench"] })";
        }
        const auto built = tools_test::RunProcess({MAKEOVER_CONTENT_BIN, "--quiet", "--content", content.string(), "--out",
                                                   (dir.path() / "root").string()});
        if (built.exitCode != 0) throw std::runtime_error(built.output);
        server = std::make_unique<tools_test::ServerProcess>(std::vector<std::string>{"--root", (dir.path() / "root").string()});

        engine::Debug::SetQuiet(true);
        Restart();
        Addressables::SetRemoteLoadPath(server->url(""));
        auto download = Addressables::DownloadDependenciesAsync("lb_bench");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!download.IsDone() && std::chrono::steady_clock::now() < deadline) {
            engine->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (download.Status() != engine::AsyncOperationStatus::Succeeded)
            throw std::runtime_error("bench set-up: " + download.OperationException());
    }
    ~World() { engine.reset(); }
    /// The next start of the application: a new engine on the same data folder (the cached files
    /// stay, nothing in memory does).
    void Restart() {
        engine.reset();
        engine::EngineOptions o;
        o.dataDir = (dir.path() / "data").string();
        engine = std::make_unique<engine::Engine>(o);
    }
};

World& Shared() {
    static World w;
    return w;
}

// Nobody holds the template between iterations, so each one reads and parses the entry again.
void BM_LoadCachedTemplate(benchmark::State& state) {
    Shared();
    const std::string key = StageKey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto stage = Addressables::LoadCached<engine::Template>(key);
        if (!stage) state.SkipWithError("no template");
        benchmark::DoNotOptimize(stage);
    }
}
BENCHMARK(BM_LoadCachedTemplate)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);

// The part of a load that is the JSON parse alone, for comparison.
void BM_ParseTemplateText(benchmark::State& state) {
    const std::string text = StageTemplate(static_cast<int>(state.range(0)));
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state) benchmark::DoNotOptimize(engine::Json::parse(text));
}
BENCHMARK(BM_ParseTemplateText)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);

// The asynchronous load to its completion in the continuation phase.
void BM_LoadAssetAsyncTemplate(benchmark::State& state) {
    Shared();
    const std::string key = StageKey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto load = Addressables::LoadAssetAsync<engine::Template>(key);
        while (!load.IsDone()) engine::MainThread::Drain();
        if (load.Status() != engine::AsyncOperationStatus::Succeeded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(load.Result());
    }
}
BENCHMARK(BM_LoadAssetAsyncTemplate)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);

// What a makeover stage change pays: the game loader's task, log line included.
void BM_GameLoaderLoadAsset(benchmark::State& state) {
    Shared();
    const std::string key = StageKey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto task = Tamsel::Addressable::MakeoverGameLoader::LoadAsset<engine::Template>(key);
        while (!task.IsDone()) engine::MainThread::Drain();
        if (!task.GetResult()) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_GameLoaderLoadAsset)->Arg(40)->Arg(150)->Unit(benchmark::kMicrosecond);

// A template somebody still holds comes back from memory.
void BM_LoadHeldTemplate(benchmark::State& state) {
    Shared();
    auto held = Addressables::LoadCached<engine::Template>(StageKey(150));
    for (auto _ : state) benchmark::DoNotOptimize(Addressables::LoadCached<engine::Template>(StageKey(150)));
}
BENCHMARK(BM_LoadHeldTemplate)->Unit(benchmark::kMicrosecond);

// The first load after a start: the catalogue copy is read and checked and the bundle is hashed once.
void BM_FirstLoadAfterStart(benchmark::State& state) {
    const std::string base = Shared().server->url("");
    for (auto _ : state) {
        state.PauseTiming();
        Shared().Restart();
        state.ResumeTiming();
        Addressables::SetRemoteLoadPath(base);
        auto init = Addressables::InitializeAsync();
        while (!init.IsDone()) engine::MainThread::Drain();
        if (!Addressables::LoadCached<engine::Template>(StageKey(40))) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_FirstLoadAfterStart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
