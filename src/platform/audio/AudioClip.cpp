#include "platform/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/Debug.h"
#include "platform/audio/AudioCodec.h"
#include "platform/audio/AudioSynth.h"

namespace engine {
namespace {

void LogLoadError(const std::string& path, std::string_view reason) {
    Debug::LogError(fmt::format("[Audio] Cannot load clip {}: {}", path, reason));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw audio_detail::AudioFormatError("cannot open file");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw audio_detail::AudioFormatError("read error");
    return bytes;
}

std::string LowerExtension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::FromDecoded(std::string name,
                                                        const audio_detail::DecodedAudio& decoded) {
    std::vector<float> stereo = audio_detail::ToStereo(decoded);
    stereo = audio_detail::ResampleStereo(stereo, decoded.rate, kMixerRate);
    if (stereo.empty()) return nullptr;
    return std::make_shared<const AudioClip>(Private{}, std::move(name), std::move(stereo), decoded.rate,
                                             decoded.channels);
}

AudioClip::AudioClip(Private, std::string name, std::vector<float> stereo, int sourceFrequency,
                     int sourceChannels)
    : m_name(std::move(name)),
      m_data(std::move(stereo)),
      m_sourceFrequency(sourceFrequency),
      m_sourceChannels(sourceChannels) {}

std::string ClipNameFromPath(std::string_view path) {
    const auto slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "wav") return LoadWav(path);
    if (ext == "ogg") return LoadOgg(path);
    if (ext == "json") return LoadSynthDescriptor(path);
    LogLoadError(path, "unknown clip format");
    return nullptr;
}

template <class Decode>
std::shared_ptr<const AudioClip> AudioClip::LoadDecoded(const std::string& path, std::string name, Decode decode) {
    try {
        auto clip = FromDecoded(name.empty() ? ClipNameFromPath(path) : std::move(name), decode());
        if (!clip) LogLoadError(path, "no samples");
        return clip;
    } catch (const audio_detail::AudioFormatError& e) {
        LogLoadError(path, e.what());
    } catch (const std::bad_alloc&) {
        LogLoadError(path, "too large");
    }
    return nullptr;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string name) {
    return LoadDecoded(path, std::move(name), [&] { return audio_detail::DecodeWav(ReadFile(path)); });
}

std::shared_ptr<const AudioClip> AudioClip::LoadOgg(const std::string& path, std::string name) {
    return LoadDecoded(path, std::move(name), [&] { return audio_detail::DecodeOgg(path); });
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                        std::span<const float> interleaved) {
    if (frequency < 1000 || channels < 1 || channels > 8 || interleaved.empty() ||
        interleaved.size() % static_cast<std::size_t>(channels) != 0)
        return nullptr;
    audio_detail::DecodedAudio decoded;
    decoded.rate = frequency;
    decoded.channels = channels;
    decoded.samples.assign(interleaved.begin(), interleaved.end());
    return FromDecoded(std::move(name), decoded);
}

std::shared_ptr<const AudioClip> AudioClip::FromMixerFrames(std::string name, std::vector<float> stereo) {
    if (stereo.empty() || stereo.size() % kMixerChannels != 0) return nullptr;
    return std::make_shared<const AudioClip>(Private{}, std::move(name), std::move(stereo), kMixerRate,
                                             kMixerChannels);
}

}  // namespace engine
