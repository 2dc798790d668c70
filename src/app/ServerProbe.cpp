/*
 * Splits an http(s) address into host and port and, for a loopback host, tries one non-blocking
 * TCP connection to 127.0.0.1. The probe leans towards true: an address that does not parse,
 * another host or a failed socket() counts as answering, so false means that the attempt itself
 * failed or ran out of time. The hint uses the same parser, so it names the port that was probed.
 */
#include "app/ServerProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

namespace app {

namespace {

struct Address {
    std::string host;
    int port = 80;
};

bool Parse(const std::string& url, Address& out) {
    static const std::regex re(R"(^https?://([^/:]+)(?::([0-9]{1,5}))?(?:/.*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, re)) return false;
    out.host = m[1].str();
    out.port = m[2].matched ? std::stoi(m[2].str()) : (url.rfind("https", 0) == 0 ? 443 : 80);
    return out.port > 0 && out.port < 65536;
}

}  // namespace

bool ServerAnswers(const std::string& url, int timeoutMs) {
    Address a;
    if (!Parse(url, a)) return true;
    // A remote address is not ours to judge here; the game reports its own failures.
    if (a.host != "127.0.0.1" && a.host != "localhost") return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(a.port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            // POLLOUT only says that the attempt has ended, even if it was refused; SO_ERROR holds
            // how it ended.
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

std::string StartServerHint(const std::string& url) {
    Address a;
    const std::string port = Parse(url, a) ? std::to_string(a.port) : "18480";
    return "makeover: no server answers at " + url + "; start one with `build/makeover-server --root "
           "build/server-root --port " + port + " &` and run again, or let scripts/run do both";
}

}  // namespace app
