// The default device of a desktop run: the user's locale and time zone.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/device/DeviceProfile.h"

namespace engine {

namespace {

// ISO 639-1 codes of the device languages, by enumeration value (empty where none fits).
constexpr std::array<std::string_view, 43> kLanguageCodes = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
    "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "nb", "pl", "pt", "ro",
    "ru", "sh", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "",   "",   "",
};

// Expects what FromEnvironment prepares: `code` and `script` in lower case, `country` in upper
// case. The special cases run before the table, because "zh" also has an entry there and would
// otherwise give the plain Chinese value. A code found nowhere gives Unknown.
SystemLanguage LanguageOf(const std::string& code, const std::string& country, const std::string& script) {
    if (code == "zh") {
        // Taiwan, Hong Kong and Macau write traditional characters, as does an explicit script.
        if (script == "hant" || country == "TW" || country == "HK" || country == "MO")
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    // The table holds only "nb" for Norwegian, so the general code and Nynorsk are mapped by hand.
    if (code == "no" || code == "nn") return SystemLanguage::Norwegian;
    // "iw" and "in" are the withdrawn codes for Hebrew and Indonesian; the table knows only "he"
    // and "id".
    if (code == "iw") return SystemLanguage::Hebrew;
    if (code == "in") return SystemLanguage::Indonesian;
    // The position is the result, so the table must keep the order of the enumeration: "de" stands
    // at index 15 and becomes the value 15.
    for (size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (!kLanguageCodes[i].empty() && kLanguageCodes[i] == code) return static_cast<SystemLanguage>(i);
    return SystemLanguage::Unknown;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Both bounds are inclusive.
bool Letters(const std::string& s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

/// A zone name as the profile keeps it, or empty when `name` is not one.
std::string CleanZone(std::string name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    // POSIX allows a colon before a zone name, as in ":Europe/Berlin"; one is dropped.
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    // Only plain zone names pass. A full POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3" fails on
    // its commas and dots and counts as no zone, so the caller tries its next source.
    const bool ok = !name.empty() && name.size() <= 64 && name.find("..") == std::string::npos &&
                    std::all_of(name.begin(), name.end(), [](unsigned char c) {
                        return std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+';
                    });
    return ok ? name : std::string();
}

}  // namespace

// `root` is put before both /etc paths, and an empty `env` falls back to the process environment.
DeviceProfile DeviceProfile::FromEnvironment(const EnvReader& env, const std::string& root) {
    // An unset variable and an empty one look the same to the code below.
    auto get = [&env](const char* name) -> std::string {
        const char* v = env ? env(name) : std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    DeviceProfile p = Default();
    p.name = "environment";

    // POSIX order: LC_ALL wins, then the messages category, then LANG.
    std::string locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = get(var);
        if (!locale.empty()) break;
    }
    // language[_territory][.codeset][@modifier]
    std::string modifier;
    // The modifier goes first, since cutting at the dot would take it along. "de_AT.UTF-8@euro"
    // leaves modifier "euro", then "de_AT", then language "de" and country "AT".
    if (const auto at = locale.find('@'); at != std::string::npos) {
        modifier = Lower(locale.substr(at + 1));
        locale.erase(at);
    }
    if (const auto dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
    std::string language = Lower(locale.substr(0, locale.find_first_of("_-")));
    std::string country;
    if (const auto sep = locale.find_first_of("_-"); sep != std::string::npos) country = Upper(locale.substr(sep + 1));
    // "C.UTF-8", "POSIX" and an entirely unset locale all end here as English without a country.
    if (!Letters(language, 2, 3) || language == "c" || language == "posix") {
        language = "en";
        country.clear();
    }
    // An unusable territory costs only the country: "es_419" stays Spanish.
    if (!country.empty() && !Letters(country, 2, 3)) country.clear();
    p.locale.language = language;
    p.locale.country = country;
    p.systemLanguage = LanguageOf(language, country, modifier);

    std::string zone = CleanZone(get("TZ"));
    if (zone.empty()) {
        std::ifstream in(root + "/etc/timezone");
        std::string line;
        if (in && std::getline(in, line)) zone = CleanZone(line);
    }
    // Last source: the link target. In "/usr/share/zoneinfo/Europe/Berlin" the match is at 11, and
    // skipping its 9 characters leaves "Europe/Berlin". If localtime is not a link, `ec` is set
    // and the zone stays empty.
    if (zone.empty()) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(root + "/etc/localtime", ec).generic_string();
        if (const auto at = target.find("zoneinfo/"); !ec && at != std::string::npos)
            zone = CleanZone(target.substr(at + 9));
    }
    p.timeZone = zone;
    return p;
}

// Changes the environment of the whole process, so call it while no other thread reads or writes
// that. An empty zone leaves the current setting alone; tzset makes the C library take up the new
// one.
void DeviceProfile::ApplyTimeZone() const {
    if (timeZone.empty()) return;
    setenv("TZ", timeZone.c_str(), 1);
    tzset();
}

}  // namespace engine
