// The account flows as a person waits for them: a login round trip to the loopback account service
// (request, Argon2id verification, token issue, answer read by the SDK's client), and the grown-ups'
// gate from the tap to its first drawn frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

#include "BenchSupport.h"
#include "ToolsSupport.h"
#include "platform/render/SceneRenderer.h"
#include "services/account/AccountClient.h"
#include "services/account/MembershipManager.h"
#include "services/account/TIDScreens.h"

namespace {

using Kestrano::Tid::AccountClient;
using Kestrano::Tid::ServiceReply;

struct Service {
    tools_test::TempDir root, data;
    tools_test::ServerProcess server{{"--root", root.path().string(), "--data", data.path().string()}};
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
};

// Steps frames until the reply is in (the client is driven by the engine's frame loop).
ServiceReply Wait(engine::Engine& eng, std::optional<ServiceReply>& reply) {
    while (!reply) {
        eng.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return *reply;
}

void BM_LoginRoundTrip(benchmark::State& state) {
    Service service;
    auto eng = bench_support::HeadlessEngine();
    AccountClient client;
    client.Configure(service.base(), 10);
    std::optional<ServiceReply> reply;
    client.SignUp("bench@example.org", "bench-password-1", [&](const ServiceReply& r) { reply = r; });
    if (!Wait(*eng, reply).ok()) state.SkipWithError("sign-up failed");
    for (auto _ : state) {
        reply.reset();
        client.Login("bench@example.org", "bench-password-1", [&](const ServiceReply& r) { reply = r; });
        if (!Wait(*eng, reply).ok()) state.SkipWithError("login failed");
    }
}
BENCHMARK(BM_LoginRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_GateFirstFrame(benchmark::State& state) {
    engine::EngineOptions options;
    options.resourcesRoot = std::string(MAKEOVER_ASSET_DIR) + "/Resources";
    auto eng = bench_support::HeadlessEngine(options);
    engine::SceneRenderer* renderer = engine::SceneRenderer::Get();
    for (auto _ : state) {
        // The tap's handler builds the gate; the next frame draws it.
        Kestrano::Tid::MembershipManager::ShowKidsLock([](const Kestrano::Tid::BooleanResultData&) {});
        eng->Step();
        if (renderer) benchmark::DoNotOptimize(renderer->Render());
        state.PauseTiming();
        if (auto* gate = Kestrano::Tid::FindScreen("kidslock")) gate->onCancel();
        eng->Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GateFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
