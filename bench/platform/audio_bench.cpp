// Mixing cost of the voice engine: 32 voices at 48 kHz stereo, mixed in
// device-sized blocks. "core_percent" is the share of one core that mixing
// one second of audio takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSynth.h"

namespace {

constexpr int kVoices = 32;
constexpr int kBlock = 512;  // what the SDL device asks for

/// A voice recording's worth of sound: mono at 22.05 kHz, a wobbling tone with some noise.
std::vector<float> SpeechLike(double seconds) {
    const int rate = 22050;
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(0.4 * std::sin(2 * 3.14159265 * (180 + 40 * std::sin(7 * t)) * t) +
                                    0.05 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5));
    }
    return out;
}

std::shared_ptr<const engine::AudioClip> ToneOrSpeech(int i, bool speech) {
    if (speech) return engine::AudioClip::FromSamples("speech" + std::to_string(i), 22050, 1, SpeechLike(1.5 + 0.1 * i));
    nlohmann::json d = {{"kind", "tone"}, {"length", 1.5 + 0.1 * i}, {"pitch", 48 + i}};
    return engine::SynthesizeClip(d, "tone" + std::to_string(i));
}

void MixOneSecond(benchmark::State& state, float pitch, bool throughGroup, bool speech = false) {
    auto audio = engine::AudioEngine::Create(engine::AudioBackend::Silent);
    auto mixer = engine::AudioMixer::CreateDefault();
    std::vector<engine::Voice> voices;
    for (int i = 0; i < kVoices; ++i) {
        auto clip = ToneOrSpeech(i, speech);
        voices.push_back(audio->CreateVoice());
        voices.back().SetClip(clip);
        voices.back().SetLoop(true);
        voices.back().SetVolume(0.05f);
        voices.back().SetPitch(pitch);
        if (throughGroup) voices.back().SetOutputAudioMixerGroup(mixer->FindGroup(i % 2 ? "SFX" : "BGM"));
        voices.back().Play();
    }
    std::vector<float> block(2 * kBlock);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int left = engine::kMixerRate;
        while (left > 0) {
            const int n = std::min(left, kBlock);
            audio->Render(std::span<float>(block.data(), 2 * static_cast<std::size_t>(n)));
            left -= n;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    // One iteration is one second of audio, so seconds per iteration is the share of a core.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["core_percent"] = 100.0 * elapsed.count() / static_cast<double>(state.iterations());
}

void BM_Mix32Voices(benchmark::State& state) { MixOneSecond(state, 1.0f, false); }
void BM_Mix32VoicesThroughGroups(benchmark::State& state) { MixOneSecond(state, 1.0f, true); }
void BM_Mix32VoicesPitched(benchmark::State& state) { MixOneSecond(state, 1.25f, true); }
/// 22.05 kHz mono recordings, as the speech clips are.
void BM_Mix32SpeechVoices(benchmark::State& state) { MixOneSecond(state, 1.0f, true, true); }

/// Making a clip of ten seconds of speech from decoded samples, as loading a recording does.
void BM_BuildTenSecondSpeechClip(benchmark::State& state) {
    const std::vector<float> samples = SpeechLike(10.0);
    for (auto _ : state) benchmark::DoNotOptimize(engine::AudioClip::FromSamples("speech", 22050, 1, samples));
}

/// A headless run recording its sound (--audio-out): minutes of game time advanced one 60 fps
/// frame at a time. The cost per recorded minute must stay flat as the recording grows.
void BM_RecordMinutes(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto audio = engine::AudioEngine::Create(engine::AudioBackend::Silent);
        audio->StartRecording();
        for (int frame = 0; frame < minutes * 60 * 60; ++frame) audio->Advance(1.0 / 60);
        benchmark::DoNotOptimize(audio->recordedSeconds());
    }
    state.counters["ms_per_minute"] = benchmark::Counter(
        minutes / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RecordMinutes)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32VoicesThroughGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32VoicesPitched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32SpeechVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTenSecondSpeechClip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
