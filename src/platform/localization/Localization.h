#pragma once
// Interface texts by key, one table per interface language, in
// Resources/Localization/<code>.json ({"language": "ko", "texts": {...}}),
// and the application's name by language in
// Resources/Localization/ApplicationNames.json. The interface language is
// the device's locale language unless set; a language without a table shows
// English. A key the table lacks shows the key itself and is logged once.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// One language's texts.
struct LocalizationTable {
    std::string language;
    std::map<std::string, std::string, std::less<>> texts;
};

class Localization {
public:
    /// Language whose table stands in for languages without one.
    static constexpr const char* kFallbackLanguage = "en";

    /// The interface language's text for `key`; the key itself (logged once) when the table lacks it.
    static std::string GetText(std::string_view key);
    /// The same in the language with this two-letter code.
    static std::string GetText(std::string_view key, std::string_view languageCode);
    /// True when the interface language's table has `key`.
    static bool HasText(std::string_view key);

    /// The application's name for a two-letter code; the English name for a code without one.
    static std::string ApplicationName(std::string_view languageCode);

    /// The code whose table is in use: the set language, else the device's locale language, else English
    /// when that language has no table.
    static std::string Language();
    /// Fixes the interface language ("" follows the device again).
    static void SetLanguage(std::string languageCode);
    /// True when a table exists for the code.
    static bool HasTable(std::string_view languageCode);

    /// Forgets the set language and which missing keys were logged (tests).
    static void Reset();
};

}  // namespace engine
