/*
 * Builds immutable audio clips from files or raw samples and reads them back at the mixer's rate.
 * The loaders and sample factories all end in FromDecoded, which converts to 16-bit samples at the
 * source rate. FrameAt then converts the rate on reading, and MixerFrames uses it to render the
 * whole clip. Load failures are logged and give null.
 */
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

// Throws on failure instead of logging; LoadDecoded turns the exception into the log line.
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
    // A dot before the last slash belongs to a folder, so "sounds.v2/hit" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    // Taking `unsigned char` matters: `tolower` is undefined for negative values, which a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

// Null when the audio lacks even one whole frame. The converter decides how many channels are
// stored, and the source's own count is kept beside it.
std::shared_ptr<const AudioClip> AudioClip::FromDecoded(std::string name,
                                                        const audio_detail::DecodedAudio& decoded) {
    if (decoded.rate < 1 || decoded.channels < 1 || decoded.samples.size() < static_cast<std::size_t>(decoded.channels))
        return nullptr;
    int stored = 0;
    std::vector<std::int16_t> pcm = audio_detail::ToClipPcm(decoded, stored);
    if (pcm.empty()) return nullptr;
    return std::make_shared<const AudioClip>(Private{}, std::move(name), std::move(pcm), decoded.rate, stored,
                                             decoded.channels);
}

AudioClip::AudioClip(Private, std::string name, std::vector<std::int16_t> pcm, int rate, int storedChannels,
                     int sourceChannels)
    : m_name(std::move(name)),
      m_pcm(std::move(pcm)),
      m_rate(rate),
      m_storedChannels(storedChannels),
      m_sourceChannels(sourceChannels) {
    // The parameter `pcm` has been moved from, so the size must come from the member. Six samples
    // in two stored channels are three frames.
    m_sourceFrames = static_cast<std::int64_t>(m_pcm.size()) / m_storedChannels;
    // As many mixer frames as the sound lasts, rounded to the nearest.
    m_frames = (m_sourceFrames * kMixerRate + m_rate / 2) / m_rate;
    // The resampling bank is needed only when the rates differ; FrameAt leaves it untouched
    // otherwise.
    if (m_rate != kMixerRate) m_bank = audio_detail::BankForRate(m_rate);
}

AudioClip::~AudioClip() = default;

// `position` counts mixer frames, not source frames, and may be fractional. Outside the clip both
// sides are silent.
void AudioClip::FrameAt(double position, float& left, float& right) const {
    left = right = 0.0f;
    if (position < 0.0 || position >= static_cast<double>(m_frames)) return;
    if (m_rate == kMixerRate) {
        const auto k = static_cast<std::int64_t>(position);
        const auto frac = static_cast<float>(position - static_cast<double>(k));
        left = Sample(k, 0);
        right = Sample(k, 1);
        // Blends linearly towards the next frame: at position 10.25, samples 0.0 and 0.4 give 0.1.
        // The last frame has no successor and is held.
        if (frac != 0.0f && k + 1 < m_sourceFrames) {
            left += (Sample(k + 1, 0) - left) * frac;
            right += (Sample(k + 1, 1) - right) * frac;
        }
        return;
    }
    left = audio_detail::ResampleAt(m_bank.get(), m_rate, m_sourceFrames, position,
                                    [&](std::int64_t k) { return Sample(k, 0); });
    // One stored channel serves both sides, which saves a second resampling.
    right = m_storedChannels == 1 ? left
                                  : audio_detail::ResampleAt(m_bank.get(), m_rate, m_sourceFrames, position,
                                                             [&](std::int64_t k) { return Sample(k, 1); });
}

// Renders the clip as interleaved stereo: frame j fills entries 2j and 2j + 1.
std::vector<float> AudioClip::MixerFrames() const {
    std::vector<float> out(static_cast<std::size_t>(m_frames) * 2);
    for (std::int64_t j = 0; j < m_frames; ++j)
        FrameAt(static_cast<double>(j), out[static_cast<std::size_t>(2 * j)], out[static_cast<std::size_t>(2 * j + 1)]);
    return out;
}

// Copies the samples into a new clip, so those sharing this one keep its name.
std::shared_ptr<const AudioClip> AudioClip::Renamed(std::string name) const {
    return std::make_shared<const AudioClip>(Private{}, std::move(name), m_pcm, m_rate, m_storedChannels,
                                             m_sourceChannels);
}

// Strips the folder and the last extension: "sfx/hit.wav" gives "hit", "a.b.json" gives "a.b". A
// leading dot is kept, so the name does not become empty.
std::string ClipNameFromPath(std::string_view path) {
    const auto slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

// Chooses the decoder by extension alone, ignoring case; the content is not inspected here.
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
        // `decode` runs inside the try block, so errors from reading and decoding both end in the
        // handlers below. An empty name is replaced by one taken from the path.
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

// Refuses bad input with null and no log line. The sample count must be whole frames: 6 samples in
// 2 channels pass, 7 do not.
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

// Takes stereo already at the mixer's rate, so FrameAt reads it without the resampler.
std::shared_ptr<const AudioClip> AudioClip::FromMixerFrames(std::string name, std::vector<float> stereo) {
    if (stereo.empty() || stereo.size() % kMixerChannels != 0) return nullptr;
    audio_detail::DecodedAudio decoded;
    decoded.rate = kMixerRate;
    decoded.channels = kMixerChannels;
    decoded.samples = std::move(stereo);
    return FromDecoded(std::move(name), decoded);
}

}  // namespace engine
