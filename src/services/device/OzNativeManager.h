#pragma once
// Calls into the Android platform: the default locale, the OS release, and
// whether some installed application can open a link.
#include <string>

namespace Tamsel::Util {

class OzNativeManager {
public:
    OzNativeManager() = delete;

    /// The default locale's country in upper case ("KR"); may be empty.
    static std::string GetCountryCodeFromNative();
    /// The default locale's language in lower case ("ko"; older devices say "iw" and "in").
    static std::string GetLanguageCodeFromNative();
    /// The Android release text.
    static std::string GetOsVersion();
    /// True when some activity can view the link; false otherwise and on any error.
    static bool DetectAppInstalled(const std::string& urlscheme);
    /// Opens the link in the activity that views it; true when it started, false on any error.
    static bool DetectAppInstalledAndOpen(const std::string& urlscheme);
};

}  // namespace Tamsel::Util
