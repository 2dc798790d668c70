#pragma once
// Stand-ins for the Android platform calls the services make: the activity's
// intent, package resources, package-manager queries, storage statistics,
// build and locale facts, and the maker's native test-mode class. Answers
// come from the active device profile (engine::Device).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

/// Nothing on the device can handle an intent (ActivityNotFoundException).
class ActivityNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidBridge {
public:
    /// The data string of the current activity's intent (the link that opened or resumed it).
    static std::string IntentData();
    /// A new intent reaches the activity, as when the application is reopened through a link.
    static void DeliverIntent(std::string data);

    /// A boolean resource of a package; only "config_showNavigationBar" of "android" exists.
    static std::optional<bool> GetBoolResource(const std::string& name, const std::string& package);
    /// A dimension resource in pixels; only "navigation_bar_height" of "android" exists, and
    /// only on devices that have a navigation bar height.
    static std::optional<int> GetDimensionPixelSize(const std::string& name, const std::string& package);

    /// How many activities can view `uri` (a view intent resolved by the package manager).
    static int QueryViewActivities(const std::string& uri);
    /// Starts a view intent for `uri`; throws ActivityNotFoundError when nothing can view it.
    static void StartViewActivity(const std::string& uri);

    /// Block size times available blocks of the data partition.
    static int64_t DataPartitionFreeBytes();
    /// Build.VERSION.RELEASE and Build.VERSION.SDK_INT.
    static std::string BuildVersionRelease();
    static int BuildVersionSdkInt();
    /// The default locale's language (lower case) and country (upper case, may be empty).
    static std::string DefaultLocaleLanguage();
    static std::string DefaultLocaleCountry();

    /// OzTestMode.IsTestMode(context) of the maker's native patcher library.
    static bool NativeTestMode();
    /// While set, NativeTestMode() throws with this message, as a missing native class would.
    static void SetNativeTestModeFailure(std::string message);

    /// Drops delivered intents and simulated failures.
    static void Reset();

    /// The scheme of a link in lower case ("https"), or empty when it has none.
    static std::string SchemeOf(const std::string& uri);
};

}  // namespace engine
