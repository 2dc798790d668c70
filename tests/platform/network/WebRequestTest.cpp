// Web requests against the real loopback server (and raw sockets for the failures a server
// cannot be asked for): text, bytes, POST bodies and headers, HTTP and transport errors,
// time-outs, aborts, and waiting from tasks and routines while frames go on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "TestWorld.h"
#include "ToolsSupport.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Task.h"
#include "platform/network/Dns.h"
#include "platform/MainThread.h"
#include "platform/network/WebRequest.h"
#include "contentformat/Sha256.h"

namespace {

using engine::WebRequest;
using engine::WebRequestResult;

// A listening socket that never answers: connections complete in the kernel's backlog and then
// wait forever for a reply.
class SilentPort {
public:
    // Binding with port 0 lets the system choose a free port, which is read back afterwards. Tests
    // that run side by side therefore can't collide on a fixed number.
    SilentPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~SilentPort() { Close(); }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        // Marking the socket as closed makes a second call harmless. The destructor calls Close
        // again, and by then the same descriptor number could belong to something else.
        m_fd = -1;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// One server process and one set of files serve the whole suite. Tests also share the server's
// data directory, so they look at the last line of its logs and don't assume that the logs started
// empty.
class WebRequestTest : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_root = std::make_unique<tools_test::TempDir>();
        s_data = std::make_unique<tools_test::TempDir>();
        tools_test::WriteFile(s_root->path() / "version" / "hello.txt", "hello, loopback\n");
        // The length of 8 is given explicitly, so the signature is taken as raw bytes and not as a
        // text that ends at a NUL.
        std::string picture("\x89PNG\r\n\x1a\n", 8);
        // 7 is odd, so i * 7 runs through all 256 byte values before it repeats. The first one is
        // 0, which would cut the body short wherever it is treated as a C string.
        for (int i = 0; i < 70000; ++i) picture += static_cast<char>(i * 7);  // NULs included
        tools_test::WriteFile(s_root->path() / "pics" / "event.png", picture);
        s_picture = picture;
        std::string bundle;
        uint32_t x = 12345;
        // Fills 3 << 20 = 3145728 bytes from a fixed seed, so each run gets the same content. The
        // unsigned multiplication wraps by definition, and the top byte is used. The data has no
        // short repeating pattern, so a piece written at the wrong offset changes the hash.
        for (int i = 0; i < 3 << 20; ++i) bundle += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        tools_test::WriteFile(s_root->path() / "bundles" / "big.zip", bundle);
        s_bundle = bundle;
        s_server = std::make_unique<tools_test::ServerProcess>(
            std::vector<std::string>{"--root", s_root->path().string(), "--data", s_data->path().string()});
    }
    static void TearDownTestSuite() {
        // The server goes first, since it was started on the two directories that are removed
        // after it.
        s_server.reset();
        s_data.reset();
        s_root.reset();
    }

    // Steps frames until the request is done; the deadline only keeps a broken build from hanging.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        // The limit is measured in real time, because a transfer depends on the network and not on
        // the game's clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // The condition is checked before the deadline, so a request that finishes in the last
        // step still counts as done.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Frames have to run while waiting, because a request is marked done only inside a
            // frame.
            engine().Step();
        }
        return true;
    }
    // Returns false when the deadline passes. Callers wrap it in ASSERT_TRUE, so they don't go on
    // to judge the result of an unfinished request.
    bool Finish(const WebRequest& r) { return RunUntil([&] { return r.IsDone(); }); }

    static inline std::unique_ptr<tools_test::TempDir> s_root;
    static inline std::unique_ptr<tools_test::TempDir> s_data;
    static inline std::unique_ptr<tools_test::ServerProcess> s_server;
    static inline std::string s_picture;
    static inline std::string s_bundle;
};

// An answer that announces the whole body and sends only its first `sent` bytes before the
// connection drops: a network that goes away in the middle of a download.
class CutOffAnswer {
public:
    CutOffAnswer(std::string body, size_t sent) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 4) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The socket already listens before the thread starts, so a client that connects at once
        // waits in the backlog and is not refused. The body is moved into the thread, which then
        // owns it.
        m_thread = std::thread([this, body = std::move(body), sent] {
            // Serves one connection and then ends. A failed accept, as after the shutdown in the
            // destructor, ends the thread too.
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            // The request is read before anything is sent. Closing a TCP socket with unread input
            // can reset the connection, and the client could then lose bytes that were already on
            // their way.
            char buffer[4096];
            (void)::recv(c, buffer, sizeof buffer, 0);
            // The header promises the full size although only `sent` bytes follow; this gap is how
            // the client notices the cut. MSG_NOSIGNAL makes a send to a client that has left
            // return an error and not raise a signal that ends the test program.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
            (void)::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            (void)::send(c, body.data(), sent, MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~CutOffAnswer() {
        ::shutdown(m_fd, SHUT_RDWR);
        // The shutdown above wakes an accept that no client ever reached, so the join can't hang.
        // The descriptor is closed only after the join, because the thread still uses it until
        // then.
        m_thread.join();
        ::close(m_fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

namespace fs = std::filesystem;

// Download mode: the body goes to its file through a partial twin, hashed on the way.
TEST_F(WebRequestTest, DownloadGoesToItsFileWithItsHash) {
    tools_test::TempDir dir;
    const fs::path target = dir.path() / "big.zip";
    const std::string sha = makeover::content::Sha256Hex(s_bundle);
    // The size limit equals the body's exact size, so a body that just reaches the limit must
    // pass.
    WebRequest r = WebRequest::Download(s_server->url("/bundles/big.zip"), target)
                       .SetMaxBytes(s_bundle.size())
                       .SetExpectedSha256(sha)
                       .Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_EQ(r.sha256(), sha);
    EXPECT_EQ(r.downloadedBytes(), s_bundle.size());
    // No partial file lay next to the target, so the transfer began at byte 0.
    EXPECT_EQ(r.resumedFrom(), 0u);
    EXPECT_EQ(r.text(), "") << "the body is not kept in memory too";
    // Compared with EXPECT_TRUE and not EXPECT_EQ, so that a mismatch does not print two bodies of
    // three megabytes.
    EXPECT_TRUE(tools_test::ReadFile(target) == s_bundle);
    EXPECT_FALSE(fs::exists(dir.path() / "big.zip.part"));
}

// The worker moves a transfer on while no frame runs; only the completion waits for a frame.
TEST_F(WebRequestTest, TransfersGoOnBetweenFrames) {
    tools_test::TempDir dir;
    WebRequest r = WebRequest::Download(s_server->url("/bundles/big.zip"), dir.path() / "big.zip").Send();
    auto* system = world().GetSystem<engine::WebRequestSystem>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Sleeps without stepping the engine. If the transfer needed frames to move, the count would
    // stay above 0 until the deadline.
    while (system->ActiveCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(system->ActiveCount(), 0u) << "the transfer waited for frames";
    // The byte count can already be read here, before the request reports that it is done.
    EXPECT_EQ(r.downloadedBytes(), s_bundle.size());
    EXPECT_FALSE(r.IsDone()) << "completion runs in a frame, on the main thread";
    RunFrames(1);
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
}

// A transfer cut off keeps what arrived; the next one asks only for the rest and the whole file is
// still hashed, so a part that does not belong to the file is found out.
TEST_F(WebRequestTest, DownloadCutOffIsContinuedByARange) {
    tools_test::TempDir dir;
    const fs::path target = dir.path() / "big.zip";
    const fs::path part = dir.path() / "big.zip.part";
    const std::string sha = makeover::content::Sha256Hex(s_bundle);
    {
        // A third of 3145728 is exactly 1048576 bytes. The object has to live until the request
        // has finished, which is why the wait stands inside this block.
        CutOffAnswer cut(s_bundle, s_bundle.size() / 3);
        WebRequest r = WebRequest::Download(cut.url("/big.zip"), target).SetExpectedSha256(sha).Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.result(), WebRequestResult::ConnectionError) << r.error();
    }
    // What arrived stays in the ".part" file, while the target does not exist yet. Other code can
    // therefore take an existing target for a complete file.
    ASSERT_EQ(fs::file_size(part), s_bundle.size() / 3);
    EXPECT_FALSE(fs::exists(target));

    // The second request goes to another server and URL. What links it to the first is the partial
    // file beside the same target.
    WebRequest rest = WebRequest::Download(s_server->url("/bundles/big.zip"), target)
                          .SetMaxBytes(s_bundle.size())
                          .SetExpectedSha256(sha)
                          .Send();
    ASSERT_TRUE(Finish(rest));
    EXPECT_EQ(rest.result(), WebRequestResult::Success) << rest.error();
    EXPECT_EQ(rest.resumedFrom(), s_bundle.size() / 3);
    EXPECT_EQ(rest.sha256(), sha);
    EXPECT_TRUE(tools_test::ReadFile(target) == s_bundle);
    EXPECT_FALSE(fs::exists(part));

    // A part whose bytes are not the file's start: the continued whole does not match and goes.
    fs::remove(target);
    // The server adds the bytes from 1000 onwards, so the finished file has the right length and
    // only its first 1000 bytes are wrong. A size check would miss that; the hash over the whole
    // file finds it.
    tools_test::WriteFile(part, std::string(1000, 'x'));
    WebRequest wrong = WebRequest::Download(s_server->url("/bundles/big.zip"), target).SetExpectedSha256(sha).Send();
    ASSERT_TRUE(Finish(wrong));
    EXPECT_EQ(wrong.result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(wrong.error().find("SHA-256"), std::string::npos) << wrong.error();
    // The bad part must be deleted. If it stayed, each new attempt would continue it and fail in
    // the same way.
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(WebRequestTest, DownloadRefusalsLeaveNothingBehind) {
    tools_test::TempDir dir;
    // An ordinary file, used below as if it were a directory, so that the last case can't create
    // its target.
    tools_test::WriteFile(dir.path() / "a-file", "x");
    struct Case {
        const char* what;
        std::string path;
        fs::path target;
        std::string sha;
        // 0 means no limit: the first case passes 0 and fails only on its hash, after all three
        // megabytes have come in.
        uint64_t maxBytes;
        WebRequestResult result;
        const char* message;
    };
    const std::string sha = makeover::content::Sha256Hex(s_bundle);
    const Case cases[] = {
        {"other bytes than expected", "/bundles/big.zip", dir.path() / "a.zip", std::string(64, '0'), 0,
         WebRequestResult::DataProcessingError, "SHA-256"},
        {"longer than allowed", "/bundles/big.zip", dir.path() / "b.zip", sha, 1000, WebRequestResult::ConnectionError,
         "larger than 1000"},
        {"missing on the server", "/bundles/none.zip", dir.path() / "c.zip", sha, 0, WebRequestResult::ProtocolError,
         "404"},
        {"no place to write", "/bundles/big.zip", dir.path() / "a-file" / "d.zip", sha, 0,
         WebRequestResult::DataProcessingError, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest r =
            WebRequest::Download(s_server->url(c.path), c.target).SetExpectedSha256(c.sha).SetMaxBytes(c.maxBytes).Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.result(), c.result) << r.error();
        EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
        std::error_code ec;
        EXPECT_FALSE(fs::exists(c.target, ec));
        // += adds the suffix to the file name itself, so "c.zip" becomes "c.zip.part"; the /
        // operator would add a path level. The copy leaves the case's own path unchanged.
        EXPECT_FALSE(fs::exists(fs::path(c.target) += ".part", ec));
    }
}

TEST_F(WebRequestTest, GetText) {
    WebRequest r = WebRequest::Get(s_server->url("/version/hello.txt")).Send();
    // Completion needs a frame and none has run since Send, so this holds however fast the server
    // answers.
    EXPECT_FALSE(r.IsDone());
    EXPECT_EQ(r.result(), WebRequestResult::InProgress);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.error(), "");
    EXPECT_EQ(r.text(), "hello, loopback\n");
    // "hello, loopback" has 15 characters, and the line break makes 16.
    EXPECT_EQ(r.GetResponseHeader("content-length"), "16");
    EXPECT_FLOAT_EQ(r.downloadProgress(), 1.f);
}

TEST_F(WebRequestTest, GetPictureBytesExactly) {
    WebRequest r = WebRequest::GetTexture(s_server->url("/pics/event.png")).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_TRUE(r.isPicture());
    EXPECT_EQ(r.downloadedBytes(), s_picture.size());
    // Covers the NUL bytes in the middle of the picture; a body handled as a C string would
    // already end at the first one.
    EXPECT_TRUE(r.data() == s_picture);
}

TEST_F(WebRequestTest, MissingFileIsAProtocolError) {
    WebRequest r = WebRequest::Get(s_server->url("/version/none.txt")).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(r.responseCode(), 404);
    // rfind with position 0 can match only at the very start, so this checks that the error begins
    // with the server's status line.
    EXPECT_EQ(r.error().rfind("HTTP/1.1 404", 0), 0u) << r.error();
}

TEST_F(WebRequestTest, PostSendsTheRawBodyAndItsHeader) {
    // The spaces and line breaks are sent as they are, although the content type names a form
    // encoding. The server has to find the same document after "data=".
    const std::string json = "{\n  \"event\": \"start_app\",\n  \"n\": 1\n}";
    WebRequest log = WebRequest::Post(s_server->url("/q.php"), "data=" + json, "Content-Type",
                                      "application/x-www-form-urlencoded")
                         .Send();
    // Sent before the first request has finished, so the two are under way together and must not
    // mix up their bodies or headers.
    WebRequest push =
        WebRequest::Post(s_server->url("/com.tamsel.makeover/subscribe/"), R"({"token":"t-1"})", "Content-Type",
                         "application/json")
            .Send();
    ASSERT_TRUE(Finish(log));
    ASSERT_TRUE(Finish(push));
    EXPECT_EQ(log.responseCode(), 200) << log.error() << log.text();
    EXPECT_EQ(push.responseCode(), 200) << push.error() << push.text();

    const auto events = tools_test::ReadLines(s_data->path() / "collected_events.jsonl");
    ASSERT_FALSE(events.empty());
    // Both sides are parsed before they are compared, since the server may store the event with
    // other spacing. back() takes the newest line of a file that the whole suite shares.
    EXPECT_EQ(engine::Json::parse(events.back()), engine::Json::parse(json));
    const auto pushes = tools_test::ReadLines(s_data->path() / "push_registrations.jsonl");
    ASSERT_FALSE(pushes.empty());
    const auto record = engine::Json::parse(pushes.back());
    // The app id is not in the body; it equals the first part of the URL's path.
    EXPECT_EQ(record["app_id"], "com.tamsel.makeover");
    EXPECT_EQ(record["registration"]["token"], "t-1");
}

TEST_F(WebRequestTest, ServerRefusalIsAProtocolErrorWithItsStatus) {
    tools_test::TempDir data;
    // This server is destroyed at the end of the test body, before the fixture's TearDown would
    // release the engine. That is why the engine is reset by hand at the end.
    tools_test::ServerProcess failing({"--root", s_root->path().string(), "--data", data.path().string(), "--fail-log",
                                       "always"});
    WebRequest r = WebRequest::Post(failing.url("/q.php"), "data={}").Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(r.responseCode(), 500);
    EXPECT_FALSE(r.error().empty());
    // Close the kept-alive connection first, or the server waits for it before it exits.
    m_engine.reset();
}

TEST_F(WebRequestTest, TransportFailures) {
    SilentPort closed;
    const std::string refusedUrl = closed.url("/x");
    // The port was free a moment ago and nobody listens on it now, so connecting to it is refused
    // at once. The URL has to be built before the socket closes.
    closed.Close();
    struct Case {
        std::string url;
        const char* what;
    };
    const Case cases[] = {
        {refusedUrl, "refused"},
        {"file:///etc/passwd", "file"},  // other protocols are never spoken
        {"not a url at all", "bad url"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest r = WebRequest::Get(c.url).Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.result(), WebRequestResult::ConnectionError);
        // A code of 0 means that no HTTP answer arrived at all, which sets these failures apart
        // from a 404 or 500.
        EXPECT_EQ(r.responseCode(), 0);
        EXPECT_FALSE(r.error().empty());
        EXPECT_EQ(r.text(), "");
    }
}

TEST_F(WebRequestTest, FramesGoOnWhileASlowServerKeepsSilent) {
    SilentPort silent;
    // The time-out is set far beyond what fifty frames need, so the request can't end by itself
    // before the check.
    WebRequest r = WebRequest::Get(silent.url("/slow")).SetTimeout(30).Send();
    // A frame that waited on the socket would only return at the time-out, done.
    RunFrames(50);
    EXPECT_FALSE(r.IsDone());
    r.Abort();
    // The abort becomes visible through a frame, like any other completion.
    RunFrames(1);
    EXPECT_EQ(r.result(), WebRequestResult::Aborted);
    EXPECT_EQ(r.error(), "Request aborted");
}

TEST_F(WebRequestTest, TimeoutEndsTheRequest) {
    SilentPort silent;
    // A server that accepts and keeps silent ends as a ConnectionError like a refused port; only
    // the error text tells the two apart. The limit runs in real time, well inside the 20 seconds
    // that Finish allows.
    WebRequest r = WebRequest::Get(silent.url("/slow")).SetTimeout(0.3).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
}

// The addresses are taken by value because the coroutine goes on after its caller's statement has
// ended. References to the temporary strings passed below would then be dangling.
engine::Task<std::string> FetchTwice(std::string first, std::string second) {
    WebRequest a = WebRequest::Get(first).Send();
    co_await a;
    WebRequest b = WebRequest::Get(second).Send();
    // Awaiting only waits for the end and does not throw on a failed request, so the 404 can still
    // be read from the response code.
    co_await b;
    co_return a.text() + "|" + std::to_string(b.responseCode());
}

TEST_F(WebRequestTest, TasksAwaitRequests) {
    auto task = FetchTwice(s_server->url("/version/hello.txt"), s_server->url("/nothing"));
    // The task runs up to its first co_await and stops there, because the first request can't
    // complete without a frame.
    EXPECT_FALSE(task.IsDone());
    ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
    EXPECT_EQ(task.GetResult(), "hello, loopback\n|404");
}

class Fetcher : public engine::Behaviour {
public:
    std::string url;
    std::string got;
    int completions = 0;
    engine::Routine CorFetch() {
        WebRequest r = WebRequest::Get(url).Send();
        // Registering after Send is fine, because completion waits for a frame and none can run
        // before the co_await.
        r.OnCompleted([this] { ++completions; });
        co_await r;
        got = r.text();
    }
};

TEST_F(WebRequestTest, RoutinesAwaitRequests) {
    auto* go = engine::GameObject::Create("fetcher");
    auto* f = go->AddComponent<Fetcher>();
    f->url = s_server->url("/version/hello.txt");
    f->StartRoutine(f->CorFetch());
    ASSERT_TRUE(RunUntil([&] { return !f->got.empty(); }));
    EXPECT_EQ(f->got, "hello, loopback\n");
    // Two further frames give a wrongly repeated completion the chance to show up in the count.
    RunFrames(2);
    EXPECT_EQ(f->completions, 1);
}

TEST_F(WebRequestTest, DroppedHandleStillCompletes) {
    int completed = 0;
    long status = 0;
    {
        WebRequest r = WebRequest::Get(s_server->url("/version/hello.txt"));
        r.OnCompleted([&completed] { ++completed; });
        r.Send();
        // The copy is a second handle to the same request, so a callback added through it fires
        // for the request that `r` sent.
        WebRequest copy = r;
        // The callback holds a handle itself, so it can read the response after both local
        // variables have gone out of scope.
        copy.OnCompleted([&status, copy] { status = copy.responseCode(); });
    }
    auto* system = world().GetSystem<engine::WebRequestSystem>();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(RunUntil([&] { return completed > 0; }));
    EXPECT_EQ(completed, 1);
    // Filled by the second callback, which shows that the two ran in the same completion.
    EXPECT_EQ(status, 200);
    EXPECT_EQ(system->ActiveCount(), 0u);
}

TEST_F(WebRequestTest, EngineShutdownAbortsWithoutCallbacks) {
    SilentPort silent;
    int callbacks = 0;
    WebRequest r = WebRequest::Get(silent.url("/slow")).Send();
    r.OnCompleted([&callbacks] { ++callbacks; });
    RunFrames(2);
    // Destroys the engine while the request still waits. The handle outlives it and must give a
    // final state, so that nobody polls forever, but callbacks into a world that is being torn
    // down must not run.
    m_engine.reset();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.result(), WebRequestResult::Aborted);
    EXPECT_EQ(callbacks, 0);
}

// A finished transfer whose completion never runs (the queue is dropped with the world) must still
// free what its callbacks hold: a request that keeps itself alive through its own callback would
// otherwise never be freed.
TEST_F(WebRequestTest, ACompletionDroppedUnrunFreesItsCallbacks) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        auto request = std::make_shared<WebRequest>(WebRequest::Get(s_server->url("/version/hello.txt")));
        request->Send();
        // Builds a circle on purpose: the request owns the callback, and the callback owns the
        // request. Only dropping the callback can break it.
        request->OnCompleted([request, token] { ++*token; });
    }
    // From here the callback alone keeps the token alive, so `watch` tells whether the callback
    // still exists.
    token.reset();
    auto* system = world().GetSystem<engine::WebRequestSystem>();
    ASSERT_NE(system, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both conditions without running a frame: the transfer has ended and its completion
    // is queued. With either one alone, the queue could be cleared too early and the test would
    // prove nothing.
    while ((system->ActiveCount() > 0 || engine::MainThread::Pending() == 0) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(system->ActiveCount(), 0u);
    ASSERT_GT(engine::MainThread::Pending(), 0u);
    // Makes sure that the callback still exists before the queue is cleared; otherwise the last
    // check would pass for the wrong reason.
    EXPECT_FALSE(watch.expired());
    // Drops the queued completion without running it, as happens when a world ends. The callbacks
    // have to be released all the same.
    engine::MainThread::Clear();
    EXPECT_TRUE(watch.expired());
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
    WebRequest r = WebRequest::Post(s_server->url("/q.php"), "x");
    // A line break inside a name or value would begin a new header line in the request. It is
    // refused when the header is set, long before anything is sent.
    EXPECT_THROW(r.SetRequestHeader("X-A", "b\r\nInjected: 1"), std::invalid_argument);
    EXPECT_THROW(r.SetRequestHeader("X-A\nB", "b"), std::invalid_argument);
    EXPECT_THROW(r.SetRequestHeader("", "b"), std::invalid_argument);
}

// Uses plain TEST, so no fixture creates an engine. Building a request works without one; only
// Send needs a world to run it.
TEST(WebRequestWithoutEngine, SendingNeedsAWorld) {
    WebRequest r = WebRequest::Get("http://127.0.0.1:1/");
    EXPECT_THROW(r.Send(), std::logic_error);
}

TEST(DnsTest, ResolvesLoopbackNames) {
    const auto local = engine::Dns::Resolve("localhost");
    // Which address comes back depends on the machine: IPv4, IPv6 or both. Either one is accepted.
    EXPECT_TRUE(std::find(local.begin(), local.end(), "127.0.0.1") != local.end() ||
                std::find(local.begin(), local.end(), "::1") != local.end());
    // A numeric address comes back unchanged and exactly once.
    EXPECT_EQ(engine::Dns::Resolve("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_THROW(engine::Dns::Resolve(""), engine::DnsError);
    try {
        engine::Dns::Resolve("bad host name");
        // Reached only when nothing was thrown; without it the test would pass silently. The try
        // block stands in for EXPECT_THROW because the message has to be read as well, and it must
        // name the host that failed.
        ADD_FAILURE() << "resolved a name with spaces";
    } catch (const engine::DnsError& e) {
        EXPECT_NE(std::string(e.what()).find("bad host name"), std::string::npos);
    }
}

}  // namespace
