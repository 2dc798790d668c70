// makeover-server: the remote side on loopback. Static files of the server root (catalogue,
// bundles, version files, pictures) plus the log collector and the push registration.
#include "tools/server/AccountRoutes.h"
#include "tools/server/AccountStore.h"
#include "tools/server/Collector.h"
#include "tools/server/EngagementRoutes.h"
#include "tools/server/Hardening.h"
#include "tools/server/StaticFiles.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using makeover::server::DecodeLogBody;
using makeover::server::FailPolicy;
using makeover::server::JsonLinesFile;
using makeover::server::StaticFiles;
using Json = nlohmann::ordered_json;

namespace {

// One body ceiling for every endpoint: a send carrying a full failed-event file stays well below it.
constexpr makeover::server::ServerLimits kLimits{};

// The body, or nothing with the answer set (413 over the ceiling).
std::optional<std::string> ReadBody(const httplib::ContentReader& reader, httplib::Response& response) {
    return makeover::server::ReadBodyWithin(reader, kLimits.maxBodyBytes, response);
}

void Answer(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(text, "text/plain");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Loopback content server, log collector and push registration for the makeover game"};
    std::string root;
    int port = 0;
    std::string dataDir = ".";
    std::string failLog;
    app.add_option("--root", root, "Folder whose files are served")->required()->check(CLI::ExistingDirectory);
    app.add_option("--port", port, "TCP port on 127.0.0.1; 0 picks a free one")->required()->check(CLI::Range(0, 65535));
    app.add_option("--data", dataDir, "Folder for collected_events.jsonl and push_registrations.jsonl")
        ->capture_default_str();
    app.add_option("--fail-log", failLog, "Answer 500 to every N-th log request (bad ones count too), or to all with \"always\"")
        ->check([](const std::string& text) {
            try {
                FailPolicy::ParseEvery(text);
                return std::string();
            } catch (const std::invalid_argument& e) {
                return std::string(e.what());
            }
        });
    makeover::server::AccountLimits accountLimits;
    app.add_option("--access-token-seconds", accountLimits.accessTokenSeconds, "Lifetime of an account access token")
        ->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--refresh-token-seconds", accountLimits.refreshTokenSeconds, "Lifetime of a refresh token")
        ->capture_default_str()->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir)) {
        fmt::print(stderr, "makeover-server: cannot use data folder {}\n", dataDir);
        return 1;
    }
    if (auto problem = makeover::server::DataFolderProblem(root, dataDir)) {
        fmt::print(stderr, "makeover-server: {}\n", *problem);
        return 2;
    }
    const StaticFiles files(root);
    JsonLinesFile events(fs::path(dataDir) / "collected_events.jsonl");
    JsonLinesFile registrations(fs::path(dataDir) / "push_registrations.jsonl");
    makeover::server::TopicStore topics(fs::path(dataDir) / "topic_subscriptions.jsonl");
    JsonLinesFile crashReports(fs::path(dataDir) / "crash_reports.jsonl");
    std::unique_ptr<makeover::server::AccountStore> accounts;
    try {
        accounts = std::make_unique<makeover::server::AccountStore>(fs::path(dataDir) / "accounts.sqlite3", accountLimits);
    } catch (const std::exception& e) {
        fmt::print(stderr, "makeover-server: {}\n", e.what());
        return 1;
    }
    FailPolicy failPolicy(failLog.empty() ? 0 : FailPolicy::ParseEvery(failLog));

    // Signals are taken by one thread with sigwait, so stopping never runs inside a signal handler;
    // the mask is set before any worker exists so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-download is a failed write, not an exit

    // Time-outs, the body ceiling, the listen backlog and the access log (access.log of the data folder).
    makeover::server::HardenedServer server(kLimits, fs::path(dataDir) / "access.log");
    // Small answers on kept-alive connections would otherwise wait for the peer's delayed ack.
    server.set_tcp_nodelay(true);

    makeover::server::RegisterAccountRoutes(server, *accounts);  // before the catch-all GET
    makeover::server::RegisterEngagementRoutes(server, topics, crashReports);
    server.Get(R"(/.*)", [&files](const httplib::Request& request, httplib::Response& response) {
        files.Serve(request, response);
    });

    // Content-reader handlers: the library would otherwise refuse url-encoded bodies above 8 KiB,
    // and a send that carries stored failed events easily grows past that.
    server.Post("/q.php", [&](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& reader) {
        const std::optional<std::string> body = ReadBody(reader, response);
        if (!body) return;
        if (failPolicy.NextFails()) return Answer(response, 500, "refused on purpose\n");
        auto data = DecodeLogBody(*body);
        if (!data) return Answer(response, 400, "body is not data=<json>\n");
        if (!events.Append(*data)) {
            fmt::print(stderr, "makeover-server: cannot write {}\n", events.path().string());
            return Answer(response, 500, "cannot record\n");
        }
        Answer(response, 200, "ok");
    });

    server.Post(R"(/([^/]+)/subscribe/)",
                [&](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                    const std::optional<std::string> body = ReadBody(reader, response);
                    if (!body) return;
                    Json record = Json::parse(*body, nullptr, false);
                    if (record.is_discarded()) return Answer(response, 400, "body is not JSON\n");
                    Json line{{"app_id", request.matches[1].str()}, {"registration", std::move(record)}};
                    if (!registrations.Append(line)) {
                        fmt::print(stderr, "makeover-server: cannot write {}\n", registrations.path().string());
                        return Answer(response, 500, "cannot record\n");
                    }
                    Answer(response, 200, "ok");
                });

    const int boundPort = server.BindLoopback(port);
    if (boundPort <= 0) {
        fmt::print(stderr, "makeover-server: cannot listen on 127.0.0.1:{}\n", port);
        return 1;
    }

    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() is a no-op until the accept loop runs, so keep asking until listening has ended.
        while (!finished.load()) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    fmt::print("makeover-server listening on http://127.0.0.1:{}\n", boundPort);
    std::fflush(stdout);
    const bool ok = server.listen_after_bind();
    finished = true;
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes it if no signal came; blocked, so harmless
    stopper.join();
    return ok ? 0 : 1;
}
