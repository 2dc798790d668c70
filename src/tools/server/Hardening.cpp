/*
 * Serves httplib connections against deadlines and size ceilings, and logs the answers. For an
 * accepted socket, process_and_close_socket builds a DeadlineStream and lets the library process
 * one request after another through it, calling BeginHeaders before a request and BeginBody once
 * its headers are parsed. The start time reaches the logger through a thread-local, which works
 * because a connection stays on one worker thread. Two free functions stand apart: one compares
 * folder paths, the other reads a body up to a ceiling and prepares the refusal.
 */
#include "tools/server/Hardening.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <thread>

#include <fmt/core.h>

namespace makeover::server {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The socket of one connection, read against a deadline that the server moves as the request goes
// from its headers to its body. A client that trickles bytes (one a second keeps any per-read
// time-out happy) is cut off at the deadline all the same.
class DeadlineStream : public httplib::Stream {
public:
    // The limits are held by reference and must outlive the stream; here they belong to the
    // server. The stream does not own the socket, which process_and_close_socket closes.
    DeadlineStream(int sock, const ServerLimits& limits) : m_sock(sock), m_limits(limits) {}

    void BeginHeaders() {
        m_deadline = Clock::now() + m_limits.headerTimeout;
        m_headerBytes = 0;
        m_inHeaders = true;
    }
    /// `declaredLength` is the request's Content-Length, or -1 when it has none (chunked).
    void BeginBody(long long declaredLength) {
        auto allowed = m_limits.bodyTimeout;
        // With the default limits, a declared 128 KiB needs 131072 * 1000 / 65536 = 2000 ms at the
        // minimum rate, so with 5000 ms of grace it gets 7 s. From 1600 KiB on, the 30 s ceiling
        // applies. It also applies alone when no length is declared or the minimum rate is 0,
        // which would otherwise be a division by zero.
        if (declaredLength >= 0 && m_limits.minBodyBytesPerSecond > 0) {
            const auto transfer = std::chrono::milliseconds(static_cast<long long>(declaredLength) * 1000 /
                                                            static_cast<long long>(m_limits.minBodyBytesPerSecond));
            allowed = std::min(allowed, m_limits.bodyGrace + transfer);
        }
        m_deadline = Clock::now() + allowed;
        m_inHeaders = false;
    }
    /// Waits up to `timeout` for the first byte of a next request, in short slices so that a
    /// server that is stopping does not wait out idle connections.
    template <class StillRunning>
    bool WaitForRequest(std::chrono::milliseconds timeout, StillRunning stillRunning) const {
        const auto end = Clock::now() + timeout;
        while (stillRunning()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) return false;
            const int r = Poll(POLLIN, std::min(left, std::chrono::milliseconds(50)));
            // A result of 0 only means that this slice passed without news. A peer that hangs up
            // also ends the wait, and the next read then finds the end of the stream.
            if (r != 0) return r > 0;
        }
        return false;
    }

    bool is_readable() const override { return Poll(POLLIN, Remaining()) > 0; }
    bool is_writable() const override { return Poll(POLLOUT, Remaining()) > 0; }

    ssize_t read(char* ptr, size_t size) override {
        if (m_inHeaders) {
            // The size is clipped to what is left of the header allowance, so the count never
            // passes maxHeaderBytes: with 65536 allowed and 65000 used, at most 536 bytes are
            // taken. Once the allowance is used up, the read fails.
            if (m_headerBytes >= m_limits.maxHeaderBytes) return -1;
            size = std::min(size, m_limits.maxHeaderBytes - m_headerBytes);
        }
        // A blocking recv knows nothing of the deadline, so it is called only after poll reports
        // something to read. Its 0, meaning that the peer has closed, is passed on unchanged.
        if (!is_readable()) return -1;
        const ssize_t n = ::recv(m_sock, ptr, size, 0);
        if (n > 0 && m_inHeaders) m_headerBytes += static_cast<std::size_t>(n);
        return n;
    }
    // May send less than `size`; the returned count tells the caller. The time limit starts anew
    // with each call, and MSG_NOSIGNAL turns a write to a closed connection into an error instead
    // of a SIGPIPE.
    ssize_t write(const char* ptr, size_t size) override {
        // Answers go out against a deadline of their own: a reader that stops reading is let go too.
        const auto deadline = Clock::now() + m_limits.bodyTimeout;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (Poll(POLLOUT, left) <= 0) return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    std::chrono::milliseconds Remaining() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        // Never negative, because poll takes a negative time-out as a wait without end; 0 checks
        // the socket without waiting.
        return left.count() > 0 ? left : std::chrono::milliseconds(0);
    }
    int Poll(short events, std::chrono::milliseconds timeout) const {
        pollfd p{m_sock, events, 0};
        int r;
        do {
            r = ::poll(&p, 1, static_cast<int>(timeout.count()));
        } while (r < 0 && errno == EINTR);
        // POLLHUP is not counted as an error, since bytes sent before the peer closed may still be
        // waiting to be read.
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) return -1;
        return r;
    }
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        auto* sa = reinterpret_cast<sockaddr*>(&addr);
        // On failure `ip` and `port` keep the caller's values. sockaddr_storage has room for
        // either address family.
        if ((remote ? ::getpeername(m_sock, sa, &len) : ::getsockname(m_sock, sa, &len)) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    int m_sock;
    const ServerLimits& m_limits;
    Clock::time_point m_deadline = Clock::now();
    std::size_t m_headerBytes = 0;
    bool m_inHeaders = true;
};

thread_local Clock::time_point t_requestStart;

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills a local struct; plain gmtime shares one buffer between threads.
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

void AccessLog::Write(const httplib::Request& request, const httplib::Response& response, Clock::duration took) {
    // An answer sent by a content provider, such as a served file, has an empty body string, so a
    // Content-Length header takes precedence when there is one.
    std::size_t size = response.body.size();
    if (const std::string length = response.get_header_value("Content-Length"); !length.empty())
        size = static_cast<std::size_t>(std::strtoull(length.c_str(), nullptr, 10));
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    // The path only: a query string or a body may carry what does not belong in a log.
    const std::string line = fmt::format("{} {} {} {} {} {} {:.1f}ms\n", UtcNow(), request.remote_addr, request.method,
                                         request.path, response.status, size, ms);
    std::lock_guard lock(m_mutex);
    // The file is opened anew for each line in append mode. If that fails, the line is dropped and
    // the answer is unaffected.
    if (std::FILE* out = std::fopen(m_file.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
}

HardenedServer::HardenedServer(ServerLimits limits, fs::path accessLog)
    : m_limits(limits), m_log(std::move(accessLog)) {
    const std::size_t workers = m_limits.workerThreads;
    // The library calls this factory when it starts listening and owns the pool it returns.
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    set_payload_max_length(m_limits.maxBodyBytes);
    set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_log.Write(request, response, Clock::now() - t_requestStart);
    });
}

int HardenedServer::BindLoopback(int port) {
    int bound = port;
    // bind_to_any_port returns the port the system chose, while bind_to_port only tells success,
    // so a failure must be turned into -1 by hand.
    if (port == 0)
        bound = bind_to_any_port("127.0.0.1");
    else if (!bind_to_port("127.0.0.1", port))
        bound = -1;
    // The library listens with a short queue of its own; a second listen() only deepens it.
    if (bound > 0 && ::listen(svr_sock_, m_limits.listenBacklog) != 0) return -1;
    return bound;
}

bool HardenedServer::process_and_close_socket(socket_t sock) {
    DeadlineStream stream(sock, m_limits);
    bool ok = true;
    for (std::size_t served = 0; served < m_limits.maxRequestsPerConnection && is_running(); ++served) {
        // The first request skips the idle wait: its header deadline starts at once, so a client
        // that connects and sends nothing is cut off after headerTimeout.
        if (served > 0 && !stream.WaitForRequest(m_limits.idleTimeout, [this] { return is_running(); })) break;
        stream.BeginHeaders();
        // Taken after the wait, so idle time between requests is not part of the logged duration.
        t_requestStart = Clock::now();
        bool closed = false;
        // With a limit of 100, the pass with served == 99 is the last, and the library is told to
        // close the connection after it.
        const bool last = served + 1 == m_limits.maxRequestsPerConnection;
        ok = process_request(stream, last, closed, [&stream](httplib::Request& request) {
            long long length = -1;
            if (request.has_header("Content-Length")) {
                const std::string value = request.get_header_value("Content-Length");
                // A number that is unreadable or overflows counts as no declared length, which
                // leaves the body the full bodyTimeout.
                if (std::from_chars(value.data(), value.data() + value.size(), length).ec != std::errc()) length = -1;
            }
            stream.BeginBody(length);
        });
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

std::optional<std::string> DataFolderProblem(const fs::path& root, const fs::path& dataDir) {
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    const fs::path realData = fs::weakly_canonical(dataDir, ec);
    if (ec) return std::nullopt;
    auto r = realRoot.begin();
    auto d = realData.begin();
    for (; r != realRoot.end() && d != realData.end(); ++r, ++d)
        if (*r != *d) return std::nullopt;
    // For root /srv/www, data in /srv/www/logs or /srv/www itself uses up the root's components
    // and is reported. An empty last component, as a trailing slash leaves, does not count as a
    // remaining one.
    if (r != realRoot.end() && !r->empty()) return std::nullopt;  // data is above the root
    return "the data folder " + realData.string() + " lies inside the served root " + realRoot.string() +
           ": its files (collected events, device ids) could be downloaded";
}

std::optional<std::string> ReadBodyWithin(const httplib::ContentReader& reader, std::size_t maxBytes,
                                          httplib::Response& response) {
    std::string body;
    bool over = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        // Tested before appending, so the buffer never grows past maxBytes; a body of exactly
        // maxBytes still passes. Returning false makes the reader stop and report failure.
        if (body.size() + length > maxBytes) {
            over = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (read) return body;
    // The library refuses a declared length over the ceiling itself (413); a chunked body is
    // caught here; anything else is a body that did not arrive whole.
    response.status = over || response.status == 413 ? 413 : 400;
    response.set_content(response.status == 413 ? "body too large\n" : "body did not arrive whole\n", "text/plain");
    return std::nullopt;
}

}  // namespace makeover::server
