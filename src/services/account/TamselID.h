#pragma once
// The signed-in account on this device. The refresh token and the account's id and e-mail are kept
// in "my_app_data/account/session.json" of the data folder (the folder owner-only, the file 0600),
// so that the next start is still signed in; the access token lives in memory only. Nothing here
// ever writes a token to the log.
#include <cstdint>
#include <string>

namespace Kestrano::Tid {

class TamselID {
public:
    /// The one account object of the process.
    static TamselID& getInstance();

    bool isAuthorized() const { return !m_refreshToken.empty(); }
    std::int64_t getUserID() const { return m_userId; }
    const std::string& getUserEmail() const { return m_email; }
    const std::string& getRefreshToken() const { return m_refreshToken; }
    const std::string& accessToken() const { return m_accessToken; }
    /// The access token, when it is still good for at least a few seconds of real time.
    bool HasFreshAccessToken() const;

    /// A new session from the service: kept in memory and on disk at once. False when the file
    /// could not be written (the session then lasts for this run only).
    bool SetSession(std::int64_t userId, std::string email, std::string accessToken, std::string refreshToken,
                    std::int64_t expiresIn);
    void SetEmail(std::string email);
    /// Signs out on this device: memory and file.
    void Clear();
    /// Reads the stored session of the current data folder (a broken file counts as signed out).
    void Load();

    /// The session file of the current data folder.
    static std::string SessionFilePath();

private:
    bool Save() const;

    std::int64_t m_userId = 0;
    std::string m_email;
    std::string m_refreshToken;
    std::string m_accessToken;
    std::int64_t m_accessExpiresAt = 0;  // steady clock, seconds
};

}  // namespace Kestrano::Tid
