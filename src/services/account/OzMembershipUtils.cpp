/*
 * Holds one shared reachability state and answers the game's checks from it at once.
 * CheckNetworkState returns the stored value and, when that is unset or old, lets ProbeNow start a
 * ping whose answer normally serves later calls. SetNetworkState and Reset move the generation on,
 * so the answer of a ping begun earlier is ignored.
 */
#include "services/account/OzMembershipUtils.h"

#include <chrono>

#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "services/account/MembershipManager.h"
#include "services/account/TIDWrapper.h"
#include "services/device/OzNativePopupController.h"

namespace Tamsel::Tid {

namespace {

struct NetworkState {
    bool known = false;
    bool reachable = true;
    bool probing = false;
    std::chrono::steady_clock::time_point checkedAt{};
    int generation = 0;  // a reset drops the answers of probes started before it
};

NetworkState& N() {
    static NetworkState s;
    return s;
}

}  // namespace

void OzMembershipUtils::ProbeNow() {
    NetworkState& n = N();
    if (n.probing || !engine::Engine::Current()) return;
    n.probing = true;
    const int generation = n.generation;
    Kestrano::Tid::TIDWrapper::client().Ping(PROBE_TIMEOUT, [generation](bool reachable) {
        NetworkState& state = N();
        if (state.generation != generation) return;
        state.probing = false;
        state.known = true;
        state.reachable = reachable;
        state.checkedAt = std::chrono::steady_clock::now();
    });
}

bool OzMembershipUtils::probing() { return N().probing; }

bool OzMembershipUtils::CheckNetworkState() {
    NetworkState& n = N();
    const auto age = std::chrono::steady_clock::now() - n.checkedAt;
    // The state read below is still the old one after a probe is started: with a result 31 seconds
    // old, this call returns it and a later call sees the new one.
    if (!n.known || age > std::chrono::duration<double>(PROBE_INTERVAL)) ProbeNow();
    return n.reachable;
}

bool OzMembershipUtils::IsEnableInternet() {
    if (CheckNetworkState()) return true;
    Util::OzNativePopupController::ShowPopupNormal("", "network_not_connected", [] {}, nullptr);
    return false;
}

bool OzMembershipUtils::IsAuthorized() {
    return CheckNetworkState() && Kestrano::Tid::MembershipManager::IsAuthorized();
}

bool OzMembershipUtils::IsFirstLogin() {
    return engine::PlayerPrefs::GetInt(FIRST_LOGIN_KEY, 0) == 0 && IsAuthorized();
}

void OzMembershipUtils::SetNetworkState(bool reachable) {
    NetworkState& n = N();
    // What is set now wins over a probe still under way.
    ++n.generation;
    n.probing = false;
    n.known = true;
    n.reachable = reachable;
    n.checkedAt = std::chrono::steady_clock::now();
}

void OzMembershipUtils::Reset() {
    NetworkState& n = N();
    // The generation must outlive the reset. Back at 0, it would match a probe started in
    // generation 0, and that late answer would fill the state just forgotten.
    const int generation = n.generation + 1;
    n = NetworkState{};
    n.generation = generation;
}

}  // namespace Tamsel::Tid
