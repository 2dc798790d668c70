#pragma once
// Clips for the sound tests and a reader for the WAV files the mixer writes.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace media_test {

/// A steady tone of `seconds` (exact mixer frames) with this asset name.
inline std::shared_ptr<const engine::AudioClip> Tone(const std::string& name, double seconds) {
    const auto frames = static_cast<size_t>(std::llround(seconds * engine::kMixerRate));
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = 0.3f * static_cast<float>(std::sin(2.0 * 3.14159265 * 440.0 * i / 48000.0));
    return engine::AudioClip::FromMixerFrames(name, std::move(stereo));
}

/// A 16-bit stereo WAV as written by the audio engine, read with no engine code.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, in [-1, 1]
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
    /// Root mean square of both channels between two times.
    double Rms(double from, double to) const {
        const auto a = static_cast<size_t>(from * rate) * channels;
        const auto b = std::min(samples.size(), static_cast<size_t>(to * rate) * channels);
        if (b <= a) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(b - a));
    }
};

inline Wav ReadWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return w;
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            w.channels = u16(body + 2);
            w.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data" && bits == 16) {
            const size_t end = std::min(b.size(), body + size);
            for (size_t i = body; i + 1 < end; i += 2) w.samples.push_back(int16_t(u16(i)) / 32768.0f);
        }
        at = body + size + (size & 1);
    }
    return w;
}

}  // namespace media_test
