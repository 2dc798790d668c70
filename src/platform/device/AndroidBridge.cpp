/*
 * Answers platform queries from the active device profile instead of a real system. Two settings
 * can override it: a delivered intent replaces the profile's launch link, and a failure message
 * makes the test-mode query throw. Both live in one static state until Reset. Opening a link first
 * checks its scheme against the profile's installed ones, then hands it to Application.
 */
#include "platform/device/AndroidBridge.h"

#include <algorithm>
#include <cctype>

#include "platform/Application.h"
#include "platform/device/Device.h"

namespace engine {

namespace {
struct BridgeState {
    // Holding a value is what counts, so a delivered empty string still hides the profile's
    // launchUrl.
    std::optional<std::string> deliveredIntent;
    std::string testModeFailure;
};
BridgeState& S() {
    static BridgeState s;
    return s;
}
}  // namespace

std::string AndroidBridge::IntentData() {
    if (S().deliveredIntent) return *S().deliveredIntent;
    return Device::Current().launchUrl;
}

void AndroidBridge::DeliverIntent(std::string data) { S().deliveredIntent = std::move(data); }

std::optional<bool> AndroidBridge::GetBoolResource(const std::string& name, const std::string& package) {
    if (package == "android" && name == "config_showNavigationBar") return Device::Current().navigationBar.shown;
    return std::nullopt;
}

std::optional<int> AndroidBridge::GetDimensionPixelSize(const std::string& name, const std::string& package) {
    if (package == "android" && name == "navigation_bar_height" && Device::Current().navigationBar.height > 0)
        return Device::Current().navigationBar.height;
    return std::nullopt;
}

// Takes the text before the first colon if it starts with a letter and holds only letters, digits,
// '+', '-' or '.'. "HTTPS:x" gives "https"; ":x" and "1a:x" give an empty string.
std::string AndroidBridge::SchemeOf(const std::string& uri) {
    const auto colon = uri.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = uri.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

int AndroidBridge::QueryViewActivities(const std::string& uri) {
    const std::string scheme = SchemeOf(uri);
    if (scheme.empty()) return 0;
    const auto& schemes = Device::Current().installedUrlSchemes;
    // The comparison is exact, which works because SchemeOf and the profile reader both lower the
    // case. A scheme listed twice counts as two.
    return static_cast<int>(std::count(schemes.begin(), schemes.end(), scheme));
}

void AndroidBridge::StartViewActivity(const std::string& uri) {
    if (QueryViewActivities(uri) == 0) throw ActivityNotFoundError("No Activity found to handle Intent { act=android.intent.action.VIEW dat=" + uri + " }");
    Application::OpenURL(uri);
}

int64_t AndroidBridge::DataPartitionFreeBytes() { return Device::Current().freeStorageBytes; }
std::string AndroidBridge::BuildVersionRelease() { return Device::Current().os.version; }
int AndroidBridge::BuildVersionSdkInt() { return Device::Current().os.apiLevel; }
std::string AndroidBridge::DefaultLocaleLanguage() { return Device::Current().locale.language; }
std::string AndroidBridge::DefaultLocaleCountry() { return Device::Current().locale.country; }

bool AndroidBridge::NativeTestMode() {
    // Checked before the profile, so a set message wins whatever nativeTestMode says.
    if (!S().testModeFailure.empty()) throw std::runtime_error(S().testModeFailure);
    return Device::Current().nativeTestMode;
}

void AndroidBridge::SetNativeTestModeFailure(std::string message) { S().testModeFailure = std::move(message); }

void AndroidBridge::Reset() { S() = BridgeState{}; }

}  // namespace engine
