/*
 * Maps a SystemLanguage value to three texts: a short code from a table indexed by the enumeration
 * value, a display name from a switch, and the enumeration's own name. The three lookups are
 * independent, so a language can have a code of its own while its display name falls back to
 * "English".
 */
#include "services/device/LanguageCode.h"

#include <array>

namespace Tamsel::Util {

using engine::SystemLanguage;

namespace {
// Indexed by the enumeration value; empty where the language has no code.
// Romanian is "rm" on purpose: content keys and folders were published with it.
constexpr std::array<std::string_view, 43> kCodes = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
    "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "rm",
    "ru", "",   "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh", "zh", "",
};
}  // namespace

std::optional<std::string> LanguageCode::GetCode(SystemLanguage language) {
    const auto index = static_cast<int32_t>(language);
    // Tested as a signed number before the cast to size_t, which would turn a negative value into
    // a huge index.
    if (index < 0 || index >= static_cast<int32_t>(kCodes.size())) return std::nullopt;
    const std::string_view code = kCodes[static_cast<size_t>(index)];
    // An empty entry, such as index 31, is reported as no code instead of an empty string.
    if (code.empty()) return std::nullopt;
    return std::string(code);
}

std::string_view LanguageCode::GetLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional:
            return "中文";
        case SystemLanguage::Indonesian:
            return "Bahasa Indonesia";
        case SystemLanguage::Japanese:
            return "日本語";
        case SystemLanguage::Korean:
            return "한국어";
        case SystemLanguage::Portuguese:
            return "Português";
        case SystemLanguage::Russian:
            return "Русский";
        case SystemLanguage::Spanish:
            return "Español";
        default:
            return "English";
    }
}

std::string LanguageCode::EnumName(SystemLanguage language) {
    const auto index = static_cast<int32_t>(language);
    // Relies on Unknown being the highest value of the enumeration. A number outside the range
    // comes back as its digits, so -1 gives "-1".
    if (index < 0 || index > static_cast<int32_t>(SystemLanguage::Unknown)) return std::to_string(index);
    return std::string(engine::SystemLanguageName(language));
}

}  // namespace Tamsel::Util
