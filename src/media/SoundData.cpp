/*
 * Reads sound tables from JSON and finds their clips by name. The loaders registered at the end
 * parse an asset and hand it to the table type's FromJson with a resolver suited to where the
 * asset lives; ReadClipList uses that resolver to turn each entry into a clip. The getters of
 * SoundData pass through FromList to FindClipInList, which shares one name cache between the
 * lists.
 */
#include "media/SoundData.h"

#include <fstream>
#include <mutex>

#include "media/LocSoundData.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/Addressables.h"

namespace Tamsel::Util {

namespace {
AudioClipRef FromList(const SoundData& data, const std::vector<AudioClipRef>& list, const std::string& clipName,
                      const char* emptyLine) {
    // Tested ahead of the cache, so an empty list gives null even if another list has already
    // cached a clip of that name.
    if (list.empty()) {
        engine::Debug::Log(emptyLine);
        return nullptr;
    }
    return data.FindClipInList(list, clipName);
}
}  // namespace

AudioClipRef SoundData::GetBGMClip(const std::string& clipName) const {
    return FromList(*this, m_lstBGM, clipName, "[Exception] BGN list is null or empty");
}

AudioClipRef SoundData::GetSFXClip(const std::string& clipName) const {
    return FromList(*this, m_lstSFX, clipName, "[Exception] SFX list is null or empty");
}

AudioClipRef SoundData::GetCommonClip(const std::string& clipName) const {
    return FromList(*this, m_lstAudioClip, clipName, "[Exception] Common clip list is null or empty");
}

const std::vector<AudioClipRef>* SoundData::GetSFXList() const {
    if (m_lstSFX.empty()) {
        engine::Debug::Log("[Exception] SFX list is null or empty");
        return nullptr;
    }
    return &m_lstSFX;
}

AudioClipRef SoundData::FindClipInList(const std::vector<AudioClipRef>& lstClip, const std::string& clipName) const {
    // A cached name is answered without looking at lstClip, so later changes to a list do not
    // affect names already found.
    if (auto it = m_diCachingAudioClip.find(clipName); it != m_diCachingAudioClip.end()) return it->second;
    for (const auto& clip : lstClip) {
        if (clip && clip->name() == clipName) {
            m_diCachingAudioClip.emplace(clipName, clip);
            return clip;
        }
    }
    engine::Debug::Log("[Exception] Not find clip in list");
    return nullptr;
}

std::vector<AudioClipRef> ReadClipList(const engine::Json& data, const char* key, const std::string& assetName,
                                       const ClipResolver& resolve) {
    std::vector<AudioClipRef> out;
    auto it = data.find(key);
    // A missing key or an explicit null counts as an empty list and is not logged; any other value
    // that is not an array is an error.
    if (it == data.end() || it->is_null()) return out;
    if (!it->is_array()) {
        engine::Debug::LogError("[Audio] " + assetName + ": '" + key + "' must be a list of clips");
        return out;
    }
    // Bad entries are dropped and the rest keep their order, so positions can shift: from ["a", 5,
    // "b"], with both paths resolving, "b" lands at index 1.
    for (const auto& entry : *it) {
        if (!entry.is_string()) {
            engine::Debug::LogError("[Audio] " + assetName + ": an entry of '" + key + "' is not a clip path");
            continue;
        }
        const std::string path = entry.get<std::string>();
        if (AudioClipRef clip = resolve(path)) {
            out.push_back(std::move(clip));
        } else {
            engine::Debug::LogError("[Audio] " + assetName + ": no clip at '" + path + "'");
        }
    }
    return out;
}

std::shared_ptr<SoundData> SoundData::FromJson(const engine::Json& data, const std::string& assetName,
                                               const ClipResolver& resolve) {
    auto out = std::make_shared<SoundData>();
    out->m_lstBGM = ReadClipList(data, "m_lstBGM", assetName, resolve);
    out->m_lstSFX = ReadClipList(data, "m_lstSFX", assetName, resolve);
    out->m_lstAudioClip = ReadClipList(data, "m_lstAudioClip", assetName, resolve);
    return out;
}

ClipResolver ResourceClipResolver(const std::string& assetPath) {
    // The slash is kept: for "Games/Face/Sounds" the folder is "Games/Face/", and the entry
    // "./Drop" becomes "Games/Face/Drop". Without a slash the folder is empty and the same entry
    // becomes "Drop".
    const auto slash = assetPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : assetPath.substr(0, slash + 1);
    // The folder is captured by value, since a speech table keeps the resolver and calls it long
    // after this function has returned.
    return [folder](const std::string& entry) -> AudioClipRef {
        if (entry.rfind("./", 0) == 0) return engine::Resources::Load<engine::AudioClip>(folder + entry.substr(2));
        return engine::Resources::Load<engine::AudioClip>(entry);
    };
}

namespace {
// Reads a table from a file. The throws inside the try end in its own handler, so a file that does
// not open, does not parse or is not an object gives one log line and null. A single bad clip
// entry does not fail the table; ReadClipList just leaves it out.
template <class T>
std::shared_ptr<const T> ReadDataAsset(const std::string& file, const std::string& path) {
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open file");
        const engine::Json data = engine::Json::parse(in);
        if (!data.is_object()) throw std::runtime_error("not a JSON object");
        return T::FromJson(data, path, ResourceClipResolver(path));
    } catch (const std::exception& e) {
        engine::Debug::LogError("[Audio] Cannot load " + file + ": " + e.what());
        return nullptr;
    }
}
/// A table inside a bundle names its clips by address.
template <class T>
std::shared_ptr<const T> ReadBundledDataAsset(std::string_view bytes, const engine::AddressableEntry& entry) {
    // Unlike ReadDataAsset, failures here leave as AddressablesError with the entry's name. Only
    // the parse is wrapped, so an exception from FromJson passes through unchanged.
    engine::Json data;
    try {
        data = engine::Json::parse(bytes);
    } catch (const std::exception& e) {
        throw engine::AddressablesError("[Addressables] " + entry.displayName() + ": does not parse: " + e.what());
    }
    if (!data.is_object())
        throw engine::AddressablesError("[Addressables] " + entry.displayName() + ": not a JSON object");
    // The resolver outlives the entry: a speech table builds its other languages when they are
    // first asked for.
    return T::FromJson(data, entry.displayName(), [](const std::string& address) {
        return engine::Addressables::LoadCached<engine::AudioClip>(address);
    });
}
}  // namespace

void RegisterSoundDataLoaders() {
    static std::once_flag once;
    // Both types are registered twice, for the built-in resources and for bundles; call_once makes
    // repeated or simultaneous calls register them a single time.
    std::call_once(once, [] {
        engine::Resources::RegisterLoader<SoundData>({".sounddata.json"}, ReadDataAsset<SoundData>);
        engine::Resources::RegisterLoader<LocSoundData>({".locsound.json"}, ReadDataAsset<LocSoundData>);
        engine::AddressableLoaders::Register<SoundData>({".sounddata.json"}, ReadBundledDataAsset<SoundData>);
        engine::AddressableLoaders::Register<LocSoundData>({".locsound.json"}, ReadBundledDataAsset<LocSoundData>);
    });
}

}  // namespace Tamsel::Util
