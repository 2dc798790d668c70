#pragma once
// The desktop side of the account SDK: what the facade's calls do on this platform. It runs the
// flows (sign-in, sign-up, profile, fresh tokens, the gate, logout) with its own screens and the
// account service, and answers each request with one text message to the "TamselID" object. Every
// flow answers exactly once, whatever happens: the service may be down, hang past the time-out or
// send nonsense, and the user may cancel.
#include <string>

#include "services/account/AccountClient.h"
#include "services/account/MembershipManager.h"

namespace Kestrano::Tid {

/// Logout answers.
enum class LogoutStatus { LoggedOut = 0, Kept = 1, Failed = 2 };

class TIDWrapper {
public:
    TIDWrapper() = delete;

    static void setupSDK(const TIDConfiguration& config);
    static void login(const std::string& id);
    static void signup(const std::string& id);
    static void profile(const std::string& id);
    static void fetchUserInfo(const std::string& id);
    static void showKidsLock(const std::string& id);
    static void showLogoutConfirmPopupIfNeed(const std::string& id);
    static void moveMoreApps();

    static const TIDConfiguration& configuration();
    static AccountClient& client();
    /// The message shown for a failed request, in the contents language.
    static std::string MessageFor(const ServiceReply& reply);
    /// Seconds a screen shows a failure it cannot help with before it closes by itself.
    static constexpr float kFailureLinger = 2.5f;
};

}  // namespace Kestrano::Tid
