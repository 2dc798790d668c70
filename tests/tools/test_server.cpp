// makeover-server as a child process, spoken to over loopback with libcurl.
#include "ToolsSupport.h"

#include <gtest/gtest.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using tools_test::Http;
using tools_test::HttpRequest;
using tools_test::ReadLines;
using tools_test::RunProcess;
using tools_test::ServerProcess;
using tools_test::TempDir;
using tools_test::WriteFile;
using Json = nlohmann::ordered_json;

namespace {

// Starts the server binary on a temporary folder tree and checks it from outside: file serving,
// ranges, the log collector, push registration, time-outs, size limits, the access log, signals
// and command-line checks. The fixture prepares the files, but each test calls Start() itself,
// before any request, because options differ and some tests add files first. Requests go through
// curl helpers or, where a client must misbehave, through a raw socket. Results are judged by the
// answers and by the files written to the data folder.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is a sibling of the root, because the server refuses to start with a
        // data folder inside the served one.
        root = work.path() / "root";
        data = work.path() / "data";
        // The fixed seed gives the same bytes on each run, and the range test counts on the size:
        // valid offsets are 0 to 299999.
        big = RandomBytes(300000, 7);
        WriteFile(root / "catalog.json", "{\"format\": 1}\n");
        WriteFile(root / "bundles" / "big.zip", big);
        WriteFile(root / "sub" / "a b.txt", "spaced");
        WriteFile(root / "empty.txt", "");
        // One level above the root, so a single ".." that got through would reach it. leak.txt
        // points at it from inside the root, while inside.txt points at a file that may be served.
        WriteFile(work.path() / "secret.txt", "secret");
        fs::create_symlink(work.path() / "secret.txt", root / "leak.txt");
        fs::create_symlink(root / "sub" / "a b.txt", root / "inside.txt");
    }

    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--root", root.string(), "--data", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The new process is constructed before the old pointer is released, so a test that starts
        // twice should stop the first server beforehand.
        server = std::make_unique<ServerProcess>(args);
    }

    tools_test::HttpResult Get(const std::string& path, const std::string& range = "") {
        // The path must reach the server as written. By default curl removes "/../" segments
        // before sending, and the traversal cases would then test nothing.
        return Http(HttpRequest{.url = server->url(path), .range = range, .pathAsIs = true});
    }

    tools_test::HttpResult PostLog(const std::string& body,
                                   const std::string& type = "application/x-www-form-urlencoded") {
        return Http(HttpRequest{.method = "POST", .url = server->url("/q.php"), .body = body, .contentType = type});
    }

    std::vector<std::string> Events() const { return ReadLines(data / "collected_events.jsonl"); }

    // Declared first and so destroyed last, after the server that works inside it.
    TempDir work;
    fs::path root, data;
    std::string big;
    std::unique_ptr<ServerProcess> server;
};

// The body as the game writes it: "data=" and indented JSON, not percent-encoded.
std::string GameBody(const Json& payload) { return "data=" + payload.dump(2); }

}  // namespace

TEST_F(ServerTest, ServesFilesWithTheirLengthAndType) {
    Start();
    auto catalog = Get("/catalog.json");
    EXPECT_EQ(catalog.status, 200);
    EXPECT_EQ(catalog.body, "{\"format\": 1}\n");
    EXPECT_EQ(catalog.headers["content-type"], "application/json");

    auto bundle = Get("/bundles/big.zip");
    EXPECT_EQ(bundle.status, 200);
    EXPECT_EQ(bundle.body, big);
    EXPECT_EQ(bundle.headers["content-length"], std::to_string(big.size()));

    // HEAD has to announce the same length as GET while sending no body.
    auto head = Http(HttpRequest{.method = "HEAD", .url = server->url("/bundles/big.zip")});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(big.size()));
    EXPECT_TRUE(head.body.empty());

    EXPECT_EQ(Get("/sub/a%20b.txt").body, "spaced");
    EXPECT_EQ(Get("/inside.txt").body, "spaced");  // a link that stays inside the root is fine
    auto empty = Get("/empty.txt");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.headers["content-length"], "0");
}

TEST_F(ServerTest, NothingOutsideTheRoot) {
    Start();
    // Plain and percent-encoded climbs, a link leading out, folders and a missing file all get the
    // same 404. In the last path a name cut at the decoded null byte would match the existing
    // /catalog.json.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/sub/..%2f..%2fsecret.txt", "/sub/%2E%2E/../secret.txt",
                             "/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/leak.txt", "/sub",
                             "/", "/missing.json", "/catalog.json%00.png"}) {
        auto result = Get(path);
        EXPECT_EQ(result.status, 404) << path;
        EXPECT_EQ(result.body.find("secret"), std::string::npos) << path;
        // A passwd file normally holds an entry starting with "root:", so this text in an answer
        // would mean the file was read.
        EXPECT_EQ(result.body.find("root:"), std::string::npos) << path;
    }
}

TEST_F(ServerTest, ByteRanges) {
    Start();
    const std::string size = std::to_string(big.size());
    struct Case {
        std::string range;
        std::size_t first, last;
    };
    // Both ends are inclusive. "-5" means the last five bytes, 300000 - 5 = 299995 up to 299999,
    // and an end past the file is cut back, so "299000-999999" yields 1000 bytes.
    for (const Case& c : {Case{"10-19", 10, 19}, Case{"0-0", 0, 0}, Case{"299990-", 299990, 299999},
                          Case{"-5", 299995, 299999}, Case{"299000-999999", 299000, 299999}}) {
        auto result = Get("/bundles/big.zip", c.range);
        EXPECT_EQ(result.status, 206) << c.range;
        EXPECT_EQ(result.body, big.substr(c.first, c.last - c.first + 1)) << c.range;
        EXPECT_EQ(result.headers["content-range"],
                  "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + size)
            << c.range;
        EXPECT_EQ(result.headers["content-length"], std::to_string(c.last - c.first + 1)) << c.range;
    }
    for (const std::string range : {"300000-", "400000-400010"}) {
        auto result = Get("/bundles/big.zip", range);
        EXPECT_EQ(result.status, 416) << range;
        EXPECT_EQ(result.headers["content-range"], "bytes */" + size) << range;
    }
    // An empty file has no byte 0, so even this range cannot be met; for a missing file, 404 takes
    // precedence over the range.
    EXPECT_EQ(Get("/empty.txt", "0-1").status, 416);
    EXPECT_EQ(Get("/missing.zip", "5000-").status, 404);
}

TEST_F(ServerTest, CollectorRecordsEachAcceptedBodyAsOneCompactLine) {
    Start();
    // Strings with the characters a form decoder would mangle; member order must survive.
    const Json raw = Json::parse(R"({"cms_id": "a&b=c+d%41", "timezone": 32400, "log": [{"event": "main_menu", "time": "2024-01-02 03:04:05"}]})");
    auto first = PostLog(GameBody(raw));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "ok");

    const Json encodedPayload{{"lang", "ko"}, {"note", "x y&z"}};
    // Here the payload is percent-encoded and comes after another field, so it must be found and
    // decoded, unlike the raw body above. A length of 0 makes curl measure the string itself, and
    // the result must be released with curl_free.
    char* escaped = curl_easy_escape(nullptr, encodedPayload.dump().c_str(), 0);
    auto second = PostLog(std::string("other=1&data=") + escaped);
    curl_free(escaped);
    EXPECT_EQ(second.status, 200);

    // Far beyond the 8 KiB that form bodies are otherwise limited to.
    Json many{{"log", Json::array()}};
    // Each entry takes at least 25 bytes even without indentation, so the body exceeds 75,000
    // bytes.
    for (int i = 0; i < 3000; ++i) many["log"].push_back(Json{{"event", "tts"}, {"stime", i}});
    EXPECT_EQ(PostLog(GameBody(many)).status, 200);

    // In turn: broken JSON, an empty field, no data field, an empty body, an invalid percent
    // escape, and valid JSON with text after it.
    for (const std::string bad : {"data={not json", "data=", "{\"no\": \"field\"}", "", "data=%7B%ZZ", "data={\"a\":1} trailing"}) {
        EXPECT_EQ(PostLog(bad).status, 400) << bad;
    }

    const auto lines = Events();
    ASSERT_EQ(lines.size(), 3u);
    // Comparing text and not parsed values also checks member order, since ordered_json dumps
    // members in the order they were inserted.
    EXPECT_EQ(lines[0], raw.dump());
    EXPECT_EQ(lines[1], encodedPayload.dump());
    EXPECT_EQ(Json::parse(lines[2]), many);
}

TEST_F(ServerTest, FailLogEveryThirdRefusesExactlyThoseAndRecordsTheRest) {
    Start({"--fail-log", "3"});
    std::vector<long> statuses;
    // Counting from 1 makes each payload carry its request number, so 3, 6 and 9 are the refused
    // ones and must be absent from the file.
    for (int i = 1; i <= 9; ++i) statuses.push_back(PostLog(GameBody(Json{{"n", i}})).status);
    EXPECT_EQ(statuses, (std::vector<long>{200, 200, 500, 200, 200, 500, 200, 200, 500}));
    std::vector<std::string> expected;
    for (int i : {1, 2, 4, 5, 7, 8}) expected.push_back(Json{{"n", i}}.dump());
    EXPECT_EQ(Events(), expected);
}

TEST_F(ServerTest, FailLogAlwaysRecordsNothing) {
    Start({"--fail-log", "always"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PostLog(GameBody(Json{{"n", i}})).status, 500);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ServerTest, PushRegistrationIsRecordedWithItsAppId) {
    Start();
    const Json record = Json::parse(R"({"method": "fcm", "appname": "com.tamsel.makeover", "timezone": 32400.0, "status": "active"})");
    auto ok = Http(HttpRequest{.method = "POST", .url = server->url("/com.tamsel.makeover/subscribe/"),
                               .body = record.dump(2), .contentType = "application/json"});
    EXPECT_EQ(ok.status, 200);
    auto bad = Http(HttpRequest{.method = "POST", .url = server->url("/com.tamsel.makeover/subscribe/"),
                                .body = "{oops", .contentType = "application/json"});
    EXPECT_EQ(bad.status, 400);
    const auto lines = ReadLines(data / "push_registrations.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // The app id comes from the URL path and is stored beside the registration, which was sent
    // indented but is recorded compactly.
    EXPECT_EQ(lines[0], (Json{{"app_id", "com.tamsel.makeover"}, {"registration", record}}).dump());
    EXPECT_TRUE(Events().empty());
}

// A download whose reader stalls until a log request has been answered. With a single worker the
// server would sit in the stalled write until its write time-out and cut the download short.
TEST_F(ServerTest, CollectorAnswersWhileABigDownloadIsInFlight) {
    // The file has to be larger than the socket buffers can take in; otherwise the server could
    // finish writing while the reader stalls, and no download would be in flight.
    const std::string huge = RandomBytes(16 * 1024 * 1024, 11);
    WriteFile(root / "bundles" / "huge.zip", huge);
    Start();

    std::promise<void> receiving, logged;
    std::shared_future<void> loggedFuture = logged.get_future().share();
    // Handed to the curl callback through a void pointer. The main thread reads the body only
    // after join(), so it needs no lock.
    struct Download {
        std::string body;
        bool first = true;
        std::promise<void>* receiving;
        std::shared_future<void> logged;
    } download{{}, true, &receiving, loggedFuture};

    std::thread downloader([&] {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, server->url("/bundles/huge.zip").c_str());
        // Keeps curl from using signals for time-outs, which does not go well with several
        // threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 16384L);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
        // The unary plus turns the lambda into a plain function pointer, which is needed because
        // curl_easy_setopt is variadic and converts nothing.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, std::size_t s, std::size_t n, void* user) {
            auto* dl = static_cast<Download*>(user);
            // Only the first chunk signals and waits; a second set_value() on the same promise
            // would throw.
            if (dl->first) {
                dl->first = false;
                dl->receiving->set_value();
                dl->logged.wait();
            }
            dl->body.append(d, s * n);
            // Any other count would make curl treat the write as failed and abort the transfer.
            return s * n;
        });
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    });

    // The order carries the test: wait for the first chunk, get the log answer while the reader is
    // held, and only then release it. Releasing earlier would let the download finish before the
    // log request.
    receiving.get_future().wait();
    auto result = PostLog(GameBody(Json{{"during", "download"}}));
    logged.set_value();
    downloader.join();

    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(download.body.size(), huge.size());
    // A plain comparison, so that a mismatch does not print 16 MiB of bytes.
    EXPECT_TRUE(download.body == huge);
}

// A raw loopback connection that sends what it is told, when it is told.
class RawClient {
public:
    explicit RawClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Records a failure without leaving the function, as fatal assertions cannot be used in a
        // constructor.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "cannot connect";
    }
    ~RawClient() { ::close(m_fd); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
    // otherwise end the whole test program. True means at least one byte was taken, not
    // necessarily all.
    bool Send(const std::string& bytes) { return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    /// True once the server has closed the connection (within `seconds`).
    bool ClosedWithin(double seconds) {
        pollfd p{m_fd, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[512];
        // Waits in slices of 100 ms so the deadline is checked regularly. Bytes that arrive, such
        // as an error answer, are thrown away; a recv result of 0 (closed) or below (for example
        // reset) counts as closed.
        while (std::chrono::steady_clock::now() < end) {
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (n <= 0) return true;
            }
        }
        return false;
    }

private:
    int m_fd = -1;
};

TEST_F(ServerTest, TrickledRequestsAreCutOffAndOthersAreServedMeanwhile) {
    Start();
    // Sixteen clients that send their request a byte at a time, never finishing it.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 16; ++i) {
        // Held by pointer because the destructor closes the socket: when the vector grows, only
        // pointers move.
        slow.push_back(std::make_unique<RawClient>(server->port()));
        // No blank line follows, so the headers stay open and each later "X" merely lengthens an
        // unfinished header line.
        slow.back()->Send("GET /catalog.json HTTP/1.1\r\nHost: x\r\n");
    }
    // Atomic because this thread clears it while the trickler reads it.
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        while (trickling) {
            for (auto& c : slow) c->Send("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Get("/catalog.json").status, 200);
        EXPECT_EQ(PostLog(GameBody(Json{{"while", "trickled"}})).status, 200);
    }
    bool allCut = true;
    // The call stands left of && so that each client is waited for even after one has failed. The
    // trickler is still sending meanwhile, so these connections are slow and not idle.
    for (auto& c : slow) allCut = c->ClosedWithin(20) && allCut;
    trickling = false;
    // Joined before the clients go out of scope, since the thread uses them, and destroying a
    // joinable std::thread would end the program.
    trickler.join();
    EXPECT_TRUE(allCut) << "a client that never finishes its headers keeps its connection";
    EXPECT_EQ(Events().size(), 5u);
}

// A small request whose body stops coming is let go after a few seconds, well before the 30 s a
// large body may take, and nothing of it is recorded.
TEST_F(ServerTest, AStalledBodyIsCutOffSoon) {
    Start();
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<RawClient>(server->port()));
        // The headers are complete and promise 200 bytes, but only the 10 bytes of data={"a":
        // follow, so the server is left waiting for 190.
        stalled.back()->Send("POST /q.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 200\r\n\r\ndata={\"a\":");
    }
    bool allCut = true;
    for (auto& c : stalled) allCut = c->ClosedWithin(15) && allCut;
    EXPECT_TRUE(allCut) << "a stalled body keeps its connection";
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(PostLog(GameBody(Json{{"after", "stalls"}})).status, 200);
}

TEST_F(ServerTest, OversizeBodiesAre413AndNothingIsRecorded) {
    Start();
    const std::string huge = "data=" + std::string(9 * 1024 * 1024, 'x');
    std::vector<std::future<tools_test::HttpResult>> posts;
    // launch::async runs the four posts at the same time; the default policy could put each off
    // until its get().
    for (int i = 0; i < 4; ++i) posts.push_back(std::async(std::launch::async, [&] { return PostLog(huge); }));
    for (auto& post : posts) EXPECT_EQ(post.get().status, 413);
    // Blanks alone are not JSON either, so 413 in place of 400 shows that size is judged before
    // content.
    const auto registration = Http(HttpRequest{.method = "POST", .url = server->url("/app/subscribe/"),
                                               .body = std::string(9 * 1024 * 1024, ' '), .contentType = "application/json"});
    EXPECT_EQ(registration.status, 413);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(PostLog(GameBody(Json{{"after", "refusals"}})).status, 200);
}

TEST_F(ServerTest, EveryRequestLeavesOneAccessLineWithoutBodyOrQuery) {
    Start();
    EXPECT_EQ(Get("/catalog.json?token=hunter2").status, 200);
    EXPECT_EQ(Get("/missing.txt").status, 404);
    EXPECT_EQ(PostLog(GameBody(Json{{"secret_field", "device-id-1234"}})).status, 200);
    // Stopping the server before reading gives the last access lines time to be written.
    server->Stop(SIGTERM);

    // A line is written once its answer has gone out, so two quick requests may log in either order.
    const auto lines = ReadLines(data / "access.log");
    ASSERT_EQ(lines.size(), 3u);
    // The numbers are status and body size: 14 bytes for catalog.json with its newline, 2 for the
    // collector's "ok".
    for (const char* expected : {" GET /catalog.json 200 14 ", " GET /missing.txt 404 ", " POST /q.php 200 2 "})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
                  1)
            << expected;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("device-id"), std::string::npos) << line;
        EXPECT_EQ(line.back(), 's') << "ends with the duration: " << line;
    }
}

TEST_F(ServerTest, ListensWithABacklogOfAtLeast128) {
    Start();
    if (!fs::exists("/usr/bin/ss")) GTEST_SKIP() << "no ss here";
    // The filter limits the list to this server's port and -H drops the heading, so the first word
    // read below is the socket state.
    const auto ss = RunProcess({"/usr/bin/ss", "-ltnH", "sport = :" + std::to_string(server->port())});
    if (ss.exitCode != 0) GTEST_SKIP() << "ss is not usable here: " << ss.output;
    std::istringstream fields(ss.output);
    std::string state, recvQ, sendQ;
    fields >> state >> recvQ >> sendQ;  // for a listening socket Send-Q is the backlog
    EXPECT_GE(std::stoi(sendQ), 128) << ss.output;
}

TEST_F(ServerTest, StopsCleanlyOnSigintAndSigterm) {
    for (int signal : {SIGINT, SIGTERM}) {
        Start();
        EXPECT_EQ(Get("/catalog.json").status, 200);
        // Stopping inside the loop also ensures the first server is gone before the next pass
        // starts another.
        EXPECT_EQ(server->Stop(signal), 0) << signal;
    }
}

TEST(ServerCommandLine, RefusesBadOptions) {
    TempDir work;
    const std::string root = work.path().string();
    // The first two rows lack the root and the port; the others name both but carry one bad value.
    // Port 70000 is above the maximum of 65535, and the last two put the data folder at the root
    // itself and below it.
    const std::vector<std::vector<std::string>> cases{
        {"--port", "0"},
        {"--root", root},
        {"--root", (work.path() / "missing").string(), "--port", "0"},
        {"--root", root, "--port", "0", "--fail-log", "0"},
        {"--root", root, "--port", "0", "--fail-log", "sometimes"},
        {"--root", root, "--port", "70000"},
        // The collected events would be downloadable from a data folder inside the served root.
        {"--root", root, "--port", "0", "--data", root},
        {"--root", root, "--port", "0", "--data", (work.path() / "server-data").string()},
    };
    // Taken by value because the program path is inserted in front, which also makes args[1] and
    // args[2] the first option and its value.
    for (auto args : cases) {
        args.insert(args.begin(), MAKEOVER_SERVER_BIN);
        EXPECT_NE(RunProcess(args).exitCode, 0) << args[1] << " " << args[2];
    }
}
