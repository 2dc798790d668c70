#pragma once
// What keeps makeover-server serving when clients misbehave: slow or stalled clients lose their
// connection at a deadline instead of holding a worker, bodies have a ceiling (413 above it), the
// listen queue is deep enough for a burst of connections, and every request leaves one access-log
// line (method, path, status, size, duration; never a body or a query string).
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace makeover::server {

struct ServerLimits {
    /// Largest request body any endpoint takes.
    std::size_t maxBodyBytes = 8u * 1024 * 1024;
    /// Request line plus headers must arrive within this, and be at most maxHeaderBytes.
    std::chrono::milliseconds headerTimeout{5000};
    std::size_t maxHeaderBytes = 64u * 1024;
    /// The body must arrive within this once the headers are in.
    std::chrono::milliseconds bodyTimeout{30000};
    /// A body of declared length must arrive sooner: within bodyGrace plus its length at
    /// minBodyBytesPerSecond (never later than bodyTimeout), so that a small request whose body
    /// stalls holds its worker for seconds, not for the whole body time-out.
    std::chrono::milliseconds bodyGrace{5000};
    std::size_t minBodyBytesPerSecond = 64u * 1024;
    /// A kept-alive connection with no new request for this long is closed.
    std::chrono::milliseconds idleTimeout{5000};
    /// Requests served on one connection before it is closed.
    std::size_t maxRequestsPerConnection = 100;
    /// Pending connections the kernel queues for accept.
    int listenBacklog = 128;
    /// Connections served at the same time; slow ones are cut off at their deadline.
    std::size_t workerThreads = 64;
};

/// Appends access-log lines to a file; safe to share between threads.
class AccessLog {
public:
    explicit AccessLog(std::filesystem::path file) : m_file(std::move(file)) {}
    /// "2026-01-02T03:04:05Z 127.0.0.1 GET /q.php 200 2 1.3ms"
    void Write(const httplib::Request& request, const httplib::Response& response,
               std::chrono::steady_clock::duration took);
    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
};

/// An httplib server with the limits above. Routes are added as on httplib::Server.
class HardenedServer : public httplib::Server {
public:
    HardenedServer(ServerLimits limits, std::filesystem::path accessLog);

    /// Binds 127.0.0.1:port (0 for any free port) with the listen backlog of the limits; the port
    /// bound, or -1.
    int BindLoopback(int port);

    const ServerLimits& limits() const { return m_limits; }

private:
    bool process_and_close_socket(socket_t sock) override;

    ServerLimits m_limits;
    AccessLog m_log;
};

/// Why `dataDir` may not be used beside `root` (it is the served root or lies inside it, so its
/// files could be downloaded), or nothing when it is apart.
std::optional<std::string> DataFolderProblem(const std::filesystem::path& root, const std::filesystem::path& dataDir);

/// Reads a request body up to `maxBytes`. Nothing when it is larger (the rest is not read) or
/// broken off; `response` then holds the answer (413 or 400).
std::optional<std::string> ReadBodyWithin(const httplib::ContentReader& reader, std::size_t maxBytes,
                                          httplib::Response& response);

}  // namespace makeover::server
