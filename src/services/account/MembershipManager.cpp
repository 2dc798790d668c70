/*
 * Requests are matched to their answers by id. Each request that expects an answer stores its
 * callback under a fresh id and passes only the id to TIDWrapper; the answer comes back as a text
 * message, which is split into identifier and value, and the callback stored under that identifier
 * is taken out and run. The tables are shared by the whole process and have no lock, so requests
 * and answers must stay on one thread.
 */
#include "services/account/MembershipManager.h"

#include <fmt/core.h>

#include <map>
#include <random>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "services/account/TIDScreens.h"
#include "services/account/TIDWrapper.h"
#include "services/account/TamselID.h"

namespace Kestrano::Tid {

namespace {

// There is one table per callback signature. An answer that arrives through the wrong handler
// finds no entry and is ignored, leaving the real request waiting.
struct Pending {
    std::map<std::string, MembershipManager::TIDCallback> tid;
    std::map<std::string, MembershipManager::BooleanCallback> boolean;
    std::map<std::string, MembershipManager::StatusCallback> status;
};

Pending& P() {
    // A local static is built on first use, so the tables exist even if a request is made during
    // static initialisation.
    static Pending p;
    return p;
}

template <class Map, class Fn>
std::string Register(Map& map, Fn callback) {
    // Registration happens while the wrapper call's argument is evaluated, so the entry is in
    // place before the wrapper runs and even an answer given inside that call finds it.
    std::string id = MembershipManager::NewRequestId();
    map.emplace(id, std::move(callback));
    return id;
}

// Removes the callback before running it, so that a callback that starts a new request (or answers
// again) finds a consistent table.
template <class Map>
typename Map::mapped_type Take(Map& map, const std::string& id) {
    auto it = map.find(id);
    // An unknown id gives an empty function, which the handlers test before calling. A second
    // answer to the same request ends here as well.
    if (it == map.end()) return {};
    auto callback = std::move(it->second);
    map.erase(it);
    return callback;
}

}  // namespace

void TamselIDReceiver::OnTIDCallback(const std::string& message) { MembershipManager::OnTIDCallback(message); }
void TamselIDReceiver::OnBooleanResultCallback(const std::string& message) {
    MembershipManager::OnBooleanResultCallback(message);
}
void TamselIDReceiver::OnStatusResult(const std::string& message) { MembershipManager::OnStatusResult(message); }

std::string MembershipManager::NewRequestId() {
    // The generator is seeded once and kept, so successive ids continue one sequence.
    static std::mt19937_64 random{std::random_device{}()};
    // Two draws supply the 122 free bits: 60 from `a` (32, 16 and 12) and 62 from `b` (14 and 48).
    // Setting 0x8000 over 14 bits keeps the fourth group between 8000 and bfff.
    const std::uint64_t a = random(), b = random();
    // Version 4 layout: the version nibble 4, the variant bits 10.
    return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", static_cast<std::uint32_t>(a >> 32),
                       static_cast<std::uint32_t>((a >> 16) & 0xffff), static_cast<std::uint32_t>(a & 0xfff),
                       static_cast<std::uint32_t>(0x8000 | ((b >> 48) & 0x3fff)), b & 0xffffffffffffULL);
}

void MembershipManager::SetupSDK(const TIDConfiguration& config) {
    // Looking the receiver up by name keeps a repeated set-up from adding a second one; the
    // configuration is still passed on each time.
    if (!engine::GameObject::Find(RECEIVER_NAME)) {
        engine::GameObject* go = engine::GameObject::Create(RECEIVER_NAME);
        engine::DontDestroyOnLoad(*go);
        go->AddComponent<TamselIDReceiver>();
    }
    TIDWrapper::setupSDK(config);
}

// An empty callback is allowed: its entry is removed when the answer comes, and nothing is called.
void MembershipManager::Login(TIDCallback callback) { TIDWrapper::login(Register(P().tid, std::move(callback))); }
void MembershipManager::Signup(TIDCallback callback) { TIDWrapper::signup(Register(P().tid, std::move(callback))); }
void MembershipManager::ShowProfilePage(TIDCallback callback) {
    TIDWrapper::profile(Register(P().tid, std::move(callback)));
}
void MembershipManager::PerformActionWithFreshTokens(TIDCallback callback) {
    TIDWrapper::fetchUserInfo(Register(P().tid, std::move(callback)));
}
void MembershipManager::ShowKidsLock(BooleanCallback callback) {
    TIDWrapper::showKidsLock(Register(P().boolean, std::move(callback)));
}
void MembershipManager::ShowLogoutConfirmPopupIfNeed(StatusCallback callback) {
    TIDWrapper::showLogoutConfirmPopupIfNeed(Register(P().status, std::move(callback)));
}
// No answer is expected here, so no id is made and PendingCount doesn't change.
void MembershipManager::MoveMoreApps() { TIDWrapper::moveMoreApps(); }

bool MembershipManager::IsAuthorized() { return TamselID::getInstance().isAuthorized(); }
std::int64_t MembershipManager::UserId() { return TamselID::getInstance().getUserID(); }
std::string MembershipManager::UserEmail() { return TamselID::getInstance().getUserEmail(); }
std::string MembershipManager::RefreshToken() { return TamselID::getInstance().getRefreshToken(); }

void MembershipManager::OnTIDCallback(const std::string& message) {
    auto answer = ParseAnswer(message);
    if (!answer) return;
    // The entry is already gone when the callback runs, so the callback may start another login or
    // even call Reset.
    if (auto callback = Take(P().tid, answer->identifier)) callback(ParseCallbackValue(answer->value));
}

void MembershipManager::OnBooleanResultCallback(const std::string& message) {
    auto answer = ParseAnswer(message);
    if (!answer) return;
    if (auto callback = Take(P().boolean, answer->identifier)) {
        callback(BooleanResultData{answer->identifier, ParseBooleanValue(answer->value)});
    }
}

void MembershipManager::OnStatusResult(const std::string& message) {
    auto answer = ParseAnswer(message);
    if (!answer) return;
    auto callback = Take(P().status, answer->identifier);
    if (!callback) return;
    // A logout answer that does not read is reported as a failed logout, not dropped: the caller
    // must not wait for ever.
    callback(StatusResultData{answer->identifier, ParseStatusValue(answer->value).value_or(2)});
}

// Counts requests still waiting across all tables: one login and one kids' lock give 2.
std::size_t MembershipManager::PendingCount() { return P().tid.size() + P().boolean.size() + P().status.size(); }

void MembershipManager::Reset() {
    // Waiting callbacks are destroyed without being run, so their callers hear nothing, and an
    // answer that arrives later is ignored as unknown.
    P() = Pending{};
    ForgetScreens();
}

}  // namespace Kestrano::Tid
