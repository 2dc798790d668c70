#pragma once
// Synchronous host-name lookup (getaddrinfo). It blocks the calling thread
// for as long as the resolver takes; callers accept that cost knowingly.
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class DnsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Dns {
public:
    /// The addresses of `host` as numeric texts ("127.0.0.1", "::1"), in the resolver's order
    /// without repeats. Throws DnsError when the name does not resolve.
    static std::vector<std::string> Resolve(const std::string& host);
};

}  // namespace engine
