#pragma once
// The contents language: the language of speech, narration, videos and
// downloadable content (interface texts follow the localization table
// instead). Decided once from the device language on a fresh installation and
// kept in the preference "contentsLanguage"; the language list of the account
// popup changes it.
#include <optional>
#include <string>
#include <vector>

#include "platform/device/SystemLanguage.h"

namespace Tamsel::Util {

class OzLanguageManager {
public:
    OzLanguageManager() = delete;

    /// Preference that keeps the decided language (its enumeration value).
    static constexpr const char* CONTENTS_LANGUAGE_KEY = "contentsLanguage";

    /// The contents language when the device's language has no content.
    static inline engine::SystemLanguage defaltLanguage = engine::SystemLanguage::English;
    /// The languages the content exists in, in list order.
    static inline std::vector<engine::SystemLanguage> usableLanguages{
        engine::SystemLanguage::Korean, engine::SystemLanguage::English, engine::SystemLanguage::Spanish};
    /// Set in this run through SetContentsLanguage; wins over the preference.
    static inline std::optional<engine::SystemLanguage> contentslLanguage;

    /// This run's choice, else the stored preference (returned as stored, usable or not), else the
    /// decision from the device language, which is stored and saved.
    static engine::SystemLanguage ContentsLanguage();
    /// Takes a usable language (every Chinese as Chinese) and stores it; anything else logs an error
    /// and keeps the current language.
    static void SetContentsLanguage(engine::SystemLanguage value);

    /// The code for resource folders and content keys: Unknown means the device's language; a language
    /// without a code (SerboCroatian, Unknown devices, out-of-range values) gives "en".
    static std::string GetLanguageCode(engine::SystemLanguage language);
    static bool IsUsableLanguage(engine::SystemLanguage language);

    /// The device's system language (from the device profile).
    static engine::SystemLanguage DeviceLanguage();
};

}  // namespace Tamsel::Util
