#pragma once
// The game's account calls: the internet check before a flow, the grown-ups' gate before every
// page that leaves the game, and the refresh of the account popup after a change.
#include <functional>
#include <string>

namespace Tamsel::Tid {

class OzTIDWrapper {
public:
    OzTIDWrapper() = delete;

    static void OnLoginPage();
    static void OnSignupPage();
    static void OnShowProfilePage();
    static bool IsAvailable();
    static void CallbackLogin(bool result);
    static void CallbackSignup(bool result);
    static void CallbackShowProfile(bool result);
    static void OnLogout();
    static void OnGetRefreshToken();
    static void OnStatus();
    static void OpenPrivacyPolicy();
    static void OpenOLS();
    static void OpenTerms();
    static void OpenTermsApp();
    static void ShowInvailableCountry();

    /// Shows the gate; `passed` runs only when it was answered right.
    static void BehindGate(std::function<void()> passed);
    /// Opens a page of the account service behind the gate ("privacy", "terms", ...).
    static void OpenPage(const std::string& page);

    /// What refreshes the open account popup (the popup sets it while it is open).
    static inline std::function<void()> refreshAccountDisplays;
    static void RefreshAccountDisplays();
};

/// Lets links of event popups start sign-in or sign-up.
class OzTIDEventPopupAction {
public:
    /// The event popups' hook for links in the application's own scheme.
    static inline std::function<void(const std::string& bindURL)> selfURLSchemeAction;
    /// Installs TIDAction as the hook.
    static void RegistAction();
    static void TIDAction(const std::string& bindURL);
};

}  // namespace Tamsel::Tid
