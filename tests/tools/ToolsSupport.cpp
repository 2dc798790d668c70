/*
 * Runs tool binaries as child processes and talks to the server through libcurl. Spawn starts a
 * child with its output on a pipe, and WaitExit reaps it; RunProcess reads that pipe to its end,
 * while ServerProcess reads only up to the first line, which tells it the port. Http then sends
 * one request per call on a fresh handle, using URLs that ServerProcess builds from that port.
 */
#include "ToolsSupport.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tools_test {

namespace fs = std::filesystem;

// Before any test thread exists: libcurl's global set-up is not thread-safe.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, which afterwards holds
    // the real path.
    std::string pattern = (fs::temp_directory_path() / "makeover-tools-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

namespace {

struct Spawned {
    pid_t pid = -1;
    int readFd = -1;
};

// Starts argv with stdout (and stderr when asked) on a pipe.
Spawned Spawn(const std::vector<std::string>& argv, bool withStderr) {
    int fds[2];
    // Close-on-exec drops the child's copies of both pipe ends; the dup2 copies on stdout and
    // stderr do not inherit the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Spawned spawned;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. The child gets
    // the environment of this process.
    const int rc = ::posix_spawn(&spawned.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    spawned.readFd = fds[0];
    return spawned;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Death by a signal gives -1, the same value as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv) {
    Spawned child = Spawn(argv, true);
    ProcessResult result;
    char buffer[4096];
    ssize_t n;
    // The pipe is drained before waiting: a child with more output than the pipe holds would block
    // in write and never exit. End of file comes because Spawn closed the parent's copy of the
    // write end.
    while ((n = ::read(child.readFd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.readFd);
    result.exitCode = WaitExit(child.pid);
    return result;
}

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    // Port 0 lets the system pick a free port, so servers of parallel tests do not collide.
    std::vector<std::string> argv{MAKEOVER_SERVER_BIN, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    Spawned child = Spawn(argv, false);
    m_pid = child.pid;

    // A guard against a server that never comes up, so the suite fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string prefix = "makeover-server listening on http://127.0.0.1:";
    std::string text;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{child.readFd, POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop look at the deadline even when the server
        // prints nothing. The line may also arrive in several pieces, hence the appending.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(child.readFd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.readFd);
    const std::string line = text.substr(0, text.find('\n'));
    if (line.rfind(prefix, 0) != 0) {
        // A constructor that throws never gets its destructor run, so the child has to be killed
        // and reaped here.
        Stop(SIGKILL);
        throw std::runtime_error("server did not start; it printed: " + text);
    }
    m_port = std::stoi(line.substr(prefix.size()));
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) Stop(SIGTERM);
}

int ServerProcess::Stop(int signal) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    const int code = WaitExit(m_pid);
    // Once reaped, the pid may be reused by another process; -1 keeps a second Stop or the
    // destructor from signalling it.
    m_pid = -1;
    return code;
}

std::string ServerProcess::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // libcurl aborts the transfer if the callback reports fewer bytes than it was given.
    return size * count;
}

std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string line(data, size * count);
    const auto colon = line.find(':');
    // Called once per header line. "Content-Type: text/html\r\n" is stored as "content-type" with
    // "text/html"; a status line such as "HTTP/1.1 200 OK" has no colon and is skipped. A repeated
    // name keeps its last value.
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n ") + 1);
        (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
    }
    return size * count;
}

}  // namespace

HttpResult Http(const HttpRequest& request) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.pathAsIs) curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    if (!request.range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, request.range.c_str());
    curl_slist* headers = nullptr;
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so the body must live until the transfer ends. The
        // explicit size lets it hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (!request.contentType.empty()) {
            headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        }
    }
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    // A 4xx or 5xx answer is still CURLE_OK here; error is filled only when the transfer itself
    // fails, and status stays 0 if no response came.
    if (code != CURLE_OK) result.error = curl_easy_strerror(code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tools_test
