#pragma once
// One game per user and data folder: a link opened while the game runs goes to that game.
//
// On the phone the system hands a link to the running activity as a new intent. On the desktop
// a second start (`makeover --open-url LINK`, or the desktop entry) finds the running game through
// a lock file and a local socket beside it, sends it the link and ends, instead of starting a
// second game on the same files.
//
// The lock (flock, held for the life of the game) says whether a game runs; the kernel drops it
// when a game dies, so a socket left behind by a killed game never blocks the next start: the
// next lock holder removes it and listens again.
//
// Both live in $XDG_RUNTIME_DIR when that is the user's own private folder, else in ".instance"
// of the data folder (made 0700). Both ends check the peer's user id (SO_PEERCRED): only the same
// user can hand a link over or answer one. A message is one line "OPEN <link>\n", at most
// kMaxMessageBytes, read within kReadLimit; the running game answers "ok" or "refused <why>".
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

class LinkHandOver {
public:
    /// The longest link a message carries.
    static constexpr std::size_t kMaxLinkBytes = 8 * 1024;
    /// "OPEN " + link + "\n".
    static constexpr std::size_t kMaxMessageBytes = kMaxLinkBytes + 6;
    /// How long the running game waits for a whole message (a silent peer is dropped then).
    static constexpr std::chrono::milliseconds kReadLimit{2000};

    /// Where the lock and the socket of one data folder are.
    struct Place {
        std::filesystem::path lock;
        std::filesystem::path socket;
    };
    /// The place for `dataDir` (made if needed); nothing, with the reason, when there is no safe
    /// one (a folder of another user or open to others, a path too long for a socket).
    static std::optional<Place> PlaceFor(const std::filesystem::path& dataDir, std::string& why);

    // ---- the running game ----

    enum class Claim {
        Ours,         ///< no other game runs on this data folder: this one takes its links
        Running,      ///< another game holds the folder
        Unavailable,  ///< the lock cannot be taken (why says so)
    };
    LinkHandOver() = default;
    LinkHandOver(const LinkHandOver&) = delete;
    LinkHandOver& operator=(const LinkHandOver&) = delete;
    ~LinkHandOver();

    /// Takes the folder's lock, held until this object goes.
    Claim TryClaim(const Place& place, std::string& why);

    /// Whether a link may be delivered: nothing when it may, else the reason. Runs on the
    /// listening thread, so it must not touch the game.
    using Check = std::function<std::optional<std::string>(const std::string& link)>;
    /// Called with every accepted link; runs wherever the caller posts it (the main thread).
    using Deliver = std::function<void(std::string link)>;
    /// Starts listening (after TryClaim gave Ours): a stale socket is replaced. Links that pass
    /// `check` go to `deliver` from the listening thread.
    bool Listen(Check check, Deliver deliver, std::string& why);
    /// Stops listening and removes the socket for good (a later Listen refuses); the lock is kept
    /// until destruction.
    void Stop();
    bool Listening() const { return m_thread.joinable(); }

    // ---- the second start ----

    struct Answer {
        enum class Status {
            NoGame,   ///< nothing listens there
            Taken,    ///< the running game took the link
            Refused,  ///< the running game refused it (text says why)
            Failed,   ///< the exchange broke off (text says how)
        };
        Status status = Status::NoGame;
        std::string text;
        pid_t pid = 0;  ///< the running game's process, when known
    };
    /// Hands `link` to the game listening at `place`. A game that holds the lock but is not yet
    /// listening is waited for up to `limit`.
    static Answer Send(const Place& place, std::string_view link, std::chrono::milliseconds limit);

    // ---- the message ----

    static std::string FormatMessage(std::string_view link);
    struct Parsed {
        std::optional<std::string> link;
        std::string error;  ///< why there is no link
    };
    /// Reads one message as it arrived (at most kMaxMessageBytes + 1 bytes are ever passed).
    static Parsed ParseMessage(std::string_view bytes);

private:
    void Serve();
    void ServeOne(int fd);

    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    Place m_place;
    Check m_check;
    Deliver m_deliver;
    std::thread m_thread;
    bool m_stopped = false;
};

}  // namespace engine
