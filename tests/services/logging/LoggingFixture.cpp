/*
 * Supplies the log sender's tests with an engine and with servers that take its requests.
 * Collector runs the real server and reads back the file it appends to; StatusServer answers
 * inside the test process with a chosen status and can hold the answer while the test looks
 * around; ClosedPortUrl gives an address that refuses connections. LoggingTest resets the settings
 * and user data shared by the whole process before and after each test, points the sender at one
 * of these addresses and runs its routine frame by frame until it ends.
 */
#include "LoggingFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/Application.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/StaticCoroutine.h"
#include "platform/device/Device.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/MakeOverLogSender.h"
#include "services/logging/OzLogSender.h"

namespace logging_test {

namespace fs = std::filesystem;
using engine::Json;
using Tamsel::Util::OzEventLog;
using Tamsel::Util::OzLogSender;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// ---- Collector ----------------------------------------------------------------

Collector::Collector(const std::string& failLog, std::optional<fs::path> dataDir) {
    // A folder passed in stays the caller's and m_ownData stays empty; otherwise the collector
    // owns a temporary one for as long as it lives.
    if (dataDir) {
        m_dataDir = *dataDir;
    } else {
        m_ownData = std::make_unique<tools_test::TempDir>();
        m_dataDir = m_ownData->path();
    }
    std::vector<std::string> args{"--root", m_root.path().string(), "--data", m_dataDir.string()};
    if (!failLog.empty()) {
        args.push_back("--fail-log");
        args.push_back(failLog);
    }
    // Started last, once its folders and arguments are ready. As the last member it is also
    // destroyed first, so the process is gone before the folders it uses.
    m_server = std::make_unique<tools_test::ServerProcess>(args);
}

std::vector<Json> Collector::Requests() const {
    std::vector<Json> out;
    for (const std::string& line : tools_test::ReadLines(m_dataDir / "collected_events.jsonl"))
        out.push_back(Json::parse(line));
    return out;
}

// Flattens the requests: one with two log entries followed by one with a single entry gives three
// results, in the order of arrival.
std::vector<Json> Collector::Entries() const {
    std::vector<Json> out;
    for (const Json& request : Requests())
        for (const Json& entry : request.at("log")) out.push_back(entry);
    return out;
}

// ---- StatusServer -------------------------------------------------------------

StatusServer::StatusServer(int status, std::string body, std::string failedFilePath)
    : m_status(status), m_body(std::move(body)), m_failedFile(std::move(failedFilePath)) {
    m_server.Post("/q.php", [this](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on a server thread, so m_received needs the lock. It is a unique_lock
        // because the wait below has to release it.
        std::unique_lock lock(m_lock);
        // The file is examined before the answer goes out, so the record shows what the sender had
        // stored while it didn't yet know the outcome.
        const bool exists = fs::exists(m_failedFile);
        m_received.push_back({request.path, request.body, request.get_header_value("Content-Type"), exists,
                              exists ? testing_support::ReadFile(m_failedFile) : std::string()});
        // Waiting gives up the lock, so Received() and Release() work during a hold. The condition
        // lets requests straight through when there is no hold and ignores stray wake-ups.
        m_released.wait(lock, [this] { return !m_holding; });
        response.status = m_status;
        if (!m_body.empty()) response.set_content(m_body, "text/plain");
    });
    // One request per connection: a worker parked on an idle keep-alive connection would hold up stop().
    m_server.set_keep_alive_max_count(1);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts: a constructor that throws runs no destructor, and a running
    // std::thread that is destroyed unjoined ends the program.
    if (m_port <= 0) throw std::runtime_error("cannot bind the status server");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StatusServer::~StatusServer() {
    // Handlers still parked in a hold must be let go first, or the server could not finish and
    // join() would wait forever.
    Release();
    m_server.stop();
    m_thread.join();
}

std::vector<ReceivedRequest> StatusServer::Received() const {
    std::lock_guard lock(m_lock);
    return m_received;
}

void StatusServer::Hold() {
    std::lock_guard lock(m_lock);
    m_holding = true;
}

void StatusServer::Release() {
    {
        std::lock_guard lock(m_lock);
        m_holding = false;
    }
    // Notified after the lock is dropped, so the woken handlers can take it at once; all of them
    // are woken because several requests may be held.
    m_released.notify_all();
}

std::string ClosedPortUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was, in
    // network byte order.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot pick a free port");
    ::close(fd);  // bound but never listening, and now closed: connections are refused
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/q.php";
}

std::string StoredFileText(const std::vector<OzEventLog>& records) {
    Json list = Json::array();
    for (const OzEventLog& r : records) {
        // Missing data is written as null and an empty map as {}, so the two stay distinct in the
        // file.
        Json data = nullptr;
        if (r.data) {
            data = Json::object();
            for (const auto& [key, value] : *r.data) data[key] = Tamsel::Util::ToJson(value);
        }
        list.push_back(Json{{"name", r.name}, {"time", r.time}, {"data", data}});
    }
    return Json{{"failed_event", list}}.dump(2);
}

std::vector<std::string> EventNames(const std::vector<Json>& entries) {
    std::vector<std::string> out;
    for (const Json& e : entries) out.push_back(e.at("event").get<std::string>());
    return out;
}

// ---- LoggingTest --------------------------------------------------------------

void LoggingTest::SetUp() {
    TestWorld::SetUp();
    engine::Device::Reset();
    engine::Application::platform = engine::RuntimePlatform::Android;
    OzSettingAppInfomation::ClearServerOverride();
    OzSettingAppInfomation::Reload();
    OzLogSender::ResetUserData();
    engine::FirebaseAnalytics::ClearCaptured();
    // This source is static and would carry over from an earlier test.
    Tamsel::Dev::MakeOverLogSender::s_videoIdSource = nullptr;
}

void LoggingTest::TearDown() {
    TestWorld::TearDown();
    // Reloading drops the collector address that UseCollector wrote into the shared settings, so
    // it can't reach the next test.
    OzSettingAppInfomation::Reload();
    OzLogSender::ResetUserData();
    engine::Device::Reset();
}

Collector& LoggingTest::NewCollector(const std::string& failLog, std::optional<fs::path> dataDir) {
    // Held by pointer, so the returned reference stays valid when a later call makes the vector
    // grow.
    m_collectors.push_back(std::make_unique<Collector>(failLog, std::move(dataDir)));
    return *m_collectors.back();
}

void LoggingTest::UseCollector(const std::string& url) {
    // Called for its effect: it makes sure `instance` is set before the next line uses it.
    OzSettingAppInfomation::Instance();
    OzSettingAppInfomation::instance->LogCollectorUrl = url;
}

void LoggingTest::RunToEnd(engine::Routine routine) {
    // The handle is kept because it is what tells when the routine has ended.
    engine::RoutineHandle handle = StaticCoroutine::StartStaticCoroutine(std::move(routine));
    ASSERT_TRUE(RunUntil([&] { return !handle.IsRunning(); })) << "the send did not end";
}

fs::path LoggingTest::FailedPath() const { return OzLogSender::FailedLogPath(); }

Json LoggingTest::FailedFile() const {
    if (!fs::exists(FailedPath())) return nullptr;
    return Json::parse(testing_support::ReadFile(FailedPath()));
}

std::vector<std::string> LoggingTest::FailedNames() const {
    std::vector<std::string> out;
    const Json file = FailedFile();
    // A missing file and an empty list both give no names; a test that must tell them apart uses
    // FailedFile().
    if (file.is_null()) return out;
    for (const Json& r : file.at("failed_event")) out.push_back(r.at("name").get<std::string>());
    return out;
}

void LoggingTest::Restart() {
    // The old engine is destroyed before anything is reloaded; assigning the new one directly
    // would build it while the old one still ran. The data folder stays the same, so preferences
    // and the failed-event file carry over, while the user data held in memory is cleared as in a
    // new process.
    m_engine.reset();
    engine::PlayerPrefs::Reload();
    OzLogSender::ResetUserData();
    engine::EngineOptions o;
    o.headless = true;
    o.resourcesRoot = testing_support::AssetDir() + "/Resources";
    o.dataDir = m_data->str();
    m_engine = std::make_unique<engine::Engine>(o);
}

}  // namespace logging_test
