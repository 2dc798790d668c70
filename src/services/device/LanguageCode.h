#pragma once
// Two-letter codes of the device languages, as resource variant folders
// ("res-ko/") and content keys use them, and the names the language list shows.
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/SystemLanguage.h"

namespace Tamsel::Util {

class LanguageCode {
public:
    LanguageCode() = delete;

    /// "ko" for Korean, "zh" for every Chinese; nothing for SerboCroatian, Unknown and values outside
    /// the enumeration.
    static std::optional<std::string> GetCode(engine::SystemLanguage language);
    /// The language's own name for the contents-language list ("한국어", "Español"); "English" for every
    /// language without a name of its own.
    static std::string_view GetLanguageName(engine::SystemLanguage language);
    /// The enumeration name ("Japanese"); the number for a value outside the enumeration.
    static std::string EnumName(engine::SystemLanguage language);
};

}  // namespace Tamsel::Util
