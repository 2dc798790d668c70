#include "media/LocSoundData.h"

#include "platform/Debug.h"
#include "services/device/OzLanguageManager.h"

namespace Tamsel::Util {

using engine::SystemLanguage;

const std::vector<AudioClipRef>& LocSoundData::GetList(SystemLanguage systemLanguage) const {
    const std::vector<AudioClipRef>* list = &m_lstEN;
    switch (systemLanguage) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional:
            list = &m_lstZH;
            break;
        case SystemLanguage::Japanese:
            list = &m_lstJA;
            break;
        case SystemLanguage::Korean:
            list = &m_lstKO;
            break;
        case SystemLanguage::Portuguese:
            list = &m_lstPT;
            break;
        case SystemLanguage::Spanish:
            list = &m_lstES;
            break;
        default:
            break;
    }
    return list->empty() ? m_lstEN : *list;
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
    out->m_lstEN = ReadClipList(data, "m_lstEN", assetName, resolve);
    out->m_lstKO = ReadClipList(data, "m_lstKO", assetName, resolve);
    out->m_lstZH = ReadClipList(data, "m_lstZH", assetName, resolve);
    out->m_lstJA = ReadClipList(data, "m_lstJA", assetName, resolve);
    out->m_lstES = ReadClipList(data, "m_lstES", assetName, resolve);
    out->m_lstPT = ReadClipList(data, "m_lstPT", assetName, resolve);
    return out;
}

}  // namespace Tamsel::Util
