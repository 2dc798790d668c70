#pragma once
// A makeover game's music and effect clips, looked up by clip name. Found
// clips are remembered by the name they were asked for, whichever list they
// came from, so a music clip and an effect of the same name share one entry.
//
// Asset file (".sounddata.json"): {"m_lstBGM": [clip, ...], "m_lstSFX": [...],
// "m_lstAudioClip": [...]}. Among the built-in resources each clip is a
// resource path, or "./name" beside the asset file; inside a bundle it is the
// clip's address.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/audio/AudioClip.h"

namespace Tamsel::Util {

using AudioClipRef = std::shared_ptr<const engine::AudioClip>;
/// Turns a clip entry of a data asset into a clip (null when it has none).
using ClipResolver = std::function<AudioClipRef(const std::string& entry)>;

class SoundData {
public:
    std::vector<AudioClipRef> m_lstBGM;
    std::vector<AudioClipRef> m_lstSFX;
    std::vector<AudioClipRef> m_lstAudioClip;
    /// Clips already found, by the name they were asked for.
    mutable std::map<std::string, AudioClipRef, std::less<>> m_diCachingAudioClip;

    /// Music by name; null with "[Exception] BGN list is null or empty" when the asset has no music.
    AudioClipRef GetBGMClip(const std::string& clipName) const;
    /// Effect by name; null with "[Exception] SFX list is null or empty" when it has none.
    AudioClipRef GetSFXClip(const std::string& clipName) const;
    /// Common clip by name; null with "[Exception] Common clip list is null or empty" when it has none.
    AudioClipRef GetCommonClip(const std::string& clipName) const;
    /// The effects, or null (with the SFX log line) when there are none.
    const std::vector<AudioClipRef>* GetSFXList() const;
    /// The cached clip, else the first of the list with exactly that name (then cached); a miss logs
    /// "[Exception] Not find clip in list" and is not cached.
    AudioClipRef FindClipInList(const std::vector<AudioClipRef>& lstClip, const std::string& clipName) const;

    /// Reads the asset description; entries that give no clip are left out with an error line.
    static std::shared_ptr<SoundData> FromJson(const engine::Json& data, const std::string& assetName,
                                               const ClipResolver& resolve);
};

/// The default resolver of data assets: a resource path, or "./name" beside `assetPath`.
ClipResolver ResourceClipResolver(const std::string& assetPath);
/// Reads a list of clip entries; every entry that gives no clip is one error line naming the asset.
std::vector<AudioClipRef> ReadClipList(const engine::Json& data, const char* key, const std::string& assetName,
                                       const ClipResolver& resolve);

/// Teaches the built-in resources and the bundles to load SoundData (".sounddata.json") and
/// LocSoundData (".locsound.json") assets (idempotent). The sound manager runs it when it is made;
/// code that loads a table earlier runs it first.
void RegisterSoundDataLoaders();

}  // namespace Tamsel::Util
