/*
 * Decides, remembers and changes the language that content is loaded in. A choice made in this run
 * comes before the stored preference, and the preference before the device's language; the last is
 * consulted only while nothing is stored. Both writers fold the Chinese variants into one value
 * and save at once, so the next run finds the same language.
 */
#include "services/device/OzLanguageManager.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "services/device/LanguageCode.h"

namespace Tamsel::Util {

using engine::SystemLanguage;

namespace {
// Handed to GetInt as the default, so a missing preference reads as this number; it must stay
// apart from every value that gets stored.
constexpr int kNotStored = -999;

bool IsChinese(SystemLanguage language) {
    auto code = LanguageCode::GetCode(language);
    return code && *code == "zh";
}
}  // namespace

SystemLanguage OzLanguageManager::DeviceLanguage() { return engine::Device::Current().systemLanguage; }

bool OzLanguageManager::IsUsableLanguage(SystemLanguage language) {
    return std::find(usableLanguages.begin(), usableLanguages.end(), language) != usableLanguages.end();
}

// With the default list, a Korean device stores Korean and a Japanese one falls back to English.
// The decision goes to the preference and not to contentslLanguage, so later calls read the
// preference, and a later change of device language has no effect.
SystemLanguage OzLanguageManager::ContentsLanguage() {
    if (contentslLanguage) return *contentslLanguage;
    const int stored = engine::PlayerPrefs::GetInt(CONTENTS_LANGUAGE_KEY, kNotStored);
    if (stored != kNotStored) return static_cast<SystemLanguage>(stored);

    SystemLanguage decided = defaltLanguage;
    const SystemLanguage device = DeviceLanguage();
    // Usability is tested on the device's exact variant, before folding, so that variant itself
    // must be in the list.
    if (IsUsableLanguage(device)) decided = IsChinese(device) ? SystemLanguage::Chinese : device;
    engine::PlayerPrefs::SetInt(CONTENTS_LANGUAGE_KEY, static_cast<int>(decided));
    engine::PlayerPrefs::Save();
    return decided;
}

void OzLanguageManager::SetContentsLanguage(SystemLanguage value) {
    // A refused language returns before anything is written, so choice and preference stay as they
    // were.
    if (!IsUsableLanguage(value)) {
        engine::Debug::LogError(fmt::format("'{}'은 설정할 수 있는 언어가 아닙니다.", LanguageCode::EnumName(value)));
        return;
    }
    if (IsChinese(value)) value = SystemLanguage::Chinese;
    engine::PlayerPrefs::SetInt(CONTENTS_LANGUAGE_KEY, static_cast<int>(value));
    contentslLanguage = value;
    engine::PlayerPrefs::Save();
}

std::string OzLanguageManager::GetLanguageCode(SystemLanguage language) {
    // Only an Unknown argument is replaced. If the device is Unknown too, GetCode gives nothing
    // and the fallback applies.
    if (language == SystemLanguage::Unknown) language = DeviceLanguage();
    return LanguageCode::GetCode(language).value_or("en");
}

}  // namespace Tamsel::Util
