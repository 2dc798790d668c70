#pragma once
// The account state checks the game asks before it starts an account flow. Whether the internet is
// reachable is found out in the background: a probe of the account service with a short time-out
// runs when asked for the first time and again after a while, and a press never waits for it. Until
// the first probe has answered, the internet counts as reachable (a flow that then fails says so on
// its own screen).
#include <string>

namespace Tamsel::Tid {

class OzMembershipUtils {
public:
    OzMembershipUtils() = delete;

    /// Preference read by IsFirstLogin.
    static constexpr const char* FIRST_LOGIN_KEY = "oz_first_login";
    /// Seconds a probe may take.
    static constexpr double PROBE_TIMEOUT = 3.0;
    /// Seconds after which a known state is probed again.
    static constexpr double PROBE_INTERVAL = 30.0;

    /// The last known reachability; starts a probe when there is none yet or it is old.
    static bool CheckNetworkState();
    /// True when reachable; otherwise the "network_not_connected" dialog (one OK button) and false.
    static bool IsEnableInternet();
    /// Reachable and signed in.
    static bool IsAuthorized();
    static bool IsFirstLogin();
    static void ActionFirstLogin() {}

    /// Starts a probe now unless one is running.
    static void ProbeNow();
    static bool probing();
    /// Sets the known state (tests, and a flow that just found the service down).
    static void SetNetworkState(bool reachable);
    /// Forgets the known state.
    static void Reset();
};

}  // namespace Tamsel::Tid
