#pragma once
// A makeover game's speech clips in six languages, looked up by clip name in
// the list of the current contents language. A language whose list is empty
// as a whole speaks English; a single missing recording is not replaced.
//
// Asset file (".locsound.json"): {"m_lstEN": [clip, ...], "m_lstKO": [...],
// "m_lstZH", "m_lstJA", "m_lstES", "m_lstPT"}, entries as in SoundData.
#include <memory>
#include <string>
#include <vector>

#include "media/SoundData.h"
#include "platform/device/SystemLanguage.h"

namespace Tamsel::Util {

class LocSoundData {
public:
    std::vector<AudioClipRef> m_lstEN;
    std::vector<AudioClipRef> m_lstKO;
    std::vector<AudioClipRef> m_lstZH;
    std::vector<AudioClipRef> m_lstJA;
    std::vector<AudioClipRef> m_lstES;
    std::vector<AudioClipRef> m_lstPT;

    /// The list for a device language (every Chinese shares one); English for the others and for a
    /// language whose list is empty.
    const std::vector<AudioClipRef>& GetList(engine::SystemLanguage systemLanguage) const;
    /// The clip of that exact name in the contents language's list; null with
    /// "[Exception] Not find clip in list" when it has none.
    AudioClipRef GetLocAudioClip(const std::string& clipName) const;

    static std::shared_ptr<LocSoundData> FromJson(const engine::Json& data, const std::string& assetName,
                                                  const ClipResolver& resolve);
};

}  // namespace Tamsel::Util
