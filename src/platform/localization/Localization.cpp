/*
 * Finds interface texts and application names in JSON resources by language code. Codes are
 * lowercased and have withdrawn forms replaced by Canonical, and table codes must pass ValidCode
 * before they become part of a resource path. A mutex guards the chosen language and the set of
 * missing keys already logged; it is released before a table is loaded or a warning written. Both
 * loaders must be registered before Resources::Load, so TableFor and ApplicationName call
 * RegisterLoaders first.
 */
#include "platform/localization/Localization.h"

#include <fstream>
#include <mutex>
#include <set>

#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/Resources.h"
#include "platform/device/Device.h"

namespace engine {

namespace {

/// Application names by language code.
struct ApplicationNames {
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::string, std::less<>> names;
};

// A file that cannot be opened yields no input, on which parse throws; the readers below catch
// that together with malformed JSON.
Json ReadJsonFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Json::parse(in);
}

std::shared_ptr<const LocalizationTable> ReadTable(const std::string& file, const std::string& path) {
    try {
        Json doc = ReadJsonFile(file);
        auto table = std::make_shared<LocalizationTable>();
        table->language = doc.value("language", std::string());
        // A missing "texts" or a value that is not a string throws and rejects the whole table,
        // while a missing "language" only leaves the name empty.
        for (const auto& [key, text] : doc.at("texts").items()) table->texts[key] = text.get<std::string>();
        return table;
    } catch (const std::exception& e) {
        Debug::LogError("[Localization] Cannot read table " + path + ": " + e.what());
        return nullptr;
    }
}

std::shared_ptr<const ApplicationNames> ReadNames(const std::string& file, const std::string& path) {
    try {
        Json doc = ReadJsonFile(file);
        auto names = std::make_shared<ApplicationNames>();
        // The file is one flat object from code to name; a single value that is not a string
        // discards all names.
        for (const auto& [code, name] : doc.items()) names->names[code] = name.get<std::string>();
        return names;
    } catch (const std::exception& e) {
        Debug::LogError("[Localization] Cannot read application names " + path + ": " + e.what());
        return nullptr;
    }
}

// An empty language means that the device's locale is followed. The reported set holds entries of
// the form language/key.
struct State {
    std::mutex lock;
    std::string language;
    std::set<std::string, std::less<>> reported;
};
State& S() {
    // Built on first use, which C++ makes thread-safe, so the order of static initialisation does
    // not matter.
    static State s;
    return s;
}

void RegisterLoaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        Resources::RegisterLoader<LocalizationTable>({".json"}, ReadTable);
        Resources::RegisterLoader<ApplicationNames>({".json"}, ReadNames);
    });
}

/// Language codes only ("ko", "pt-BR"): they become file names.
bool ValidCode(std::string_view code) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t i = 0;
    while (i < code.size() && letter(code[i])) ++i;
    if (i < 2 || i > 3) return false;
    if (i == code.size()) return true;
    if (code[i] != '-' && code[i] != '_') return false;
    // The length after the separator: "pt-BR" has 5 - 2 - 1 = 2 and "es-419" has 3, while "zh-"
    // has 0 and is refused.
    const size_t region = code.size() - i - 1;
    if (region < 2 || region > 4) return false;
    for (size_t j = i + 1; j < code.size(); ++j)
        if (!letter(code[j]) && !(code[j] >= '0' && code[j] <= '9')) return false;
    return true;
}

// Callers take null as "no table", whether the code was malformed or nothing could be loaded.
std::shared_ptr<const LocalizationTable> TableFor(std::string_view code) {
    RegisterLoaders();
    if (!ValidCode(code)) return nullptr;
    return Resources::Load<LocalizationTable>("Localization/" + std::string(code));
}

/// Android still reports a few withdrawn ISO codes for these languages.
std::string Canonical(std::string code) {
    // Resource names and name keys are looked up in this lowercase form, so "pt-BR" asks for
    // Localization/pt-br.
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (code == "iw") return "he";
    if (code == "in") return "id";
    if (code == "ji") return "yi";
    return code;
}

std::string Lookup(std::string_view key, const std::string& code) {
    auto table = TableFor(code);
    // The fallback replaces a missing table only; a key missing from an existing table is not
    // sought in English.
    if (!table) table = TableFor(Localization::kFallbackLanguage);
    if (table) {
        if (auto it = table->texts.find(key); it != table->texts.end()) return it->second;
    }
    // Names the table really searched, which may be the fallback, or the requested code when there
    // was none at all.
    const std::string shown = table ? table->language : code;
    std::string id = shown + "/" + std::string(key);
    bool first;
    {
        std::lock_guard lock(S().lock);
        // Only the first insertion of an id returns true, so a key missing in two languages is
        // logged once for each.
        first = S().reported.insert(id).second;
    }
    if (first) Debug::LogWarning("[Localization] No text for key '" + std::string(key) + "' in '" + shown + "'");
    return std::string(key);
}

}  // namespace

std::string Localization::Language() {
    std::string set;
    {
        std::lock_guard lock(S().lock);
        set = S().language;
    }
    // A set "iw" becomes "he" here, and then "en" if there is no table for "he".
    std::string code = Canonical(set.empty() ? Device::Current().locale.language : set);
    return HasTable(code) ? code : std::string(kFallbackLanguage);
}

void Localization::SetLanguage(std::string languageCode) {
    std::lock_guard lock(S().lock);
    // Stored unchecked: Language() normalises it and falls back on each read.
    S().language = std::move(languageCode);
}

bool Localization::HasTable(std::string_view languageCode) { return TableFor(Canonical(std::string(languageCode))) != nullptr; }

std::string Localization::GetText(std::string_view key) { return Lookup(key, Language()); }

std::string Localization::GetText(std::string_view key, std::string_view languageCode) {
    return Lookup(key, Canonical(std::string(languageCode)));
}

bool Localization::HasText(std::string_view key) {
    auto table = TableFor(Language());
    // False as well when even the fallback table cannot be loaded.
    return table && table->texts.find(key) != table->texts.end();
}

std::string Localization::ApplicationName(std::string_view languageCode) {
    RegisterLoaders();
    auto names = Resources::Load<ApplicationNames>("Localization/ApplicationNames");
    // An empty result means that the names could not be loaded or hold neither this code nor the
    // fallback.
    if (!names) return {};
    const std::string code = Canonical(std::string(languageCode));
    if (auto it = names->names.find(code); it != names->names.end()) return it->second;
    if (auto it = names->names.find(kFallbackLanguage); it != names->names.end()) return it->second;
    return {};
}

void Localization::Reset() {
    // Loaders stay registered; only the state guarded by this lock is cleared.
    std::lock_guard lock(S().lock);
    S().language.clear();
    S().reported.clear();
}

}  // namespace engine
