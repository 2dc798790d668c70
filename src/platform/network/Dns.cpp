/*
 * Turns a host name into numeric address texts through the system resolver. The resolver's linked
 * list is walked once, each IPv4 or IPv6 entry becomes text, and repeats are dropped while the
 * order stays. Failures leave as DnsError, so a returned list holds at least one address.
 */
#include "platform/network/Dns.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace engine {

std::vector<std::string> Dns::Resolve(const std::string& host) {
    if (host.empty()) throw DnsError("[Exception] cannot resolve an empty host name");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) throw DnsError("[Exception] cannot resolve host '" + host + "': " + ::gai_strerror(rc));
    // Taken over only after the error check, because the list exists only on success; it is freed
    // on return and on a throw alike.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);

    std::vector<std::string> out;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (a->ai_family == AF_INET)
            raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        else if (a->ai_family == AF_INET6)
            raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        // Entries of another family leave raw null and are skipped.
        if (!raw || !::inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
        if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
    }
    if (out.empty()) throw DnsError("[Exception] cannot resolve host '" + host + "': no address");
    return out;
}

}  // namespace engine
