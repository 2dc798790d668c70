/*
 * Tests whether a TCP connection to a host can be opened, using a non-blocking socket and poll to
 * limit the wait. The name goes through Dns::Resolve, and the first address found is the one
 * tried.
 */
#include "platform/network/Reachability.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/network/Dns.h"

namespace engine {

bool Reachability::CanConnect(const std::string& host, uint16_t port, double timeoutSeconds) {
    std::string address;
    try {
        const auto addresses = Dns::Resolve(host);
        if (addresses.empty()) return false;
        address = addresses.front();
    } catch (const DnsError&) {
        return false;
    }
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* info = nullptr;
    // The address is already numeric, so this does no second lookup; it only builds the socket
    // address for IPv4 or IPv6.
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &info) != 0 || !info) return false;
    const int fd = socket(info->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = false;
    if (fd >= 0) {
        int rc = connect(fd, info->ai_addr, info->ai_addrlen);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // A zero or negative timeout makes poll check once without waiting; 1.5 gives 1500 ms.
            const int ms = timeoutSeconds > 0 ? static_cast<int>(timeoutSeconds * 1000) : 0;
            do {
                rc = poll(&p, 1, ms);
            } while (rc < 0 && errno == EINTR);
            if (rc == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                // A refused connection also wakes poll, so only a zero SO_ERROR means it opened.
                ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(info);
    return ok;
}

}  // namespace engine
