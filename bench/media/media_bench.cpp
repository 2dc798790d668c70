// The sound manager's hot paths: a one-shot play of a loaded clip (target
// under 2 us) and the per-frame refresh of a pool of 64 sources (under 5 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "media/OzSoundManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"

namespace {

struct Fixture {
    Fixture() {
        engine::Debug::SetQuiet(true);
        engine::EngineOptions o;
        o.headless = true;
        o.resourcesRoot = std::string(MAKEOVER_ASSET_DIR) + "/Resources";
        eng = std::make_unique<engine::Engine>(o);
        sound = Tamsel::Util::OzSoundManager::Instance();
        clip = engine::AudioClip::FromMixerFrames("bench", std::vector<float>(2 * 48000 * 10, 0.1f));
    }
    std::unique_ptr<engine::Engine> eng;
    Tamsel::Util::OzSoundManager* sound = nullptr;
    std::shared_ptr<const engine::AudioClip> clip;
};

void BM_PlaySoundLoadedClip(benchmark::State& state) {
    Fixture f;
    constexpr int kBurst = 32;
    // The pool settles at the burst size, as it does at the most sounds played at once.
    for (int i = 0; i < kBurst; ++i) f.sound->PlaySound(f.clip, 1.0f);
    f.sound->StopAllSound();
    f.sound->m_audioSourceContainer->UpdateAudioPool();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.sound->PlaySound(f.clip, 1.0f));
        if (++n == kBurst) {
            state.PauseTiming();
            f.sound->StopAllSound();
            f.sound->m_audioSourceContainer->UpdateAudioPool();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaySoundLoadedClip);

void BM_PoolRefresh64Sources(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 64; ++i) f.sound->PlaySound(f.clip, 1.0f);
    auto& pool = *f.sound->m_audioSourceContainer;
    for (auto _ : state) pool.UpdateAudioPool();
    state.counters["sources"] = static_cast<double>(pool.GetAllAudioSoucre().size());
}
BENCHMARK(BM_PoolRefresh64Sources);

}  // namespace

BENCHMARK_MAIN();
