#pragma once
// The accounts of the loopback account service, kept in one SQLite file of the server's data
// folder. Passwords are stored only as Argon2id hashes; tokens are 256 random bits handed to the
// client once and kept here only as their hashes, each with an expiry and a session that logout
// revokes. Every change runs in its own transaction; every statement is prepared with bound values.
//
// Thread safety: one connection, used under one mutex; password hashing runs outside the lock so
// that a slow hash never holds up other requests.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace makeover::server {

/// What went wrong, mapped to a status code by the routes.
enum class AccountError {
    None,
    InvalidEmail,      ///< 400
    InvalidPassword,   ///< 400: empty, too short or too long
    EmailTaken,        ///< 409
    WrongCredentials,  ///< 401: unknown e-mail or wrong password (not told apart)
    TooManyAttempts,   ///< 429: failed logins for this e-mail come too fast
    InvalidToken,      ///< 401: unknown, expired or revoked
    Internal,          ///< 500: the database failed
};

/// A token pair handed to the client; the plain tokens exist only in this answer.
struct Session {
    std::int64_t userId = 0;
    std::string email;
    std::string accessToken;
    std::string refreshToken;
    std::int64_t accessExpiresIn = 0;  ///< seconds
};

struct Profile {
    std::int64_t userId = 0;
    std::string email;
    std::int64_t createdAt = 0;  ///< Unix seconds
};

template <typename T>
struct AccountResult {
    AccountResult(AccountError e = AccountError::None, std::optional<T> v = std::nullopt)
        : error(e), value(std::move(v)) {}
    AccountError error = AccountError::None;
    std::optional<T> value;
    /// For TooManyAttempts: seconds until the next attempt is heard.
    std::int64_t retryAfter = 0;
    bool ok() const { return error == AccountError::None; }
};

struct AccountLimits {
    std::int64_t accessTokenSeconds = 3600;
    std::int64_t refreshTokenSeconds = 30 * 24 * 3600;
    /// Failed logins of one e-mail that pass without delay; each further one doubles the wait.
    int freeFailures = 3;
    std::int64_t firstDelaySeconds = 1;
    std::int64_t maxDelaySeconds = 300;
};

/// Shapes the service accepts (also used by the client for its own early checks).
bool IsValidEmail(std::string_view email);
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordLength = 128;
bool IsValidPassword(std::string_view password);

class AccountStore {
public:
    /// Opens (creating when needed) the database file; throws std::runtime_error when it cannot.
    explicit AccountStore(const std::filesystem::path& file, AccountLimits limits = {});
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    AccountResult<Session> SignUp(std::string_view email, std::string_view password);
    AccountResult<Session> Login(std::string_view email, std::string_view password);
    /// Trades a refresh token for a new pair; the old refresh token and the session's access tokens
    /// stop working.
    AccountResult<Session> Refresh(std::string_view refreshToken);
    /// Revokes the session that either token belongs to.
    AccountError Logout(std::string_view token);
    AccountResult<Profile> GetProfile(std::string_view accessToken);

private:
    struct Statement;
    AccountResult<Session> OpenSession(std::int64_t userId, const std::string& email);
    std::optional<std::int64_t> LoginDelayLeft(const std::string& email, std::int64_t now);
    void RecordFailure(const std::string& email, std::int64_t now);
    bool Exec(const char* sql);

    sqlite3* m_db = nullptr;
    AccountLimits m_limits;
    std::mutex m_mutex;
    std::string m_dummyHash;  // verified against for unknown e-mails, so both cost the same time
};

/// Hex of the token's hash, as stored.
std::string TokenDigest(std::string_view token);

}  // namespace makeover::server
