#pragma once
// Requests to the account service over the engine's WebRequest. Each request has the set-up's
// time-out, so an answer that never comes ends as a failure; every answer is read as outside input
// (size-capped, any malformed body is a failure of its own kind).
#include <cstdint>
#include <functional>
#include <string>

namespace Kestrano::Tid {

enum class ServiceOutcome {
    Ok,
    Refused,    ///< the service said no: see `code` ("wrong_credentials", "email_taken", ...)
    Offline,    ///< no answer: refused connection, unknown host
    TimedOut,   ///< no answer within the time-out
    Malformed,  ///< an answer that is not what the service sends
    Failed,     ///< the service failed (5xx)
};

struct ServiceReply {
    ServiceOutcome outcome = ServiceOutcome::Failed;
    std::string code;
    long status = 0;
    // A session answer (sign-up, login, refresh) or a profile:
    std::int64_t userId = 0;
    std::string email;
    std::string accessToken;
    std::string refreshToken;
    std::int64_t expiresIn = 0;
    std::int64_t createdAt = 0;  ///< profile: Unix seconds
    bool ok() const { return outcome == ServiceOutcome::Ok; }
};

/// Reads an answer of the service; `session` asks for the token members too.
ServiceReply ReadServiceReply(long status, const std::string& body, bool session);

class AccountClient {
public:
    using Done = std::function<void(const ServiceReply&)>;

    void Configure(std::string baseUrl, double timeoutSeconds);
    const std::string& baseUrl() const { return m_base; }
    /// The address of one of the service's plain pages ("terms", "privacy", ...).
    std::string PageUrl(const std::string& name) const;

    void SignUp(const std::string& email, const std::string& password, Done done);
    void Login(const std::string& email, const std::string& password, Done done);
    void Refresh(const std::string& refreshToken, Done done);
    void Logout(const std::string& token, Done done);
    void Profile(const std::string& accessToken, Done done);
    /// A light request that tells whether the service answers at all.
    void Ping(double timeoutSeconds, std::function<void(bool reachable)> done);

private:
    void PostJson(const std::string& path, const std::string& body, bool session, Done done);
    std::string m_base;
    double m_timeout = 10;
};

}  // namespace Kestrano::Tid
