/*
 * Turns profile JSON into checked DeviceProfile values and back. A document is merged over the
 * default phone's JSON, then FromMerged reads and range-checks the result. A single-field override
 * takes the same last step: the profile is written out as JSON, one leaf is changed and the whole
 * is read again. Failures throw DeviceProfileError, which LoadOrDefault turns into a log line and
 * a fallback. The folder searched for named profiles is shared static state, so it must be set
 * before a load that depends on it.
 */
#include "platform/device/DeviceProfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/Screen.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The string is created on first call, so it is ready even for code that runs during static
// initialization.
std::string& FolderStorage() {
    static std::string folder = std::string(MAKEOVER_ASSET_DIR) + "/Devices";
    return folder;
}

[[noreturn]] void Fail(const std::string& source, const std::string& reason) {
    throw DeviceProfileError("[Device] device profile '" + source + "': " + reason);
}

// Members of `patch` replace those of `base`; a member that the base does not have is a typo.
void MergeInto(Json& base, const Json& patch, const std::string& prefix, const std::string& source) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // Builds the dotted path for messages, such as "screen.safeArea.x" three levels down.
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        auto target = base.find(it.key());
        if (target == base.end()) Fail(source, "unknown field '" + key + "'");
        // Objects merge member by member, so a patch with only "dpi" in "screen" keeps the width
        // and height. Lists and plain values are replaced whole, and a wrong type among them is
        // caught later by Reader.
        if (target->is_object()) {
            if (!it->is_object()) Fail(source, "field '" + key + "' must be an object");
            MergeInto(*target, *it, key, source);
        } else {
            *target = *it;
        }
    }
}

// Typed reads of the merged document; every message names the dotted field.
class Reader {
public:
    // Keeps references only, so the document and the source name must outlive the reader.
    Reader(const Json& doc, const std::string& source) : m_doc(doc), m_source(source) {}

    // Follows the key one dot at a time. A missing member would raise the JSON library's own
    // exception rather than DeviceProfileError, so keys passed here must be among those ToJson
    // writes.
    const Json& At(const std::string& key) const {
        const Json* j = &m_doc;
        std::string::size_type start = 0;
        while (true) {
            const auto dot = key.find('.', start);
            j = &j->at(key.substr(start, dot - start));
            if (dot == std::string::npos) return *j;
            start = dot + 1;
        }
    }
    // Both limits are inclusive. A number written with a fraction, even 1920.0, is not a whole
    // number here.
    int64_t Int(const std::string& key, int64_t min, int64_t max) const {
        const Json& j = At(key);
        if (!j.is_number_integer()) Fail(m_source, "field '" + key + "' must be a whole number");
        int64_t v = 0;
        if (j.is_number_unsigned()) {
            const auto u = j.get<uint64_t>();
            // Values above the int64 maximum would turn negative in the cast and give a misleading
            // range message, so they are refused first.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(m_source, "field '" + key + "' is too large");
            v = static_cast<int64_t>(u);
        } else {
            v = j.get<int64_t>();
        }
        if (v < min || v > max)
            Fail(m_source, "field '" + key + "' must be between " + std::to_string(min) + " and " + std::to_string(max));
        return v;
    }
    float Float(const std::string& key) const {
        const Json& j = At(key);
        if (!j.is_number()) Fail(m_source, "field '" + key + "' must be a number");
        return j.get<float>();
    }
    bool Bool(const std::string& key) const {
        const Json& j = At(key);
        if (!j.is_boolean()) Fail(m_source, "field '" + key + "' must be true or false");
        return j.get<bool>();
    }
    std::string String(const std::string& key) const {
        const Json& j = At(key);
        if (!j.is_string()) Fail(m_source, "field '" + key + "' must be a text");
        return j.get<std::string>();
    }
    std::vector<std::string> StringList(const std::string& key) const {
        const Json& j = At(key);
        if (!j.is_array()) Fail(m_source, "field '" + key + "' must be a list of texts");
        std::vector<std::string> out;
        for (const Json& item : j) {
            if (!item.is_string()) Fail(m_source, "field '" + key + "' must be a list of texts");
            out.push_back(item.get<std::string>());
        }
        return out;
    }
    [[noreturn]] void Bad(const std::string& key, const std::string& why) const {
        Fail(m_source, "field '" + key + "' " + why);
    }

private:
    const Json& m_doc;
    const std::string& m_source;
};

// The lambda takes unsigned char because the ctype functions are undefined for negative values. An
// empty string passes, so callers that need text must test for it themselves.
bool AllOf(const std::string& s, int (*pred)(int)) {
    return std::all_of(s.begin(), s.end(), [pred](unsigned char c) { return pred(c) != 0; });
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Applies the same character rule as AndroidBridge::SchemeOf, so a scheme accepted here can be
// matched there.
bool IsScheme(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Reads in an order that matters: the screen size comes first because it limits the safe area and
// the navigation bar. Bad and Fail don't return, so the code after a check can count on it having
// passed.
DeviceProfile FromMerged(const Json& doc, const std::string& source) {
    const Reader r(doc, source);
    DeviceProfile p;
    p.name = r.String("name");
    if (p.name.empty()) r.Bad("name", "must not be empty");
    p.model = r.String("model");
    p.deviceName = r.String("deviceName");
    p.deviceId = r.String("deviceId");

    constexpr int64_t kMaxSide = 16384;
    p.screen.width = static_cast<int>(r.Int("screen.width", 1, kMaxSide));
    p.screen.height = static_cast<int>(r.Int("screen.height", 1, kMaxSide));
    p.screen.dpi = r.Float("screen.dpi");
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    if (!(p.screen.dpi > 0)) r.Bad("screen.dpi", "must be above 0");
    p.screen.safeX = static_cast<int>(r.Int("screen.safeArea.x", 0, p.screen.width));
    p.screen.safeY = static_cast<int>(r.Int("screen.safeArea.y", 0, p.screen.height));
    // The safe area must end inside the screen: with width 1920 and x 100, at most 1820 is left. A
    // document that only narrows the screen to 1280 fails here, since it keeps the default safe
    // width of 1920. With single overrides, shrink the safe area before the screen.
    p.screen.safeWidth = static_cast<int>(r.Int("screen.safeArea.width", 0, p.screen.width - p.screen.safeX));
    p.screen.safeHeight = static_cast<int>(r.Int("screen.safeArea.height", 0, p.screen.height - p.screen.safeY));

    p.navigationBar.shown = r.Bool("navigationBar.shown");
    p.navigationBar.height = static_cast<int>(r.Int("navigationBar.height", 0, p.screen.height));

    p.locale.language = Lower(r.String("locale.language"));
    if (p.locale.language.size() > 8 || !AllOf(p.locale.language, std::isalpha))
        r.Bad("locale.language", "must be a language code of letters (\"ko\")");
    p.locale.country = Upper(r.String("locale.country"));
    // Digits are allowed for numeric region codes such as "419". Upper has already run, so "kr" is
    // stored as "KR".
    if (p.locale.country.size() > 3 || !AllOf(p.locale.country, std::isalnum))
        r.Bad("locale.country", "must be a country code (\"KR\") or empty");

    const std::string language = r.String("systemLanguage");
    const auto lang = SystemLanguageFromName(language);
    if (!lang) r.Bad("systemLanguage", "names no device language: '" + language + "'");
    p.systemLanguage = *lang;

    p.os.apiLevel = static_cast<int>(r.Int("os.apiLevel", 1, 1000));
    p.os.version = r.String("os.version");
    p.freeStorageBytes = r.Int("freeStorageBytes", 0, std::numeric_limits<int64_t>::max());

    // A new DeviceProfile already holds the default schemes. Without the clear, the listed ones
    // would be added to them, and AndroidBridge would count duplicates.
    p.installedUrlSchemes.clear();
    for (const std::string& scheme : r.StringList("installedUrlSchemes")) {
        if (!IsScheme(scheme)) r.Bad("installedUrlSchemes", "holds '" + scheme + "', which is not a link scheme");
        p.installedUrlSchemes.push_back(Lower(scheme));
    }
    p.touchSupported = r.Bool("touchSupported");
    p.nativeTestMode = r.Bool("nativeTestMode");
    p.launchUrl = r.String("launchUrl");
    p.timeZone = r.String("timeZone");
    if (p.timeZone.size() > 64 || p.timeZone.find("..") != std::string::npos ||
        !AllOf(p.timeZone, [](int c) -> int { return std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+'; }))
        r.Bad("timeZone", "must be a time zone name (\"Asia/Seoul\") or empty");
    return p;
}

}  // namespace

DeviceProfile DeviceProfile::Default() { return DeviceProfile{}; }

// This layout also serves as the schema: MergeInto and Override refuse a key that is not written
// here, and Override parses text by the type it finds here. A new field therefore needs a line
// here and a matching read in FromMerged.
Json DeviceProfile::ToJson() const {
    Json j;
    j["name"] = name;
    j["model"] = model;
    j["deviceName"] = deviceName;
    j["deviceId"] = deviceId;
    j["screen"] = {{"width", screen.width},
                   {"height", screen.height},
                   {"dpi", screen.dpi},
                   {"safeArea",
                    {{"x", screen.safeX}, {"y", screen.safeY}, {"width", screen.safeWidth}, {"height", screen.safeHeight}}}};
    j["navigationBar"] = {{"shown", navigationBar.shown}, {"height", navigationBar.height}};
    j["locale"] = {{"language", locale.language}, {"country", locale.country}};
    j["systemLanguage"] = std::string(SystemLanguageName(systemLanguage));
    j["os"] = {{"apiLevel", os.apiLevel}, {"version", os.version}};
    j["freeStorageBytes"] = freeStorageBytes;
    j["installedUrlSchemes"] = installedUrlSchemes;
    j["touchSupported"] = touchSupported;
    j["nativeTestMode"] = nativeTestMode;
    j["launchUrl"] = launchUrl;
    j["timeZone"] = timeZone;
    return j;
}

DeviceProfile DeviceProfile::FromJson(const Json& document, const std::string& source) {
    if (!document.is_object()) Fail(source, "must be a JSON object");
    // Starting from the full default document means that each field FromMerged asks for is
    // present, however little the file names.
    Json merged = Default().ToJson();
    MergeInto(merged, document, "", source);
    return FromMerged(merged, source);
}

DeviceProfile DeviceProfile::FromText(std::string_view text, const std::string& source) {
    // Runs on the raw text, before the parser has to deal with a document that is too large or too
    // deeply nested.
    if (std::string why = CheckJsonLimits(text, kProfileLimits); !why.empty()) Fail(source, "is " + why);
    // With false as the last argument, a syntax error gives a discarded value instead of an
    // exception, and the next line reports it with the source name.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) Fail(source, "is not valid JSON");
    // Must happen before the merge, which would otherwise fill in the default phone's name. A
    // source of "x/tablet.json" gives "tablet".
    if (doc.is_object() && !doc.contains("name")) doc["name"] = fs::path(source).stem().string();
    return FromJson(doc, source);
}

DeviceProfile DeviceProfile::LoadFile(const std::string& path) {
    std::string why;
    const std::optional<std::string> text = ReadFileWithin(path, kProfileLimits.maxBytes, &why);
    if (!text) Fail(path, "cannot read the file: it " + why);
    return FromText(*text, path);
}

DeviceProfile DeviceProfile::LoadNamed(const std::string& name) {
    // The name becomes part of a path, so slashes and ".." are kept out to stay within the profile
    // folder.
    const bool valid = !name.empty() && name.find("..") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '.' || c == '_' || c == '-';
                       });
    if (!valid) Fail(name, "is not a profile name (letters, digits, '.', '_' and '-')");
    const fs::path file = fs::path(ProfileFolder()) / (name + ".json");
    // With an error code, a file system error reads as "not a file" and ends in the same message
    // as a missing profile.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) Fail(name, "no such profile in " + ProfileFolder());
    DeviceProfile p = LoadFile(file.string());
    // The requested name wins over a "name" inside the file.
    p.name = name;
    return p;
}

DeviceProfile DeviceProfile::Load(const std::string& nameOrFile) {
    // "tablet" is looked up in the profile folder, while "tablet.json" is opened as a path as it
    // stands. The bare text ".json" has only 5 characters and counts as a name.
    const bool isFile = nameOrFile.find('/') != std::string::npos ||
                        (nameOrFile.size() > 5 && nameOrFile.compare(nameOrFile.size() - 5, 5, ".json") == 0);
    return isFile ? LoadFile(nameOrFile) : LoadNamed(nameOrFile);
}

// Tries the request, then the named default, then the built-in values. Only DeviceProfileError is
// caught; other exceptions still reach the caller.
DeviceProfile DeviceProfile::LoadOrDefault(const std::string& nameOrFile) {
    try {
        return Load(nameOrFile);
    } catch (const DeviceProfileError& e) {
        Debug::LogError(std::string(e.what()) + "; using " + kDefaultName);
    }
    // When the default itself was requested, loading it again would only repeat the failure.
    if (nameOrFile != kDefaultName) {
        try {
            return LoadNamed(kDefaultName);
        } catch (const DeviceProfileError&) {
            // The built-in values below are the same phone.
        }
    }
    return Default();
}

// Edits a JSON copy and assigns to the profile only after FromMerged accepts it. The current type
// of the field decides how the text is read, and since the whole profile is checked again, a value
// can also be refused for clashing with another field.
void DeviceProfile::Override(const std::string& key, const std::string& value) {
    Json doc = ToJson();
    Json* leaf = &doc;
    std::string::size_type start = 0;
    while (true) {
        const auto dot = key.find('.', start);
        const std::string part = key.substr(start, dot - start);
        // Must precede the [] below, which would silently add a missing member instead of failing.
        if (!leaf->is_object() || !leaf->contains(part)) Fail(name, "unknown field '" + key + "'");
        leaf = &(*leaf)[part];
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (leaf->is_object()) Fail(name, "field '" + key + "' is a group; name one of its fields");

    auto parseWhole = [&](auto& out) {
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, out);
        // The whole text must be used up: "12px" stops at 'p' and is refused, as is "33.5" for a
        // whole-number field.
        if (ec != std::errc() || ptr != end || value.empty()) Fail(name, "field '" + key + "' cannot be '" + value + "'");
    };
    if (leaf->is_boolean()) {
        if (value != "true" && value != "false") Fail(name, "field '" + key + "' must be true or false");
        *leaf = value == "true";
    } else if (leaf->is_number_float()) {
        // Tested before is_number, which is also true for floats. The dpi is written as a float,
        // so it takes fractions even when its present value is 420.
        double v = 0;
        parseWhole(v);
        *leaf = v;
    } else if (leaf->is_number()) {
        int64_t v = 0;
        parseWhole(v);
        *leaf = v;
    } else if (leaf->is_array()) {
        Json list = Json::array();
        std::string::size_type from = 0;
        // Splits at commas and drops blank items: " http, https," gives two entries and an empty
        // text gives an empty list. After the last item, from becomes size + 1, which ends the
        // loop.
        while (from <= value.size()) {
            auto comma = value.find(',', from);
            if (comma == std::string::npos) comma = value.size();
            std::string item = Trim(value.substr(from, comma - from));
            if (!item.empty()) list.push_back(item);
            from = comma + 1;
        }
        *leaf = list;
    } else {
        *leaf = value;
    }
    *this = FromMerged(doc, name);
}

void DeviceProfile::ApplyOverride(const std::string& assignment) {
    // Only the first '=' splits, so the value may contain more: "launchUrl=app:x?id=7" sets
    // launchUrl to "app:x?id=7".
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) Fail(name, "override '" + assignment + "' is not key=value");
    Override(assignment.substr(0, eq), assignment.substr(eq + 1));
}

// Screen holds copies in static members, so changing a profile has no effect there until this is
// called again.
void DeviceProfile::ApplyToScreen() const {
    Screen::width = screen.width;
    Screen::height = screen.height;
    Screen::dpi = screen.dpi;
    Screen::safeArea = Rect(static_cast<float>(screen.safeX), static_cast<float>(screen.safeY),
                            static_cast<float>(screen.safeWidth), static_cast<float>(screen.safeHeight));
}

const std::string& DeviceProfile::ProfileFolder() { return FolderStorage(); }
// Later named loads use the new folder; a profile already loaded stays as it is. References from
// ProfileFolder refer to this same string and see the change.
void DeviceProfile::SetProfileFolder(std::string dir) { FolderStorage() = std::move(dir); }

}  // namespace engine
