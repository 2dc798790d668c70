#pragma once
// A headless engine plus the servers the log sender talks to: the real
// makeover-server collector (a child process) and, for answers the collector
// never gives, a small HTTP server inside the test.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ToolsSupport.h"
#include "TestWorld.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "services/logging/OzEventLog.h"

namespace logging_test {

/// A makeover-server on loopback whose collector writes into a folder of its own.
class Collector {
public:
    /// `failLog` as the server's --fail-log ("3", "always"); empty for none. `dataDir` defaults to a
    /// fresh folder; pass another collector's folder to keep appending to its file.
    explicit Collector(const std::string& failLog = "", std::optional<std::filesystem::path> dataDir = std::nullopt);

    std::string url() const { return m_server->url("/q.php"); }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    /// Every request the collector took, in order.
    std::vector<engine::Json> Requests() const;
    /// The "log" entries of every request, in order.
    std::vector<engine::Json> Entries() const;

private:
    tools_test::TempDir m_root;
    std::unique_ptr<tools_test::TempDir> m_ownData;
    std::filesystem::path m_dataDir;
    std::unique_ptr<tools_test::ServerProcess> m_server;
};

/// One POST the in-test server received.
struct ReceivedRequest {
    std::string path;
    std::string body;
    std::string contentType;
    /// Whether the failed-event file existed when the request arrived.
    bool failedFileExisted = false;
    /// Its text at that moment.
    std::string failedFileText;
};

/// Answers every POST /q.php with a fixed status and body, after an optional hold.
class StatusServer {
public:
    StatusServer(int status, std::string body, std::string failedFilePath);
    ~StatusServer();
    StatusServer(const StatusServer&) = delete;
    StatusServer& operator=(const StatusServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/q.php"; }
    std::vector<ReceivedRequest> Received() const;
    /// Answers wait until Release() (or destruction).
    void Hold();
    void Release();

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    int m_status;
    std::string m_body;
    std::string m_failedFile;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_holding = false;
    std::vector<ReceivedRequest> m_received;
};

/// A loopback address on which nothing listens.
std::string ClosedPortUrl();

/// The stored form the failed-event file uses, written by hand.
std::string StoredFileText(const std::vector<Tamsel::Util::OzEventLog>& records);

class LoggingTest : public testing_support::TestWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A collector that lives until after the engine is gone (its workers would otherwise wait
    /// out the client's idle keep-alive connection when stopped). See Collector for the arguments.
    Collector& NewCollector(const std::string& failLog = "", std::optional<std::filesystem::path> dataDir = std::nullopt);
    /// Points the build's collector address at `url`.
    static void UseCollector(const std::string& url);
    /// Starts the routine on the static runner and runs frames until it has ended.
    void RunToEnd(engine::Routine routine);

    std::filesystem::path FailedPath() const;
    /// The failed-event file as JSON (null when it is missing).
    engine::Json FailedFile() const;
    /// The "name" of every record in the failed-event file.
    std::vector<std::string> FailedNames() const;
    /// A fresh engine on the same data folder, as after a restart of the application.
    void Restart();

private:
    std::vector<std::unique_ptr<Collector>> m_collectors;
};

/// The "event" members of log entries.
std::vector<std::string> EventNames(const std::vector<engine::Json>& entries);

}  // namespace logging_test
