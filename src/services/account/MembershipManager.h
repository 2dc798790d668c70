#pragma once
// The game's one door to the account SDK. Every request with an answer gets a new request id; its
// callback waits under that id until the SDK side answers with it (through the persistent object
// "TamselID"), which removes and runs it. Answers with an unknown id are dropped, so a late answer
// to a request that was already settled changes nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "services/account/TIDAnswers.h"

namespace Kestrano::Tid {

/// Stores the SDK can be built for.
enum class TIDStore : std::int32_t { Google = 0, Amazon = 1 };

struct TIDConfiguration {
    TIDStore store = TIDStore::Google;
    /// Seconds an answer of the account service may take; a later one is a failure.
    std::int64_t timeout = 10;
    bool testMode = true;
    /// Base address of the account service.
    std::string testServerURL;
    bool forceLandscape = true;
};

/// The persistent object's receiver; the SDK side calls these with its answer texts.
class TamselIDReceiver : public engine::Behaviour {
public:
    void OnTIDCallback(const std::string& message);
    void OnBooleanResultCallback(const std::string& message);
    void OnStatusResult(const std::string& message);
};

class MembershipManager {
public:
    using TIDCallback = std::function<void(const TIDCallbackResult&)>;
    using BooleanCallback = std::function<void(const BooleanResultData&)>;
    using StatusCallback = std::function<void(const StatusResultData&)>;

    /// Name of the persistent object that receives the answers.
    static constexpr const char* RECEIVER_NAME = "TamselID";

    MembershipManager() = delete;

    /// Creates the receiver object when missing and configures the SDK side.
    static void SetupSDK(const TIDConfiguration& config);
    static void Login(TIDCallback callback);
    static void Signup(TIDCallback callback);
    static void ShowProfilePage(TIDCallback callback);
    static void PerformActionWithFreshTokens(TIDCallback callback);
    static void ShowKidsLock(BooleanCallback callback);
    static void ShowLogoutConfirmPopupIfNeed(StatusCallback callback);
    static void MoveMoreApps();

    static bool IsAuthorized();
    static std::int64_t UserId();
    static std::string UserEmail();
    /// The stored refresh token; for the SDK's own use, never to be shown or logged.
    static std::string RefreshToken();

    /// Answers as the receiver gets them.
    static void OnTIDCallback(const std::string& message);
    static void OnBooleanResultCallback(const std::string& message);
    static void OnStatusResult(const std::string& message);

    /// Requests still waiting for their answer.
    static std::size_t PendingCount();
    /// A new request id (a random GUID text).
    static std::string NewRequestId();
    /// Forgets waiting callbacks (a new engine world).
    static void Reset();
};

}  // namespace Kestrano::Tid
