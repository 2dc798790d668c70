#pragma once
// Key/value preferences in "prefs.json" of the persistent data folder. Saving
// goes through WriteFileAtomically, so a crash in the middle of a save loses
// nothing. A file that does not parse is
// kept aside under another name and the run starts with empty preferences.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace engine {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    /// Saves when something changed since the last save (the frame loop calls it).
    static void SaveIfDirty();

    /// The file the preferences live in.
    static std::string FilePath();
    /// Forgets what is in memory; the next access reads the file again.
    static void Reload();
};

/// The values a preferences file holds, when it is within the size and nesting a state file may
/// have and is one JSON object; else nothing, with the reason in `why`.
std::optional<Json> ParsePreferences(std::string_view text, std::string* why = nullptr);

}  // namespace engine
