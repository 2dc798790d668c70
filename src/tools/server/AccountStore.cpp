/*
 * Keeps accounts, sessions, tokens and failed-login counts in SQLite and implements sign-up,
 * login, refresh, logout and profile lookup on them. SignUp, Login and Refresh all end in
 * OpenSession, which adds a session row with one access and one refresh token and stores only
 * their digests. The public methods share one connection under m_mutex and release it while a
 * password is hashed or verified. The private helpers that touch the tables expect the lock to be
 * held already. Tokens are returned only after the commit, so a client never receives a pair that
 * was not saved.
 */
#include "tools/server/AccountStore.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace makeover::server {

namespace {

// Both values are written to tokens.kind, so changing them would alter the meaning of rows in
// existing databases.
constexpr int kAccessKind = 0;
constexpr int kRefreshKind = 1;

// Wall-clock time, since the values are stored and must still compare correctly after a restart.
// Fractions are dropped.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The whole second from which a token issued now for `life` seconds is refused. Rounded up: a
// token is checked against whole seconds ("expires_at > now"), so rounding down would let one
// issued late in a second die up to a second early, a one-second token almost at once.
std::int64_t ExpiryAfter(std::int64_t life) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Issued at 100.9 for 1 second, the sum is 101.9 and the expiry 102, so the token still works
    // while Now() gives 101. Rounded down to 101, it would have lasted a tenth of a second.
    return std::chrono::ceil<std::chrono::seconds>(now + std::chrono::seconds(life)).count();
}

// Changes ASCII letters only, whatever the locale. SignUp and Login both apply it, which makes the
// UNIQUE e-mail column ignore case.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// 32 random bytes become 43 URL-safe base64 characters without padding; the length macro also
// counts the closing NUL. The raw bytes are wiped, and the text is what the caller gets.
std::string NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return text;
}

// Interactive limits: one hash costs well under a tenth of a second here, so a login round trip
// stays quick while a stolen database still costs an attacker 64 MiB and two passes per guess.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The result holds the algorithm, salt and limits next to the hash, so VerifyPassword needs no
// settings and older hashes still verify after the limits change. Nothing is returned when hashing
// fails, for instance for lack of memory.
std::optional<std::string> HashPassword(std::string_view password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(hash);
}

// Repeats the hash at the cost recorded in the string, so it is as slow as HashPassword and
// belongs outside the lock.
bool VerifyPassword(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace

// An unkeyed, unsalted hash gives the same digest each time, which is what lets it serve as the
// lookup key in tokens. 32 bytes become 64 hex digits plus the NUL.
std::string TokenDigest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool IsValidEmail(std::string_view email) {
    if (email.size() < 3 || email.size() > 254) return false;
    const auto at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.' || domain.find("..") != std::string_view::npos) {
        return false;
    }
    // Only visible ASCII is let through, so Lower covers every letter an accepted address can
    // have.
    return std::all_of(email.begin(), email.end(), [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

bool IsValidPassword(std::string_view password) {
    // Sizes are in bytes: four two-byte UTF-8 letters count as 8.
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength) return false;
    return std::none_of(password.begin(), password.end(), [](char c) { return c == '\0'; });
}

// One prepared statement; values are bound, never pasted into the SQL text.
struct AccountStore::Statement {
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves stmt null. Bind then does nothing and Step reports SQLITE_ERROR,
        // so a whole chain of calls needs only one check at its end.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        if (stmt) sqlite3_bind_int64(stmt, index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view value) {
        // SQLITE_TRANSIENT makes SQLite copy the text. Callers bind temporaries such as the result
        // of TokenDigest, which are gone while the statement still exists.
        if (stmt) sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt ? sqlite3_step(stmt) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    // Columns count from 0 while bound parameters count from 1. Int and Text may be read only
    // after Step has returned SQLITE_ROW.
    std::int64_t Int(int column) { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column) {
        const auto* text = sqlite3_column_text(stmt, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    sqlite3_stmt* stmt = nullptr;
};

namespace {

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) {
        // IMMEDIATE takes the write lock at the start, so a method that reads first and writes
        // later cannot be refused the lock halfway through.
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (m_open) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool open() const { return m_open; }
    bool Commit() {
        if (!m_open) return false;
        // Cleared first so that the destructor does not roll back a second time. A failed COMMIT
        // can leave the transaction open, and without the ROLLBACK below the next BEGIN on this
        // shared connection would fail.
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& file, AccountLimits limits) : m_limits(limits) {
    // sodium_init returns 1 when the library is already running, so only negative values are
    // failures.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and it must still be closed.
        // The message is copied first because its memory belongs to the connection. The destructor
        // does not run after a throw here, so the cleanup happens in place.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // The chain stops at the first failure, so sqlite3_errmsg below describes that one. Foreign
    // keys are a per-connection setting and have to be turned on at every open. IF NOT EXISTS
    // leaves existing tables as they are, so editing a column list does not change an older file.
    const bool ready = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA foreign_keys=ON") &&
                       Exec("PRAGMA synchronous=FULL") &&
                       Exec("CREATE TABLE IF NOT EXISTS accounts ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " email TEXT NOT NULL UNIQUE,"
                            " password_hash TEXT NOT NULL,"
                            " created_at INTEGER NOT NULL)") &&
                       Exec("CREATE TABLE IF NOT EXISTS sessions ("
                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " account_id INTEGER NOT NULL REFERENCES accounts(id),"
                            " created_at INTEGER NOT NULL,"
                            " revoked_at INTEGER)") &&
                       Exec("CREATE TABLE IF NOT EXISTS tokens ("
                            " digest TEXT PRIMARY KEY,"
                            " session_id INTEGER NOT NULL REFERENCES sessions(id),"
                            " kind INTEGER NOT NULL,"
                            " expires_at INTEGER NOT NULL)") &&
                       Exec("CREATE TABLE IF NOT EXISTS login_failures ("
                            " email TEXT PRIMARY KEY,"
                            " count INTEGER NOT NULL,"
                            " last_at INTEGER NOT NULL)");
    if (!ready) {
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot set up " + file.string() + ": " + message);
    }
    // A hash of a random text: logins of unknown e-mails verify against it and fail in the same time.
    m_dummyHash = HashPassword(NewToken()).value_or("");
}

AccountStore::~AccountStore() { sqlite3_close(m_db); }

bool AccountStore::Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

AccountResult<Session> AccountStore::OpenSession(std::int64_t userId, const std::string& email) {
    // Caller holds the lock and an open transaction.
    const std::int64_t now = Now();
    Statement session(m_db, "INSERT INTO sessions (account_id, created_at) VALUES (?1, ?2)");
    if (!session.Bind(1, userId).Bind(2, now).Run()) return {AccountError::Internal};
    // Read before the token inserts, which would replace the last row id with their own.
    const std::int64_t sessionId = sqlite3_last_insert_rowid(m_db);
    Session out{userId, email, NewToken(), NewToken(), m_limits.accessTokenSeconds};
    // The tuples point into out, so it may be moved only after the loop. If an insert fails, the
    // caller's transaction undoes the session row as well.
    for (auto [token, kind, life] : {std::tuple{&out.accessToken, kAccessKind, m_limits.accessTokenSeconds},
                                     std::tuple{&out.refreshToken, kRefreshKind, m_limits.refreshTokenSeconds}}) {
        Statement insert(m_db, "INSERT INTO tokens (digest, session_id, kind, expires_at) VALUES (?1, ?2, ?3, ?4)");
        if (!insert.Bind(1, TokenDigest(*token)).Bind(2, sessionId).Bind(3, kind).Bind(4, ExpiryAfter(life)).Run()) {
            return {AccountError::Internal};
        }
    }
    return {AccountError::None, std::move(out)};
}

AccountResult<Session> AccountStore::SignUp(std::string_view emailText, std::string_view password) {
    if (!IsValidEmail(emailText)) return {AccountError::InvalidEmail};
    if (!IsValidPassword(password)) return {AccountError::InvalidPassword};
    const std::string email = Lower(emailText);
    {
        // A quick look that spares the slow hash for a known e-mail. The lock is released
        // afterwards, so the UNIQUE constraint on the insert still has the final word.
        std::lock_guard lock(m_mutex);
        Statement taken(m_db, "SELECT 1 FROM accounts WHERE email = ?1");
        if (taken.Bind(1, email).Step() == SQLITE_ROW) return {AccountError::EmailTaken};
    }
    auto hash = HashPassword(password);
    if (!hash) return {AccountError::Internal};

    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open()) return {AccountError::Internal};
    Statement insert(m_db, "INSERT INTO accounts (email, password_hash, created_at) VALUES (?1, ?2, ?3)");
    // Step is used rather than Run because a constraint failure must be told apart from other
    // errors.
    const int step = insert.Bind(1, email).Bind(2, *hash).Bind(3, Now()).Step();
    if (step == SQLITE_CONSTRAINT) return {AccountError::EmailTaken};  // a sign-up raced this one
    if (step != SQLITE_DONE) return {AccountError::Internal};
    auto session = OpenSession(sqlite3_last_insert_rowid(m_db), email);
    // Leaving without a commit rolls the new account back too, so a failed sign-up can be repeated
    // with the same e-mail.
    if (!session.ok() || !transaction.Commit()) return {AccountError::Internal};
    return session;
}

// Gives the seconds still to wait, or nothing when a login may proceed. With the default limits, 3
// failures are free, the 4th brings 1 second, the 5th 2, the 12th 256, and from the 13th on the
// cap of 300 applies. The caller holds the lock.
std::optional<std::int64_t> AccountStore::LoginDelayLeft(const std::string& email, std::int64_t now) {
    Statement failures(m_db, "SELECT count, last_at FROM login_failures WHERE email = ?1");
    if (failures.Bind(1, email).Step() != SQLITE_ROW) return std::nullopt;
    const std::int64_t count = failures.Int(0);
    const std::int64_t last = failures.Int(1);
    if (count <= m_limits.freeFailures) return std::nullopt;
    // The exponent stops at 20 so that a long run of failures cannot shift the delay out of range.
    const std::int64_t steps = std::min<std::int64_t>(count - m_limits.freeFailures - 1, 20);
    const std::int64_t delay = std::min(m_limits.firstDelaySeconds << steps, m_limits.maxDelaySeconds);
    // With the last failure at 1000 and a delay of 2, a try at 1001 is told to wait 1 second and
    // one at 1002 goes through, so a returned wait is at least 1.
    if (now >= last + delay) return std::nullopt;
    return last + delay - now;
}

// Counts unknown e-mails as well, since login_failures does not refer to accounts. Time alone does
// not lower the count; a successful Login deletes the row. The caller holds the lock.
void AccountStore::RecordFailure(const std::string& email, std::int64_t now) {
    Transaction transaction(m_db);
    Statement upsert(m_db,
                     "INSERT INTO login_failures (email, count, last_at) VALUES (?1, 1, ?2)"
                     " ON CONFLICT(email) DO UPDATE SET count = count + 1, last_at = ?2");
    if (upsert.Bind(1, email).Bind(2, now).Run()) transaction.Commit();
}

AccountResult<Session> AccountStore::Login(std::string_view emailText, std::string_view password) {
    const std::string email = Lower(emailText);
    std::string hash = m_dummyHash;
    std::int64_t userId = 0;
    {
        std::lock_guard lock(m_mutex);
        if (auto wait = LoginDelayLeft(email, Now())) {
            // A refused attempt is not recorded, so trying too early does not lengthen the wait.
            AccountResult<Session> refused{AccountError::TooManyAttempts};
            refused.retryAfter = *wait;
            return refused;
        }
        Statement account(m_db, "SELECT id, password_hash FROM accounts WHERE email = ?1");
        if (account.Bind(1, email).Step() == SQLITE_ROW) {
            userId = account.Int(0);
            hash = account.Text(1);
        }
    }
    // VerifyPassword comes first so that its cost is paid even for an unknown e-mail. Account ids
    // start at 1, which leaves 0 to mark that no account was found.
    const bool matches = VerifyPassword(hash, password) && userId != 0 && IsValidPassword(password);

    std::lock_guard lock(m_mutex);
    if (!matches) {
        // Text that could not be an account's e-mail is not stored, which keeps such rows out of
        // login_failures.
        if (IsValidEmail(emailText)) RecordFailure(email, Now());
        return {AccountError::WrongCredentials};
    }
    Transaction transaction(m_db);
    if (!transaction.open()) return {AccountError::Internal};
    // Shares the transaction with the new session, so the failure count is cleared only if the
    // login is really saved.
    Statement clear(m_db, "DELETE FROM login_failures WHERE email = ?1");
    if (!clear.Bind(1, email).Run()) return {AccountError::Internal};
    auto session = OpenSession(userId, email);
    if (!session.ok() || !transaction.Commit()) return {AccountError::Internal};
    return session;
}

AccountResult<Session> AccountStore::Refresh(std::string_view refreshToken) {
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open()) return {AccountError::Internal};
    Statement find(m_db,
                   "SELECT s.id, a.id, a.email FROM tokens t JOIN sessions s ON s.id = t.session_id"
                   " JOIN accounts a ON a.id = s.account_id"
                   " WHERE t.digest = ?1 AND t.kind = ?2 AND t.expires_at > ?3 AND s.revoked_at IS NULL");
    // The kind is part of the search, so an access token cannot be used to refresh. Lookup and
    // revocation happen under one lock and transaction, so a second use of the same token finds no
    // row.
    if (find.Bind(1, TokenDigest(refreshToken)).Bind(2, std::int64_t{kRefreshKind}).Bind(3, Now()).Step() !=
        SQLITE_ROW) {
        return {AccountError::InvalidToken};
    }
    const std::int64_t oldSession = find.Int(0);
    const std::int64_t userId = find.Int(1);
    const std::string email = find.Text(2);
    Statement revoke(m_db, "UPDATE sessions SET revoked_at = ?2 WHERE id = ?1");
    // Removes both tokens of the old session, while its row stays with revoked_at set. If a later
    // step fails, the rollback brings them back and the client can retry with the old token.
    Statement drop(m_db, "DELETE FROM tokens WHERE session_id = ?1");
    if (!revoke.Bind(1, oldSession).Bind(2, Now()).Run() || !drop.Bind(1, oldSession).Run()) {
        return {AccountError::Internal};
    }
    auto session = OpenSession(userId, email);
    if (!session.ok() || !transaction.Commit()) return {AccountError::Internal};
    return session;
}

AccountError AccountStore::Logout(std::string_view token) {
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open()) return AccountError::Internal;
    Statement find(m_db,
                   "SELECT s.id FROM tokens t JOIN sessions s ON s.id = t.session_id"
                   " WHERE t.digest = ?1 AND t.expires_at > ?2 AND s.revoked_at IS NULL");
    // No kind is checked, so either token of the pair ends the session. A second logout gets
    // InvalidToken because the first deleted the tokens.
    if (find.Bind(1, TokenDigest(token)).Bind(2, Now()).Step() != SQLITE_ROW) return AccountError::InvalidToken;
    const std::int64_t sessionId = find.Int(0);
    Statement revoke(m_db, "UPDATE sessions SET revoked_at = ?2 WHERE id = ?1");
    Statement drop(m_db, "DELETE FROM tokens WHERE session_id = ?1");
    if (!revoke.Bind(1, sessionId).Bind(2, Now()).Run() || !drop.Bind(1, sessionId).Run() || !transaction.Commit()) {
        return AccountError::Internal;
    }
    return AccountError::None;
}

AccountResult<Profile> AccountStore::GetProfile(std::string_view accessToken) {
    std::lock_guard lock(m_mutex);
    // A single SELECT changes nothing, so no transaction is opened.
    Statement find(m_db,
                   "SELECT a.id, a.email, a.created_at FROM tokens t JOIN sessions s ON s.id = t.session_id"
                   " JOIN accounts a ON a.id = s.account_id"
                   " WHERE t.digest = ?1 AND t.kind = ?2 AND t.expires_at > ?3 AND s.revoked_at IS NULL");
    if (find.Bind(1, TokenDigest(accessToken)).Bind(2, std::int64_t{kAccessKind}).Bind(3, Now()).Step() !=
        SQLITE_ROW) {
        return {AccountError::InvalidToken};
    }
    return {AccountError::None, Profile{find.Int(0), find.Text(1), find.Int(2)}};
}

}  // namespace makeover::server
