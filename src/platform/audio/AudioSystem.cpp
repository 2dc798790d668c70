#include "platform/audio/AudioSystem.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSynth.h"

namespace engine {

AudioSystem::AudioSystem(AudioBackend backend) : m_audio(AudioEngine::Create(backend)) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::OnEndOfFrame() {
    // The device clock runs on while game time is scaled or stopped, so sound does too.
    m_audio->Advance(Time::unscaledDeltaTime);
}

namespace {

std::string AssetName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::shared_ptr<const AudioClip> LoadClipAsset(const std::string& file, const std::string& path) {
    const std::string name = AssetName(path);
    if (EndsWith(file, ".wav")) return AudioClip::LoadWav(file, name);
    if (EndsWith(file, ".ogg")) return AudioClip::LoadOgg(file, name);
    auto clip = LoadSynthDescriptor(file);
    if (!clip || clip->name() == name) return clip;
    // Clip tables look clips up by asset name, which the double extension would spoil.
    auto data = clip->data();
    return AudioClip::FromMixerFrames(name, std::vector<float>(data.begin(), data.end()));
}

std::shared_ptr<const AudioMixer> LoadMixerAsset(const std::string& file, const std::string& path) {
    std::string reason;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open file");
        const auto description = nlohmann::json::parse(in);
        return AudioMixer::FromJson(description, AssetName(path));
    } catch (const std::exception& e) {
        reason = e.what();
    }
    Debug::LogError(fmt::format("[Audio] Cannot load mixer {}: {}", file, reason));
    return nullptr;
}

}  // namespace

void RegisterAudioComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<AudioSource>("AudioSource");
    Resources::RegisterLoader<AudioClip>({".wav", ".ogg", ".clip.json"}, LoadClipAsset);
    Resources::RegisterLoader<AudioMixer>({".mixer.json"}, LoadMixerAsset);
}

}  // namespace engine
