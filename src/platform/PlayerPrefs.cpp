/*
 * Keeps preferences in memory as one JSON object and writes them to disk as a whole. The
 * PlayerPrefs methods all reach the values through S(), which reads the file on first use and
 * again after Reload or a change of the data folder. Setters and deletes touch only memory and
 * mark it dirty; Save, or SaveIfDirty when the mark is set, writes the file.
 */
#include "platform/PlayerPrefs.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/JsonLimits.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct Store {
    bool loaded = false;
    std::string dataDir;
    std::string file;
    Json values = Json::object();  // key -> {"int": n} | {"float": f} | {"string": s}
    // Set by a change to the values, cleared by a load or a successful save.
    bool dirty = false;
};
Store& S();
}  // namespace

std::optional<Json> ParsePreferences(std::string_view text, std::string* why) {
    // The raw text is measured before parsing, so the parser is not given input beyond the limits.
    if (std::string over = CheckJsonLimits(text, kStateFileLimits); !over.empty()) {
        if (why) *why = "is " + over;
        return std::nullopt;
    }
    // With exceptions off, a syntax error gives a discarded value, which is not an object either,
    // so one test covers both broken text and valid JSON such as an array.
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        if (why) *why = "does not parse";
        return std::nullopt;
    }
    return j;
}

namespace {

// The stored values; nothing with `why` empty when there is no file, nothing with a reason when
// the file is there but cannot be used (too large, too deep, not an object).
std::optional<Json> LoadPreferences(const std::string& file, std::string* why) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as a file that is
    // there and goes on to the read below.
    if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
    std::string reason;
    std::optional<std::string> text = ReadFileWithin(file, kStateFileLimits.maxBytes, &reason);
    if (!text) {
        *why = "cannot be used: it " + reason;
        return std::nullopt;
    }
    return ParsePreferences(*text, why);
}

Store& S() {
    static Store s;
    // The frame loop asks every frame; the file name is made again only when
    // the data folder changed.
    const std::string& dataDir = Application::persistentDataPath();
    if (!s.loaded || s.dataDir != dataDir) {
        std::string file = (fs::path(dataDir) / "prefs.json").string();
        // Marked as loaded before reading, so an unusable file is handled once and not again on
        // every frame.
        s.loaded = true;
        s.dataDir = dataDir;
        s.file = file;
        s.values = Json::object();
        s.dirty = false;
        std::string why;
        if (auto values = LoadPreferences(file, &why)) {
            s.values = std::move(*values);
        } else if (!why.empty()) {
            auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            // The time in seconds tells the kept files apart, e.g.
            // "prefs.json.corrupt-1700000000". Moving the file away keeps the next save from
            // replacing it.
            std::string aside = file + ".corrupt-" + std::to_string(stamp);
            std::error_code ec;
            fs::rename(file, aside, ec);
            Debug::LogError("[PlayerPrefs] " + file + " " + why + "; kept as " + aside +
                            ", starting with empty preferences");
        }
    }
    return s;
}

// The result points into the stored values, so it is good only until they change or are loaded
// again; the getters copy from it at once.
const Json* Find(const std::string& key, const char* kind) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_object()) return nullptr;
    auto k = it->find(kind);
    return k == it->end() ? nullptr : &*k;
}

// The whole entry is replaced, so a key holds one kind at a time: after SetInt("a", 1) and
// SetString("a", "x") the entry is {"string": "x"}, and GetInt("a") gives its default.
void Put(const std::string& key, const char* kind, Json value) {
    Json entry = Json::object();
    entry[kind] = std::move(value);
    S().values[key] = std::move(entry);
    S().dirty = true;
}
}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, "int", value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Json* j = Find(key, "int");
    return j && j->is_number_integer() ? j->get<int>() : defaultValue;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, "float", value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const Json* j = Find(key, "float");
    return j && j->is_number() ? j->get<float>() : defaultValue;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, "string", value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Json* j = Find(key, "string");
    return j && j->is_string() ? j->get<std::string>() : defaultValue;
}
bool PlayerPrefs::HasKey(const std::string& key) { return S().values.contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) {
    // Deleting a key that is not there leaves the mark alone and causes no write.
    if (S().values.erase(key)) S().dirty = true;
}
void PlayerPrefs::DeleteAll() {
    S().values = Json::object();
    S().dirty = true;
}

void PlayerPrefs::Save() {
    Store& s = S();
    std::string error;
    // After a failed write the dirty mark stays as it was, so a pending change is tried again by
    // the next SaveIfDirty.
    if (!WriteFileAtomically(s.file, JsonDump(s.values), &error))
        Debug::LogError("[PlayerPrefs] cannot write " + s.file + ": " + error);
    else
        s.dirty = false;
}

std::string PlayerPrefs::FilePath() { return S().file; }

void PlayerPrefs::Reload() {
    Store& s = S();
    s.loaded = false;
}

}  // namespace engine

namespace engine {
void PlayerPrefs::SaveIfDirty() {
    if (S().dirty) Save();
}
}  // namespace engine
