/*
 * Holds one session in memory and mirrors its lasting part to a small JSON file. SetSession,
 * SetEmail and Clear change the members first and the file second, while Load goes the other way
 * and replaces the members with what the file holds. Construction reads nothing, so a stored
 * session takes effect only once Load is called. Expiry is counted on the steady clock, whose
 * values mean nothing to another run, so a loaded session has no access token until SetSession
 * supplies one.
 */
#include "services/account/TamselID.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/AtomicFile.h"

namespace Kestrano::Tid {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxSessionFile = 8 * 1024;
// An access token this close to its end is refreshed before use.
constexpr std::int64_t kExpiryMarginSeconds = 30;

std::int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

fs::path SessionFolder() { return fs::path(engine::Application::persistentDataPath()) / "my_app_data" / "account"; }

}  // namespace

TamselID& TamselID::getInstance() {
    static TamselID instance;
    return instance;
}

std::string TamselID::SessionFilePath() { return (SessionFolder() / "session.json").string(); }

// With 3600 seconds granted at steady second 1000, the end is 4600: the token counts as fresh at
// 4569 and no longer at 4570, where the margin reaches the end.
bool TamselID::HasFreshAccessToken() const {
    return !m_accessToken.empty() && SteadySeconds() + kExpiryMarginSeconds < m_accessExpiresAt;
}

bool TamselID::SetSession(std::int64_t userId, std::string email, std::string accessToken, std::string refreshToken,
                          std::int64_t expiresIn) {
    m_userId = userId;
    m_email = std::move(email);
    m_accessToken = std::move(accessToken);
    m_refreshToken = std::move(refreshToken);
    m_accessExpiresAt = SteadySeconds() + expiresIn;
    return Save();
}

void TamselID::SetEmail(std::string email) {
    // An unchanged value skips the file write.
    if (email == m_email) return;
    m_email = std::move(email);
    Save();
}

void TamselID::Clear() {
    m_userId = 0;
    m_email.clear();
    m_refreshToken.clear();
    m_accessToken.clear();
    m_accessExpiresAt = 0;
    std::error_code ec;
    fs::remove(SessionFilePath(), ec);
}

bool TamselID::Save() const {
    std::error_code ec;
    const fs::path folder = SessionFolder();
    fs::create_directories(folder, ec);
    // Owner-only folder first: the temporary file of the atomic write then is never readable by
    // others either, whatever the umask gives it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // One check covers both calls: if the folder could not be created, setting permissions on the
    // missing path fails too and sets ec.
    if (ec) {
        engine::Debug::LogWarning("[Account] cannot protect the session folder " + folder.string());
        return false;
    }
    const nlohmann::ordered_json record{{"user_id", m_userId}, {"email", m_email}, {"refresh_token", m_refreshToken}};
    const std::string file = SessionFilePath();
    if (!engine::WriteFileAtomically(file, record.dump(2) + "\n")) {
        engine::Debug::LogWarning("[Account] cannot store the session in " + file);
        return false;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    return !ec;
}

void TamselID::Load() {
    // Reset first, so that each early return below leaves the account signed out instead of
    // keeping a previous session.
    m_userId = 0;
    m_email.clear();
    m_refreshToken.clear();
    m_accessToken.clear();
    m_accessExpiresAt = 0;
    const std::string file = SessionFilePath();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    // Checked before the file is read into memory. Exactly 8192 bytes still pass; a size that
    // cannot be determined ends here too.
    if (fs::file_size(file, ec) > kMaxSessionFile || ec) {
        engine::Debug::LogWarning("[Account] the stored session is too large; signed out");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto record = nlohmann::json::parse(text.str(), nullptr, false);
    // With exceptions turned off, a failed parse yields a discarded value, which is not an object.
    // That test has to come first because value() throws on a non-object. A missing key gives null
    // and fails its type test, so the get calls below find the types they ask for.
    if (!record.is_object() || !record.value("refresh_token", nlohmann::json()).is_string() ||
        !record.value("email", nlohmann::json()).is_string() ||
        !record.value("user_id", nlohmann::json()).is_number_integer()) {
        engine::Debug::LogWarning("[Account] the stored session does not read; signed out");
        return;
    }
    m_userId = record["user_id"].get<std::int64_t>();
    m_email = record["email"].get<std::string>();
    m_refreshToken = record["refresh_token"].get<std::string>();
    // Tighten a file that an older run (or a copy) left readable by others.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace Kestrano::Tid
