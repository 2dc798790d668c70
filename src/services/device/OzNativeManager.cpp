/*
 * Thin static calls into the Android bridge that keep no state. Locale and release texts are
 * passed through unchanged, while the two link calls turn exceptions into false, so their callers
 * need no handler of their own.
 */
#include "services/device/OzNativeManager.h"

#include <exception>

#include "platform/device/AndroidBridge.h"

namespace Tamsel::Util {

std::string OzNativeManager::GetCountryCodeFromNative() { return engine::AndroidBridge::DefaultLocaleCountry(); }

std::string OzNativeManager::GetLanguageCodeFromNative() { return engine::AndroidBridge::DefaultLocaleLanguage(); }

std::string OzNativeManager::GetOsVersion() { return engine::AndroidBridge::BuildVersionRelease(); }

bool OzNativeManager::DetectAppInstalled(const std::string& urlscheme) {
    try {
        return engine::AndroidBridge::QueryViewActivities(urlscheme) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Starts the activity without asking DetectAppInstalled first; a start that throws is the negative
// answer.
bool OzNativeManager::DetectAppInstalledAndOpen(const std::string& urlscheme) {
    try {
        engine::AndroidBridge::StartViewActivity(urlscheme);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Tamsel::Util
