/*
 * Passes a link from a second start to the process already running for the same data folder, over
 * a Unix socket. PlaceFor derives the lock and socket paths; the process that wins the lock in
 * TryClaim may Listen, and the other one calls Send. One line goes each way: OPEN with the link,
 * then ok or refused with a reason. Serve handles peers on its own thread, both ends compare user
 * ids, and accepted links reach the deliver function through MainThread::Post. The order is
 * TryClaim, Listen, Stop, and listening cannot begin again after Stop.
 */
#include "platform/native/LinkHandOver.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Debug.h"
#include "platform/Fnv1a.h"
#include "platform/MainThread.h"

namespace engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The trailing space belongs to the prefix, since ParseMessage takes the link from right behind
// it.
constexpr std::string_view kOpen = "OPEN ";
constexpr std::size_t kMaxAnswerBytes = 1024;

std::string Errno(int e) {
    return std::strerror(e);
}

// The folder is the user's own and nobody else may enter it.
bool PrivateFolder(const fs::path& dir, std::string& why) {
    // lstat looks at the entry itself, so a symbolic link is refused as not a folder instead of
    // being judged by its target.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        why = fmt::format("{}: {}", dir.string(), Errno(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = dir.string() + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = dir.string() + " belongs to another user";
        return false;
    }
    // These bits are the rights of group and others: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    if ((st.st_mode & 077) != 0) {
        why = fmt::format("{} is open to other users (mode {:o})", dir.string(), st.st_mode & 0777);
        return false;
    }
    return true;
}

// A stable name for one data folder (the same folder gives the same name in every process).
std::string FolderKey(const fs::path& dataDir) {
    std::error_code ec;
    // Resolves symbolic links in the part that exists and accepts a folder not made yet, so
    // different spellings of one folder give one key. The form used on an error only tidies the
    // text.
    fs::path canonical = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    if (ec) canonical = fs::absolute(dataDir, ec).lexically_normal();
    // "D" and "D/" are one folder.
    if (!canonical.has_filename() && canonical.has_parent_path() && canonical != canonical.root_path())
        canonical = canonical.parent_path();
    // The name is shared with other running processes (lock and socket), so it must not change.
    return fmt::format("{:016x}", Fnv1a(canonical.string()));
}

bool FillAddress(const fs::path& socket, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    // An equal size is refused too because the closing zero needs a byte: with Linux's 108 bytes,
    // 107 characters fit.
    if (text.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return true;
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Not below zero, because poll takes a negative timeout as waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes all of `bytes` before the deadline.
bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process. A partial send is normal, and the loop goes on with the rest.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// On Line the text may run on past the newline, and on Closed it holds whatever came before, so
// the caller still has to check it.
enum class ReadEnd { Line, Closed, TooLong, TimedOut, Failed };

// Reads until a newline arrived, the peer closed, more than `cap` bytes came or time ran out.
ReadEnd ReadLine(int fd, std::string& out, std::size_t cap, Clock::time_point deadline) {
    char buf[1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            // Tested before the newline, so a complete but overlong message is refused as well.
            // The text can exceed the cap by at most one buffer.
            if (out.size() > cap) return ReadEnd::TooLong;
            if (out.find('\n') != std::string::npos) return ReadEnd::Line;
            continue;
        }
        if (n == 0) return ReadEnd::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadEnd::Failed;
        // The clock is consulted only when nothing is waiting to be read; a peer that keeps
        // sending is stopped by the cap instead.
        const int wait = RemainingMs(deadline);
        if (wait == 0) return ReadEnd::TimedOut;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r == 0) return ReadEnd::TimedOut;
        if (r < 0 && errno != EINTR) return ReadEnd::Failed;
    }
}

std::optional<ucred> PeerOf(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel records these credentials, so they do not depend on anything the peer sends. On
    // the connecting side they are those of the process that called listen.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return cred;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    // The -1 makes a second call do nothing.
    fd = -1;
}

}  // namespace

// ---- place --------------------------------------------------------------------------------------

std::optional<LinkHandOver::Place> LinkHandOver::PlaceFor(const fs::path& dataDir, std::string& why) {
    // Two processes meet only if they arrive at the same folder, so they need the same usable
    // XDG_RUNTIME_DIR as well as the same data folder.
    why.clear();
    fs::path dir;
    // Kept apart from why, because an unusable runtime folder is no failure; it only leads to the
    // folder inside the data folder.
    std::string runtimeWhy;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && PrivateFolder(runtime, runtimeWhy)) {
        dir = runtime;
    } else {
        std::error_code ec;
        // The error is not looked at here: if the data folder is missing, the mkdir below fails
        // and reports it.
        fs::create_directories(dataDir, ec);
        dir = dataDir / ".instance";
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = fmt::format("cannot make {}: {}", dir.string(), Errno(errno));
            return std::nullopt;
        }
        struct stat st {};
        // A folder of ours that someone widened is narrowed again; anything else is refused.
        if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077))
            ::chmod(dir.c_str(), 0700);
        // Checks the folder again after the chmod, whose own result is not looked at.
        if (!PrivateFolder(dir, why)) return std::nullopt;
    }
    // The file names have a fixed length whatever the data folder: 9 characters here, 16 for the
    // key and 5 for the ending make 30. Only the folder can make the socket path too long.
    const std::string base = "makeover-" + FolderKey(dataDir);
    Place place{dir / (base + ".lock"), dir / (base + ".sock")};
    sockaddr_un addr{};
    if (!FillAddress(place.socket, addr)) {
        why = fmt::format("the socket path {} is longer than {} bytes", place.socket.string(),
                          sizeof addr.sun_path - 1);
        return std::nullopt;
    }
    return place;
}

// ---- the running game ---------------------------------------------------------------------------

LinkHandOver::~LinkHandOver() {
    // The socket file is removed while the lock is still held. In the other order a new game could
    // claim the folder and lose its fresh socket to this unlink.
    Stop();
    CloseFd(m_lockFd);
}

LinkHandOver::Claim LinkHandOver::TryClaim(const Place& place, std::string& why) {
    why.clear();
    // A repeated claim succeeds without looking at the new place; the first one stays in m_place.
    if (m_lockFd >= 0) return Claim::Ours;
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and with it the lock,
    // beyond the life of the game. O_NOFOLLOW refuses a symbolic link in place of the file.
    const int fd = ::open(place.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = fmt::format("cannot open {}: {}", place.lock.string(), Errno(errno));
        return Claim::Unavailable;
    }
    // The kernel drops this lock when the process ends, even by a crash, so a lock file left on
    // disk does not mean that a game is running.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        // Another holder is an expected answer, so why stays empty.
        if (e == EWOULDBLOCK) return Claim::Running;
        why = fmt::format("cannot lock {}: {}", place.lock.string(), Errno(e));
        return Claim::Unavailable;
    }
    m_lockFd = fd;
    m_place = place;
    return Claim::Ours;
}

bool LinkHandOver::Listen(Check check, Deliver deliver, std::string& why) {
    why.clear();
    // Without the lock, the unlink below could remove the socket of a game that is running.
    if (m_lockFd < 0) {
        why = "the data folder's lock is not held";
        return false;
    }
    // A second call keeps the first check and deliver functions and ignores the new ones.
    if (Listening()) return true;
    if (m_stopped) {
        why = "the game has stopped taking links";
        return false;
    }
    sockaddr_un addr{};
    if (!FillAddress(m_place.socket, addr)) {
        why = "socket path too long";
        return false;
    }
    // Whatever socket is there was left by a game that died: the lock says none is running.
    ::unlink(m_place.socket.c_str());
    // Non-blocking, so that accept cannot hang when a peer that poll announced has gone again.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = "socket: " + Errno(errno);
        return false;
    }
    // Connections are refused until listen, so the mode is already 0600 when the first peer can
    // get in. Send retries in that short gap.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(m_place.socket.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        why = fmt::format("cannot listen at {}: {}", m_place.socket.string(), Errno(errno));
        ::close(fd);
        ::unlink(m_place.socket.c_str());
        return false;
    }
    int wake[2];
    // The pipe gives Stop a way to wake the thread out of a poll without a timeout.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        why = "pipe: " + Errno(errno);
        ::close(fd);
        ::unlink(m_place.socket.c_str());
        return false;
    }
    // Everything Serve reads is in place before the thread starts, since no lock guards these
    // members.
    m_listenFd = fd;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_check = std::move(check);
    m_deliver = std::move(deliver);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void LinkHandOver::Stop() {
    // Set even when nothing was listening, so a later Listen is refused too.
    m_stopped = true;
    if (!m_thread.joinable()) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &byte, 1);
    // A hand-over under way is finished first, so this can wait a while. The check function runs
    // on that thread and must not call Stop, or the thread would join itself.
    m_thread.join();
    ::unlink(m_place.socket.c_str());
    // Closed only after the join, because Serve uses these descriptors until it returns.
    CloseFd(m_listenFd);
    CloseFd(m_wakeRead);
    CloseFd(m_wakeWrite);
}

void LinkHandOver::Serve() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            Debug::LogError("[Link] the link hand-over stopped: " + Errno(errno));
            return;
        }
        // Looked at before accept, so a stop wins over peers still in the queue.
        if (fds[1].revents) return;
        // The accepted socket must be non-blocking as well: ReadLine and WriteAll reach their
        // deadline checks only through EAGAIN.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors or memory: the peer stays queued; try again a little later rather
            // than spinning on a socket that keeps saying it is ready.
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // Peers are served one at a time; the others wait in the listen queue meanwhile.
        ServeOne(fd);
        ::close(fd);
    }
}

// Works on the serving thread and leaves closing the descriptor to Serve on each way out.
void LinkHandOver::ServeOne(int fd) {
    const auto deadline = Clock::now() + kReadLimit;
    const auto peer = PeerOf(fd);
    if (!peer || peer->uid != ::geteuid()) {
        // Nothing is read from, or told to, another user.
        Debug::Log(fmt::format("[Link] hand-over from another user (uid {}) ignored",
                               peer ? static_cast<long>(peer->uid) : -1L));
        return;
    }
    const auto refuse = [&](const std::string& why) {
        Debug::Log("[Link] hand-over refused: " + why);
        // Gets its own 500 ms, because after a timeout the read deadline has already passed.
        WriteAll(fd, "refused " + why + "\n", Clock::now() + std::chrono::milliseconds(500));
    };
    std::string bytes;
    switch (ReadLine(fd, bytes, kMaxMessageBytes, deadline)) {
        case ReadEnd::TooLong:
            return refuse(fmt::format("message longer than {} bytes", kMaxMessageBytes));
        case ReadEnd::TimedOut:
            return refuse(fmt::format("message not complete within {} ms", kReadLimit.count()));
        case ReadEnd::Failed:
            return Debug::Log("[Link] hand-over broke off: " + Errno(errno));
        case ReadEnd::Line:
        // A peer that closed before its newline goes on to ParseMessage, which refuses the
        // incomplete message with a reason.
        case ReadEnd::Closed:
            break;
    }
    Parsed parsed = ParseMessage(bytes);
    if (!parsed.link) return refuse(parsed.error);
    if (m_check)
        if (auto why = m_check(*parsed.link)) return refuse(*why);
    // The deliver function is copied and the link moved in, so the posted work does not need this
    // object to exist any longer.
    MainThread::Post([deliver = m_deliver, link = std::move(*parsed.link)]() mutable {
        if (deliver) deliver(std::move(link));
    });
    // Tells the sender that the link is queued, not that it has been delivered.
    WriteAll(fd, "ok\n", Clock::now() + std::chrono::milliseconds(500));
}

// ---- the second start ---------------------------------------------------------------------------

LinkHandOver::Answer LinkHandOver::Send(const Place& place, std::string_view link,
                                        std::chrono::milliseconds limit) {
    using Status = Answer::Status;
    Answer answer;
    sockaddr_un addr{};
    if (!FillAddress(place.socket, addr)) return {Status::NoGame, "socket path too long"};
    // Limits only the attempts to connect; sending and the answer have their own deadline below.
    const auto deadline = Clock::now() + limit;
    int fd = -1;
    for (;;) {
        // A new socket for each attempt, because POSIX leaves the state of one unspecified after a
        // failed connect.
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return {Status::Failed, "socket: " + Errno(errno)};
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        const int e = errno;
        ::close(fd);
        // No socket yet, or one nobody listens on: a game that is still starting, or none.
        const bool retry = e == ENOENT || e == ECONNREFUSED || e == EAGAIN;
        // At least one attempt is made even with a limit of 0; after that, a retry follows about
        // every 50 ms until the limit is used up.
        if (!retry || RemainingMs(deadline) == 0) return {Status::NoGame, Errno(e)};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto peer = PeerOf(fd);
    // Compared before anything is written, so the link does not go to a process of another user.
    if (!peer || peer->uid != ::geteuid()) {
        ::close(fd);
        return {Status::Failed, "the socket " + place.socket.string() + " is not held by this user"};
    }
    answer.pid = peer->pid;
    // The game reads for kReadLimit; its answer gets a little longer than that to arrive.
    const auto answerBy = Clock::now() + kReadLimit + std::chrono::milliseconds(1000);
    if (!WriteAll(fd, FormatMessage(link), answerBy)) {
        ::close(fd);
        return {Status::Failed, "the running game did not take the message", answer.pid};
    }
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    const ReadEnd end = ReadLine(fd, reply, kMaxAnswerBytes, answerBy);
    ::close(fd);
    // A closed connection passes too: its text is judged below, and an empty one gets its own
    // message.
    if (end != ReadEnd::Line && end != ReadEnd::Closed)
        return {Status::Failed, "no answer from the running game", answer.pid};
    if (const auto nl = reply.find('\n'); nl != std::string::npos) reply.resize(nl);
    if (reply == "ok") return {Status::Taken, "", answer.pid};
    // 8 is the length of the prefix with its space, so only the reason is left.
    if (reply.starts_with("refused ")) return {Status::Refused, reply.substr(8), answer.pid};
    return {Status::Failed, reply.empty() ? "the running game closed without an answer" : "unexpected answer",
            answer.pid};
}

// ---- the message --------------------------------------------------------------------------------

std::string LinkHandOver::FormatMessage(std::string_view link) {
    std::string message;
    message.reserve(kOpen.size() + link.size() + 1);
    // The link is not checked here; the receiving side does that in ParseMessage.
    message.append(kOpen).append(link).append("\n");
    return message;
}

LinkHandOver::Parsed LinkHandOver::ParseMessage(std::string_view bytes) {
    // ServeOne's read is capped already; this holds the same limit for other callers.
    if (bytes.size() > kMaxMessageBytes)
        return {std::nullopt, fmt::format("message longer than {} bytes", kMaxMessageBytes)};
    if (!bytes.starts_with(kOpen)) return {std::nullopt, "not a link hand-over message"};
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos) return {std::nullopt, "message without its end of line"};
    // The first newline must be the last byte. "OPEN a", a newline and "b" make 8 bytes with the
    // newline at 6, and 7 is not 8.
    if (nl + 1 != bytes.size()) return {std::nullopt, "more than one line"};
    // For "OPEN ab" and a newline at 7, the link starts at 5 and is 7 - 5 = 2 bytes long.
    const std::string_view link = bytes.substr(kOpen.size(), nl - kOpen.size());
    if (link.empty()) return {std::nullopt, "empty link"};
    if (link.size() > kMaxLinkBytes)
        return {std::nullopt, fmt::format("link longer than {} bytes", kMaxLinkBytes)};
    // Unsigned, so the bytes of UTF-8 letters count as 0x80 and up; as negative chars they would
    // fall below 0x20 and be refused.
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f) return {std::nullopt, "control character in the link"};
    return {std::string(link), {}};
}

}  // namespace engine
