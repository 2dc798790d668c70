/*
 * Stands between the game's account buttons and MembershipManager. Sign-in, sign-up and the
 * profile start only when IsEnableInternet agrees, and that call shows the offline dialog itself.
 * Answers to sign-in, sign-up, logout and token refresh end in RefreshAccountDisplays, which runs
 * the open popup's hook whatever the outcome. Service pages go through BehindGate, and links of
 * event popups join the same sign-in and sign-up calls through TIDAction.
 */
#include "services/account/OzTIDWrapper.h"

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "services/account/MembershipManager.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/TIDWrapper.h"
#include "services/account/TamselID.h"
#include "services/device/OzNativePopupController.h"

namespace Tamsel::Tid {

using Kestrano::Tid::MembershipManager;

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

void OzTIDWrapper::RefreshAccountDisplays() {
    if (refreshAccountDisplays) {
        // Runs a copy, because the refresh may set or clear the hook, and a std::function must not
        // be replaced while it runs.
        auto refresh = refreshAccountDisplays;
        refresh();
    }
}

void OzTIDWrapper::OnLoginPage() {
    if (OzMembershipUtils::IsEnableInternet()) CallbackLogin(true);
}
void OzTIDWrapper::OnSignupPage() {
    if (OzMembershipUtils::IsEnableInternet()) CallbackSignup(true);
}
void OzTIDWrapper::OnShowProfilePage() {
    if (OzMembershipUtils::IsEnableInternet()) CallbackShowProfile(true);
}
bool OzTIDWrapper::IsAvailable() { return OzMembershipUtils::IsEnableInternet(); }

// The connection is not checked here, so callers ask IsEnableInternet first; false ends the call
// without a request.
void OzTIDWrapper::CallbackLogin(bool result) {
    if (!result) return;
    MembershipManager::Login([](const Kestrano::Tid::TIDCallbackResult&) { RefreshAccountDisplays(); });
}

void OzTIDWrapper::CallbackSignup(bool result) {
    if (!result) return;
    MembershipManager::Signup([](const Kestrano::Tid::TIDCallbackResult&) { RefreshAccountDisplays(); });
}

void OzTIDWrapper::CallbackShowProfile(bool result) {
    if (!result) return;
    MembershipManager::ShowProfilePage([](const Kestrano::Tid::TIDCallbackResult&) {});
}

void OzTIDWrapper::OnLogout() {
    MembershipManager::ShowLogoutConfirmPopupIfNeed(
        [](const Kestrano::Tid::StatusResultData&) { RefreshAccountDisplays(); });
}

void OzTIDWrapper::OnGetRefreshToken() {
    // The title asks at its start and again before the menu. A second refresh right after a good
    // one would only rotate the tokens again, and a signed-out device has nothing to refresh: ask
    // the service only when the answer can differ from the last one.
    static bool pending = false;
    static bool answeredSignedOut = false;
    const auto& account = Kestrano::Tid::TamselID::getInstance();
    if (pending) return;
    // Signed in, a fresh access token ends the call; signed out, an earlier signed-out answer
    // does. On a signed-out device the first call therefore still sends one request, and its
    // answer makes later calls stop here.
    if (account.isAuthorized() ? account.HasFreshAccessToken() : answeredSignedOut) {
        engine::Debug::Log("[Debug] account: the session is as fresh as it was");
        return;
    }
    // Set before the request, so an answer that arrives within the call still leaves the flag
    // cleared.
    pending = true;
    MembershipManager::PerformActionWithFreshTokens([](const Kestrano::Tid::TIDCallbackResult& result) {
        pending = false;
        // Taken from the account and not from result.success: after a failed refresh that leaves
        // the device signed in, the next call may ask again.
        answeredSignedOut = !Kestrano::Tid::TamselID::getInstance().isAuthorized();
        engine::Debug::Log("OnGetRefreshToken !!");
        engine::Debug::Log(std::string("success = ") + TrueFalse(result.success));
        RefreshAccountDisplays();
    });
}

void OzTIDWrapper::OnStatus() {
    engine::Debug::Log(fmt::format("isAuthorized : {} / email : {} / userId : {}",
                                   TrueFalse(MembershipManager::IsAuthorized()), MembershipManager::UserEmail(),
                                   MembershipManager::UserId()));
}

void OzTIDWrapper::BehindGate(std::function<void()> passed) {
    MembershipManager::ShowKidsLock([passed = std::move(passed)](const Kestrano::Tid::BooleanResultData& data) {
        // When the gate is not passed nothing runs and the caller is not told; an empty function
        // is accepted.
        if (data.result && passed) passed();
    });
}

void OzTIDWrapper::OpenPage(const std::string& page) {
    // The gate comes first even offline; the page itself then tells whether it can load.
    BehindGate([page] { engine::Application::OpenURL(Kestrano::Tid::TIDWrapper::client().PageUrl(page)); });
}

void OzTIDWrapper::OpenPrivacyPolicy() { OpenPage("privacy"); }
void OzTIDWrapper::OpenOLS() { OpenPage("licenses"); }
void OzTIDWrapper::OpenTerms() { OpenPage("terms"); }
void OzTIDWrapper::OpenTermsApp() { OpenPage("terms-app"); }

void OzTIDWrapper::ShowInvailableCountry() {
    Util::OzNativePopupController::ShowPopupCustom(std::nullopt, std::string("Not available in your country."),
                                                   std::nullopt, std::nullopt, [] {}, nullptr);
}

void OzTIDEventPopupAction::RegistAction() { selfURLSchemeAction = &OzTIDEventPopupAction::TIDAction; }

// Looks for the action anywhere in the link. Sign-in is tested first, so a link with both actions
// starts sign-in alone, and one with neither does nothing.
void OzTIDEventPopupAction::TIDAction(const std::string& bindURL) {
    if (bindURL.find("action=loginpopup") != std::string::npos) {
        if (OzMembershipUtils::IsEnableInternet()) OzTIDWrapper::CallbackLogin(true);
    } else if (bindURL.find("action=signuppopup") != std::string::npos) {
        if (OzMembershipUtils::IsEnableInternet()) OzTIDWrapper::CallbackSignup(true);
    }
}

}  // namespace Tamsel::Tid
