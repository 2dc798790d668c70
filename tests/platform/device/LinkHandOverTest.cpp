// The link hand-over between a second start and the running game, over a real local socket: the
// message, the lock that says a game runs, a socket left by a killed game, and peers that send
// too much, garbage or nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScopedEnv.h"
#include "TestWorld.h"
#include "platform/MainThread.h"
#include "platform/native/LinkHandOver.h"

namespace {

namespace fs = std::filesystem;
using engine::LinkHandOver;
using Status = LinkHandOver::Answer::Status;
using namespace std::chrono_literals;

// The places stay in the test's data folder whatever session the tests run in.
struct NoRuntimeDir : testing_support::ScopedEnv {
    NoRuntimeDir() : ScopedEnv("XDG_RUNTIME_DIR", std::nullopt) {}
};

sockaddr_un AddressOf(const fs::path& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = socket.string();
    std::copy(path.begin(), path.end(), addr.sun_path);
    return addr;
}

class LinkHandOverTest : public testing_support::TestWorld {
protected:
    LinkHandOver::Place Place() {
        std::string why;
        auto place = LinkHandOver::PlaceFor(dataDir().path(), why);
        EXPECT_TRUE(place) << why;
        return place.value_or(LinkHandOver::Place{});
    }
    /// A running game's side: takes the folder and listens, refusing links that contain "bad".
    void Listen(LinkHandOver& game) {
        std::string why;
        ASSERT_EQ(game.TryClaim(Place(), why), LinkHandOver::Claim::Ours) << why;
        ASSERT_TRUE(game.Listen(
            [](const std::string& link) -> std::optional<std::string> {
                if (link.find("bad") != std::string::npos) return "a bad link";
                return std::nullopt;
            },
            [this](std::string link) { m_delivered.push_back(std::move(link)); }, why))
            << why;
    }
    /// What a peer that speaks raw bytes gets back.
    std::string Raw(const std::string& bytes, bool close = true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = AddressOf(Place().socket);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the game stopped reading: it has its answer ready
            sent += static_cast<std::size_t>(n);
        }
        if (close) ::shutdown(fd, SHUT_WR);
        std::string reply;
        char buf[256];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            reply.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return reply;
    }

    NoRuntimeDir m_noRuntimeDir;
    std::vector<std::string> m_delivered;
};

TEST(LinkHandOverMessage, ReadsOneLineWithOneLink) {
    const std::string link = "tamselmakeover://open?a=1&b=%26";
    EXPECT_EQ(LinkHandOver::ParseMessage(LinkHandOver::FormatMessage(link)).link, link);
    struct Case {
        std::string bytes;
        std::string error;
    };
    const std::vector<Case> refused = {
        {"", "not a link hand-over message"},
        {"GET / HTTP/1.0\r\n\r\n", "not a link hand-over message"},
        {"OPEN tamselmakeover://open?a=1", "message without its end of line"},
        {"OPEN a://b?c=d\nOPEN e://f?g=h\n", "more than one line"},
        {"OPEN \n", "empty link"},
        {"OPEN a://b?c=d\r\n", "control character in the link"},
        {std::string("OPEN a://b?c=\0d\n", 16), "control character in the link"},
        {"OPEN " + std::string(LinkHandOver::kMaxLinkBytes + 1, 'x') + "\n",
         "message longer than 8198 bytes"},
    };
    for (const auto& c : refused) {
        const auto parsed = LinkHandOver::ParseMessage(c.bytes);
        EXPECT_FALSE(parsed.link) << c.bytes;
        EXPECT_EQ(parsed.error, c.error) << c.bytes;
    }
    // The longest link fits.
    const std::string longest(LinkHandOver::kMaxLinkBytes, 'x');
    EXPECT_EQ(LinkHandOver::ParseMessage(LinkHandOver::FormatMessage(longest)).link, longest);
}

TEST_F(LinkHandOverTest, ASecondStartHandsItsLinkToTheRunningGame) {
    LinkHandOver game;
    Listen(game);
    // The folder is taken while the game runs.
    LinkHandOver second;
    std::string why;
    EXPECT_EQ(second.TryClaim(Place(), why), LinkHandOver::Claim::Running);

    const auto taken = LinkHandOver::Send(Place(), "tamselmakeover://open?from=second", 3s);
    EXPECT_EQ(taken.status, Status::Taken) << taken.text;
    EXPECT_EQ(taken.pid, ::getpid());
    const auto refused = LinkHandOver::Send(Place(), "tamselmakeover://open?from=bad", 3s);
    EXPECT_EQ(refused.status, Status::Refused);
    EXPECT_EQ(refused.text, "a bad link");

    // Delivered on the main thread, only the accepted one.
    EXPECT_TRUE(m_delivered.empty());
    engine::MainThread::Drain();
    EXPECT_EQ(m_delivered, std::vector<std::string>{"tamselmakeover://open?from=second"});

    // Only the folder's lock and socket, nobody else's way in.
    struct stat st {};
    ASSERT_EQ(::stat(Place().socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(::stat(Place().socket.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Once the game has gone, nobody answers and the folder is free again.
    game.Stop();
    EXPECT_EQ(LinkHandOver::Send(Place(), "tamselmakeover://open?from=late", 100ms).status, Status::NoGame);
    EXPECT_FALSE(fs::exists(Place().socket));
    // A game that stopped taking links (it is closing) does not take them up again.
    EXPECT_FALSE(game.Listen({}, {}, why));
}

TEST_F(LinkHandOverTest, ASocketLeftByAKilledGameDoesNotBlockTheNextStart) {
    // A game killed outright leaves its socket file behind (and the kernel drops its lock).
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = AddressOf(Place().socket);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(Place().socket));
    EXPECT_EQ(LinkHandOver::Send(Place(), "tamselmakeover://open?a=1", 100ms).status, Status::NoGame);

    LinkHandOver next;
    Listen(next);
    EXPECT_EQ(LinkHandOver::Send(Place(), "tamselmakeover://open?a=1", 3s).status, Status::Taken);
}

TEST_F(LinkHandOverTest, OversizeGarbageAndSilentPeersAreAnsweredAndDropped) {
    LinkHandOver game;
    Listen(game);
    EXPECT_EQ(Raw(std::string(LinkHandOver::kMaxMessageBytes + 4096, 'A')),
              "refused message longer than 8198 bytes\n");
    EXPECT_EQ(Raw("HELLO\n"), "refused not a link hand-over message\n");
    EXPECT_EQ(Raw("OPEN tamselmakeover://open?a=1"), "refused message without its end of line\n");

    // A peer that connects and says nothing holds the game only for its read limit: a real
    // hand-over behind it still gets through.
    std::thread silent(
        [this] { EXPECT_EQ(Raw("", false), "refused message not complete within 2000 ms\n"); });
    std::this_thread::sleep_for(100ms);
    const auto answer = LinkHandOver::Send(Place(), "tamselmakeover://open?after=silence", 5s);
    silent.join();
    EXPECT_EQ(answer.status, Status::Taken) << answer.text;
    engine::MainThread::Drain();
    EXPECT_EQ(m_delivered, std::vector<std::string>{"tamselmakeover://open?after=silence"});
}

TEST_F(LinkHandOverTest, ThePlaceIsAFolderOnlyThisUserCanEnter) {
    std::string why;
    // A runtime folder that others may enter is not used; the data folder's own is.
    const fs::path open = dataDir().path() / "open-runtime";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0755);
    ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    auto place = LinkHandOver::PlaceFor(dataDir().path(), why);
    ASSERT_TRUE(place) << why;
    EXPECT_EQ(place->socket.parent_path(), dataDir().path() / ".instance");

    // A private runtime folder is used, with one name per data folder.
    const fs::path runtime = dataDir().path() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    place = LinkHandOver::PlaceFor(dataDir().path(), why);
    ASSERT_TRUE(place) << why;
    EXPECT_EQ(place->socket.parent_path(), runtime);
    const auto other = LinkHandOver::PlaceFor(dataDir().path() / "other", why);
    ASSERT_TRUE(other);
    EXPECT_NE(other->socket, place->socket);
    EXPECT_EQ(LinkHandOver::PlaceFor(dataDir().path() / "." / "", why)->socket, place->socket);
    ::unsetenv("XDG_RUNTIME_DIR");

    // The data folder's own, widened by someone, is narrowed again.
    ::chmod((dataDir().path() / ".instance").c_str(), 0777);
    ASSERT_TRUE(LinkHandOver::PlaceFor(dataDir().path(), why));
    struct stat st {};
    ASSERT_EQ(::stat((dataDir().path() / ".instance").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder too deep for a socket's address has no place (the game then runs on its own).
    const fs::path deep = dataDir().path() / std::string(120, 'd');
    EXPECT_FALSE(LinkHandOver::PlaceFor(deep, why));
    EXPECT_NE(why.find("longer than 107 bytes"), std::string::npos) << why;
}

}  // namespace
