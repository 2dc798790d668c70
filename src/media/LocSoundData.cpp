/*
 * Chooses the speech clips for a device language and turns the asset's JSON entries into clips no
 * earlier than needed. FromJson builds two lists at most and parks the raw entries of the others
 * in m_unread; ListFor converts a parked entry on first use, with the resolver and asset name
 * stored at load. GetList adds the English fallback, and GetLocAudioClip searches the list it
 * returns.
 */
#include "media/LocSoundData.h"

#include <array>

#include "platform/Debug.h"
#include "services/device/OzLanguageManager.h"

namespace Tamsel::Util {

using engine::SystemLanguage;

namespace {
struct ListInfo {
    const char* key;
    const char* code;  // the "res-<code>/" folder its clips come from
    std::vector<AudioClipRef> LocSoundData::*list;
};
// ListIndex returns positions in this table and m_unread has one slot per row, so adding or moving
// a row means changing them too. English must stay at 0: the default case, IsSpokenIn and FromJson
// rely on it.
constexpr std::array<ListInfo, 6> kLists{{{"m_lstEN", "en", &LocSoundData::m_lstEN},
                                          {"m_lstKO", "ko", &LocSoundData::m_lstKO},
                                          {"m_lstZH", "zh", &LocSoundData::m_lstZH},
                                          {"m_lstJA", "ja", &LocSoundData::m_lstJA},
                                          {"m_lstES", "es", &LocSoundData::m_lstES},
                                          {"m_lstPT", "pt", &LocSoundData::m_lstPT}}};

// Index in kLists of the list a device language reads (every Chinese shares one; English for the rest).
std::size_t ListIndex(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Korean:
            return 1;
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional:
            return 2;
        case SystemLanguage::Japanese:
            return 3;
        case SystemLanguage::Spanish:
            return 4;
        case SystemLanguage::Portuguese:
            return 5;
        default:
            return 0;
    }
}
}  // namespace

const std::vector<AudioClipRef>& LocSoundData::ListFor(SystemLanguage language) const {
    const std::size_t index = ListIndex(language);
    if (std::optional<engine::Json>& unread = m_unread[index]) {
        const engine::Json entries = std::move(*unread);
        // Emptied before reading, so a list is built once even when none of its entries gives a
        // clip; it then stays empty and GetList falls back to English.
        unread.reset();
        // Only FromJson leaves lists unread, and it makes the table as a non-const object.
        const_cast<LocSoundData*>(this)->*kLists[index].list =
            ReadClipList(entries, kLists[index].key, m_assetName, m_resolve);
    }
    return this->*kLists[index].list;
}

const std::vector<AudioClipRef>& LocSoundData::GetList(SystemLanguage systemLanguage) const {
    const std::vector<AudioClipRef>& list = ListFor(systemLanguage);
    return list.empty() ? ListFor(SystemLanguage::English) : list;
}

bool LocSoundData::IsSpokenIn(std::string_view path, SystemLanguage language) {
    // For "Voice/res-ko/Intro01" the match is at 6 and the slash at 12, so the code is substr(10,
    // 2), "ko": true for Korean, false for Japanese. A match inside a name, as in "wares-ko/", is
    // skipped.
    for (std::size_t at = 0; (at = path.find("res-", at)) != std::string_view::npos; at += 4) {
        if (at > 0 && path[at - 1] != '/') continue;
        const std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) break;
        const std::string_view code = path.substr(at + 4, slash - at - 4);
        // The first such folder decides; a code outside the table, such as "fr", fits no language.
        return code == kLists[0].code || code == kLists[ListIndex(language)].code;
    }
    return true;
}

std::function<bool(std::string_view path)> LocSoundData::SpokenNow() {
    return [language = OzLanguageManager::ContentsLanguage()](std::string_view path) {
        return IsSpokenIn(path, language);
    };
}

AudioClipRef LocSoundData::GetLocAudioClip(const std::string& clipName) const {
    for (const auto& clip : GetList(OzLanguageManager::ContentsLanguage()))
        if (clip && clip->name() == clipName) return clip;
    engine::Debug::Log("[Exception] Not find clip in list");
    return nullptr;
}

std::shared_ptr<LocSoundData> LocSoundData::FromJson(const engine::Json& data, const std::string& assetName,
                                                     const ClipResolver& resolve) {
    auto out = std::make_shared<LocSoundData>();
    out->m_resolve = resolve;
    out->m_assetName = assetName;
    const std::size_t now = ListIndex(OzLanguageManager::ContentsLanguage());
    for (std::size_t i = 0; i < kLists.size(); ++i) {
        if (i == 0 || i == now) {
            out.get()->*kLists[i].list = ReadClipList(data, kLists[i].key, assetName, resolve);
        } else if (auto it = data.find(kLists[i].key); it != data.end()) {
            // ReadClipList looks entries up by key, so they are copied back under theirs.
            out->m_unread[i] = engine::Json::object({{kLists[i].key, *it}});
        }
    }
    return out;
}

}  // namespace Tamsel::Util
