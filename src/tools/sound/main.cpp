// makeover-sound: renders a synth descriptor (.clip.json) into a 16-bit WAV file at build time, so
// that a long clip the game needs at once (the title music) is read from a file instead of being
// synthesized while the first pictures should be on the screen.
#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioCodec.h"
#include "platform/audio/AudioSynth.h"

int main(int argc, char** argv) {
    CLI::App app{"Renders a sound descriptor into a WAV file (48 kHz, stereo, 16-bit)"};
    std::string in;
    std::string out;
    app.add_option("--clip", in, "The descriptor (.clip.json)")->required();
    app.add_option("--out", out, "The WAV file to write")->required();
    CLI11_PARSE(app, argc, argv);

    namespace fs = std::filesystem;
    try {
        std::ifstream file(in, std::ios::binary);
        if (!file) throw std::runtime_error("cannot open " + in);
        const auto descriptor = nlohmann::json::parse(file);
        const auto clip = engine::SynthesizeClip(descriptor, fs::path(in).stem().stem().string());
        if (!clip) throw std::runtime_error(in + " does not render");
        const std::vector<float> frames = clip->MixerFrames();
        std::vector<std::int16_t> pcm(frames.size());
        std::transform(frames.begin(), frames.end(), pcm.begin(), [](float s) {
            return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
        });
        fs::create_directories(fs::path(out).parent_path());
        // Written beside its place and renamed, so an interrupted build never leaves half a file.
        const std::string part = out + ".part";
        if (!engine::audio_detail::WriteWav16(part, pcm, engine::kMixerRate, engine::kMixerChannels))
            throw std::runtime_error("cannot write " + part);
        fs::rename(part, out);
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "makeover-sound: {}\n", e.what());
        return 1;
    }
}
