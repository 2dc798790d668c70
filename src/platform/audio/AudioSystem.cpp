/*
 * Advances a world's audio engine once per frame and supplies the loaders that turn asset files
 * and bundle entries into clips and mixers. The file extension picks between WAV decoding, OGG
 * decoding and rendering a JSON descriptor. Built-in files and bundle entries take separate paths:
 * a mixer that fails to load is logged and comes back null, while a bundle entry that gives no
 * clip throws AddressablesError. RegisterAudioComponents has to run before these loaders can be
 * found by type.
 */
#include "platform/audio/AudioSystem.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/BundledAssets.h"
#include "platform/audio/AudioCodec.h"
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

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the suffix, and compare would then throw.
bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `file` decides the format, while the clip's name comes from `path`.
std::shared_ptr<const AudioClip> LoadClipAsset(const std::string& file, const std::string& path) {
    const std::string name = AssetName(path);
    if (EndsWith(file, ".wav")) return AudioClip::LoadWav(file, name);
    if (EndsWith(file, ".ogg")) return AudioClip::LoadOgg(file, name);
    auto clip = LoadSynthDescriptor(file);
    if (!clip || clip->name() == name) return clip;
    // Clip tables look clips up by asset name, which the double extension would spoil.
    return clip->Renamed(name);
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

/// "sounds/btn.clip.json" -> "btn": clip tables look clips up by asset name.
std::string EntryClipName(const std::string& entryPath) {
    std::string name = AssetName(entryPath);
    // Only the first suffix that matches is cut, so "a.wav.ogg" becomes "a.wav"; a name with none
    // of them stays whole.
    for (std::string_view ext : {".clip.json", ".wav", ".ogg"})
        if (EndsWith(name, ext)) return name.substr(0, name.size() - ext.size());
    return name;
}

std::shared_ptr<const AudioClip> FromDecoded(const std::string& name, const audio_detail::DecodedAudio& decoded) {
    return AudioClip::FromDecoded(name, decoded);
}

/// The OGG decoder reads files only; a bundle entry goes through a private temporary one.
audio_detail::DecodedAudio DecodeOggBytes(std::string_view bytes) {
    namespace fs = std::filesystem;
    std::random_device rd;
    // The random name keeps decodes that run at the same time on different threads out of each
    // other's file.
    const fs::path file = fs::temp_directory_path() / ("makeover-clip-" + std::to_string(rd()) + std::to_string(rd()) + ".ogg");
    // Declared before the file is written, so the file is removed on every way out, exceptions
    // included. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } cleanup{file};
    {
        // The inner scope closes the stream, which flushes it, before the decoder opens the same
        // file by its path.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw audio_detail::AudioFormatError("cannot write a temporary file");
    }
    // DecodeOgg closes its own handle before it returns, so the file is no longer open when
    // `cleanup` removes it.
    return audio_detail::DecodeOgg(file.string());
}

std::shared_ptr<const AudioClip> ClipFromEntry(std::string_view bytes, const AddressableEntry& entry) {
    const std::string name = EntryClipName(entry.path());
    std::shared_ptr<const AudioClip> clip;
    // Stands when a decoder returns null without throwing; an exception replaces it with its own
    // message.
    std::string reason = "no sound in it";
    try {
        if (EndsWith(entry.path(), ".wav")) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            clip = FromDecoded(name, audio_detail::DecodeWav({data, bytes.size()}));
        } else if (EndsWith(entry.path(), ".ogg")) {
            clip = FromDecoded(name, DecodeOggBytes(bytes));
        } else {
            clip = SynthesizeClip(nlohmann::json::parse(bytes), name);
            reason = "the descriptor does not render";
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!clip) throw AddressablesError("[Addressables] " + entry.displayName() + ": not an audio clip: " + reason);
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> LoadAudioClipAsset(const std::string& path) {
    return LoadBuiltInOrBundled<AudioClip>(path, ".clip");
}

void RegisterAudioComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<AudioSource>("AudioSource");
    // Both clip loaders treat whatever is neither ".wav" nor ".ogg" as a JSON descriptor, so
    // another audio format needs its own branch in LoadClipAsset and ClipFromEntry, and its suffix
    // in EntryClipName.
    Resources::RegisterLoader<AudioClip>({".wav", ".ogg", ".clip.json"}, LoadClipAsset);
    Resources::RegisterLoader<AudioMixer>({".mixer.json"}, LoadMixerAsset);
    AddressableLoaders::Register<AudioClip>({".wav", ".ogg", ".clip.json"}, ClipFromEntry);
    // Decoding and synthesis read only the entry's bytes: the prewarm runs them off the main thread.
    AddressableLoaders::MarkAnyThread<AudioClip>();
}

}  // namespace engine
