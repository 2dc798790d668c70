// The one-line hint of a game started by hand without its loopback server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "app/ServerProbe.h"

namespace {

/// A loopback socket that listens (or, closed, left a free port behind).
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(bool listen) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        if (listen) ::listen(fd, 4);
        else Close();
    }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~Listener() { Close(); }
};

}  // namespace

TEST(ServerProbe, AnswersOnlyWhereALoopbackServerListens) {
    Listener up(true), gone(false);
    EXPECT_TRUE(app::ServerAnswers("http://127.0.0.1:" + std::to_string(up.port)));
    EXPECT_TRUE(app::ServerAnswers("http://localhost:" + std::to_string(up.port) + "/catalog.hash"));
    EXPECT_FALSE(app::ServerAnswers("http://127.0.0.1:" + std::to_string(gone.port)));
    // Remote or unreadable addresses are not judged here.
    EXPECT_TRUE(app::ServerAnswers("https://content.example.org/x"));
    EXPECT_TRUE(app::ServerAnswers("not a url"));
}

TEST(ServerProbe, TheHintIsOneLineNamingThePortAndTheCommand) {
    const std::string hint = app::StartServerHint("http://127.0.0.1:18480");
    EXPECT_EQ(hint.find('\n'), std::string::npos);
    EXPECT_NE(hint.find("build/makeover-server --root build/server-root --port 18480"), std::string::npos) << hint;
    EXPECT_NE(hint.find("scripts/run"), std::string::npos) << hint;
}
