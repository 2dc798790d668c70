#pragma once
// Whether a server can be reached at all: a name lookup and one TCP connection
// attempt, bounded in time. It blocks the calling thread for at most the lookup
// plus the bound; callers use it where a short wait is acceptable (the title).
#include <cstdint>
#include <string>

namespace engine {

class Reachability {
public:
    Reachability() = delete;

    /// True when `host` resolves and a TCP connection to `port` on its first address opens within
    /// `timeoutSeconds`; the connection is closed at once. False on any error.
    static bool CanConnect(const std::string& host, uint16_t port, double timeoutSeconds);
};

}  // namespace engine
