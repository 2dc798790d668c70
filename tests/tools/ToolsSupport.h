#pragma once
// Helpers for driving the real tool binaries: child processes, a scratch folder, a libcurl client.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools_test {

/// A fresh folder under the system's temporary folder, removed with everything in it at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct ProcessResult {
    int exitCode = -1;   ///< -1 when the process did not exit normally
    std::string output;  ///< stdout and stderr together
};

/// Runs a program to its end.
ProcessResult RunProcess(const std::vector<std::string>& argv);

/// A running makeover-server; stopped with SIGTERM at destruction.
class ServerProcess {
public:
    /// Starts the server with --port 0 plus `args` and waits for its "listening on" line.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    /// Sends `signal` and waits for the exit; returns the exit code (-1 when killed by a signal).
    int Stop(int signal);

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

struct HttpResult {
    long status = 0;
    std::string body{};
    std::map<std::string, std::string> headers;  ///< names in lower case
    std::string error;                           ///< libcurl's message when the transfer failed
};

struct HttpRequest {
    std::string method = "GET";  ///< GET, HEAD or POST
    std::string url{};
    std::string body{};
    std::string contentType{};
    std::string range{};     ///< e.g. "10-19"
    bool pathAsIs = false;   ///< send ".." segments unchanged
    std::vector<std::string> headers{};  ///< further "Name: value" lines
};

HttpResult Http(const HttpRequest& request);

/// Lines of a text file (none when it is missing).
std::vector<std::string> ReadLines(const std::filesystem::path& file);
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tools_test
