#pragma once
// A makeover game's speech clips in six languages, looked up by clip name in
// the list of the current contents language. A language whose list is empty
// as a whole speaks English; a single missing recording is not replaced.
//
// Asset file (".locsound.json"): {"m_lstEN": [clip, ...], "m_lstKO": [...],
// "m_lstZH", "m_lstJA", "m_lstES", "m_lstPT"}, entries as in SoundData.
//
// A loaded table builds the clips of English and of the contents language at
// once; another language's clips are built the first time its list is asked
// for, so a game does not hold five languages of speech it never plays.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    /// Whether the clip at `path` (inside its bundle) can be spoken for `language`: a clip in a
    /// "res-<code>/" folder belongs to that language, English ones to every language (they stand in
    /// for a list that is empty); clips outside such folders to all.
    static bool IsSpokenIn(std::string_view path, engine::SystemLanguage language);
    /// IsSpokenIn for the contents language as it is now: what a game's prewarm builds ahead.
    static std::function<bool(std::string_view path)> SpokenNow();

    /// `resolve` must stay usable after the call: the lists of the other languages use it later.
    static std::shared_ptr<LocSoundData> FromJson(const engine::Json& data, const std::string& assetName,
                                                  const ClipResolver& resolve);

private:
    const std::vector<AudioClipRef>& ListFor(engine::SystemLanguage language) const;
    // Per list (in the order of kLists in the source), the entries still to be built, as
    // {"<list name>": [...]} the way the file wrote them.
    mutable std::array<std::optional<engine::Json>, 6> m_unread;
    ClipResolver m_resolve;
    std::string m_assetName;
};

}  // namespace Tamsel::Util
