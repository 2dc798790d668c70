// prefs.json as a start finds it, through PlayerPrefs itself: a file it refuses is set aside with a
// reason; one it uses must answer every getter, and what it saves must read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzDataFolder.h"
#include "platform/Application.h"
#include "platform/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {


struct Seen {
    int i;
    float f;
    std::string s;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> ReadAll(const std::vector<std::string>& keys) {
    std::vector<Seen> out;
    for (const std::string& key : keys)
        out.push_back({engine::PlayerPrefs::GetInt(key, -7), engine::PlayerPrefs::GetFloat(key, -7.5f),
                       engine::PlayerPrefs::GetString(key, "none")});
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = fuzz_support::DataFolder("prefs");
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ofstream(dir / "prefs.json", std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

    const std::optional<engine::Json> values = engine::ParsePreferences(text);
    std::vector<std::string> keys{"", "absent"};
    if (values)
        for (const auto& item : values->items()) keys.push_back(item.key());

    engine::PlayerPrefs::Reload();
    const std::vector<Seen> first = ReadAll(keys);
    const bool kept = fs::exists(dir / "prefs.json");
    if (kept != values.has_value()) std::abort();  // refused files are moved aside, used ones stay

    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Reload();
    if (ReadAll(keys) != first) std::abort();
    return 0;
}
