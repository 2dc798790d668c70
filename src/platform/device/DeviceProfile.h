#pragma once
// A device profile: the facts of one phone or tablet that the Android bridge
// would report (screen, safe area, navigation bar, locale, OS, ids, storage,
// installed link handlers, test-mode switch). Profiles are JSON files in
// assets/Devices/NAME.json or any file given with --device; a file names only
// what differs from the default phone, and every field can be overridden one
// by one with a dotted key ("locale.country", "screen.safeArea.x").
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"
#include "platform/device/SystemLanguage.h"

namespace engine {

/// A profile that cannot be read or holds a bad value; the message names the
/// profile and the field.
class DeviceProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DeviceProfile {
    /// The profile every run starts with unless told otherwise.
    static constexpr const char* kDefaultName = "phone-1920x1080";

    struct ScreenInfo {
        int width = 1920;
        int height = 1080;
        float dpi = 420;
        /// In pixels, origin bottom-left (as engine::Screen::safeArea).
        int safeX = 0, safeY = 0, safeWidth = 1920, safeHeight = 1080;
        bool operator==(const ScreenInfo&) const = default;
    };
    struct NavigationBar {
        /// The platform's "config_showNavigationBar" resource.
        bool shown = true;
        /// The platform's "navigation_bar_height" dimension in pixels; 0 when the device has none.
        int height = 126;
        bool operator==(const NavigationBar&) const = default;
    };
    struct Locale {
        /// Lower case, as device profiles record it ("ko"; older devices say "iw", "in",
        /// which the language lookup maps to their current codes).
        std::string language = "ko";
        /// Upper case, may be empty.
        std::string country = "KR";
        bool operator==(const Locale&) const = default;
    };
    struct Os {
        int apiLevel = 33;
        /// The release text ("13").
        std::string version = "13";
        bool operator==(const Os&) const = default;
    };

    std::string name = kDefaultName;
    std::string model = "MKV-P1920";
    std::string deviceName = "Makeover Phone FHD";
    std::string deviceId = "5f0c1e2a-7d41-4c8e-9a1b-1920a1080001";
    ScreenInfo screen;
    NavigationBar navigationBar;
    Locale locale;
    SystemLanguage systemLanguage = SystemLanguage::Korean;
    Os os;
    /// Free space of the data partition (block size times available blocks).
    int64_t freeStorageBytes = 24LL * 1024 * 1024 * 1024;
    /// Link schemes some installed application can view ("https", "market", ...).
    std::vector<std::string> installedUrlSchemes{"http", "https", "market", "mailto"};
    bool touchSupported = true;
    /// What the maker's native test-mode class answers on this device.
    bool nativeTestMode = false;
    /// The data of the intent that started the application (a link), empty when none.
    std::string launchUrl;
    /// An IANA time zone name ("Asia/Seoul") the run keeps its local time in; empty: the
    /// machine's own zone.
    std::string timeZone;

    /// The built-in default phone (the same values as assets/Devices/phone-1920x1080.json).
    static DeviceProfile Default();

    /// Reads a profile document; members it leaves out keep the default phone's values.
    /// Throws DeviceProfileError naming `source` and the field.
    static DeviceProfile FromJson(const Json& document, const std::string& source);
    /// A profile document as text, within the size and nesting a profile may have; `source`
    /// names it in errors and gives the name when the document has none.
    static DeviceProfile FromText(std::string_view text, const std::string& source);
    static DeviceProfile LoadFile(const std::string& path);
    /// assets/Devices/NAME.json; names are letters, digits, '.', '_' and '-' only.
    static DeviceProfile LoadNamed(const std::string& name);
    /// A file when `nameOrFile` holds a '/' or ends in ".json", else a profile name.
    static DeviceProfile Load(const std::string& nameOrFile);
    /// As Load, but a profile that fails gives one error line and the default phone.
    static DeviceProfile LoadOrDefault(const std::string& nameOrFile);

    /// Reads an environment variable (std::getenv, or a table in tests).
    using EnvReader = std::function<const char*(const char*)>;
    /// The default phone as a desktop program sees its user: locale language and country from
    /// LC_ALL, else LC_MESSAGES, else LANG ("ko_KR.UTF-8"; "C" and "POSIX" mean English without
    /// a country), the time zone from TZ, else /etc/timezone, else the /etc/localtime link.
    /// `root` prefixes the two system files (tests).
    static DeviceProfile FromEnvironment(const EnvReader& env = nullptr, const std::string& root = "");

    /// Every field, in the layout of the profile files.
    Json ToJson() const;
    /// Sets one field from text: numbers and "true"/"false" as such, lists as comma-separated
    /// items. Throws DeviceProfileError for an unknown key or a bad value (the profile is unchanged).
    void Override(const std::string& key, const std::string& value);
    /// Applies "key=value".
    void ApplyOverride(const std::string& assignment);

    /// Sets engine::Screen's width, height, dpi and safe area.
    void ApplyToScreen() const;
    /// Makes the process keep local time in timeZone (TZ); an empty one leaves it as it is.
    void ApplyTimeZone() const;

    /// The folder of the named profiles (default: the built-in assets' Devices folder).
    static const std::string& ProfileFolder();
    static void SetProfileFolder(std::string dir);

    bool operator==(const DeviceProfile&) const = default;
};

}  // namespace engine
