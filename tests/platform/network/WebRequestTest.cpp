// Web requests against the real loopback server (and raw sockets for the failures a server
// cannot be asked for): text, bytes, POST bodies and headers, HTTP and transport errors,
// time-outs, aborts, and waiting from tasks and routines while frames go on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "TestWorld.h"
#include "ToolsSupport.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Task.h"
#include "platform/network/Dns.h"
#include "platform/network/WebRequest.h"

namespace {

using engine::WebRequest;
using engine::WebRequestResult;

// A listening socket that never answers: connections complete in the kernel's backlog and then
// wait forever for a reply.
class SilentPort {
public:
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
        m_fd = -1;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class WebRequestTest : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_root = std::make_unique<tools_test::TempDir>();
        s_data = std::make_unique<tools_test::TempDir>();
        tools_test::WriteFile(s_root->path() / "version" / "hello.txt", "hello, loopback\n");
        std::string picture("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; i < 70000; ++i) picture += static_cast<char>(i * 7);  // NULs included
        tools_test::WriteFile(s_root->path() / "pics" / "event.png", picture);
        s_picture = picture;
        s_server = std::make_unique<tools_test::ServerProcess>(
            std::vector<std::string>{"--root", s_root->path().string(), "--data", s_data->path().string()});
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_data.reset();
        s_root.reset();
    }

    // Steps frames until the request is done; the deadline only keeps a broken build from hanging.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine().Step();
        }
        return true;
    }
    bool Finish(const WebRequest& r) { return RunUntil([&] { return r.IsDone(); }); }

    static inline std::unique_ptr<tools_test::TempDir> s_root;
    static inline std::unique_ptr<tools_test::TempDir> s_data;
    static inline std::unique_ptr<tools_test::ServerProcess> s_server;
    static inline std::string s_picture;
};

TEST_F(WebRequestTest, GetText) {
    WebRequest r = WebRequest::Get(s_server->url("/version/hello.txt")).Send();
    EXPECT_FALSE(r.IsDone());
    EXPECT_EQ(r.result(), WebRequestResult::InProgress);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.error(), "");
    EXPECT_EQ(r.text(), "hello, loopback\n");
    EXPECT_EQ(r.GetResponseHeader("content-length"), "16");
    EXPECT_FLOAT_EQ(r.downloadProgress(), 1.f);
}

TEST_F(WebRequestTest, GetPictureBytesExactly) {
    WebRequest r = WebRequest::GetTexture(s_server->url("/pics/event.png")).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::Success) << r.error();
    EXPECT_TRUE(r.isPicture());
    EXPECT_EQ(r.downloadedBytes(), s_picture.size());
    EXPECT_TRUE(r.data() == s_picture);
}

TEST_F(WebRequestTest, MissingFileIsAProtocolError) {
    WebRequest r = WebRequest::Get(s_server->url("/version/none.txt")).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(r.responseCode(), 404);
    EXPECT_EQ(r.error().rfind("HTTP/1.1 404", 0), 0u) << r.error();
}

TEST_F(WebRequestTest, PostSendsTheRawBodyAndItsHeader) {
    const std::string json = "{\n  \"event\": \"start_app\",\n  \"n\": 1\n}";
    WebRequest log = WebRequest::Post(s_server->url("/q.php"), "data=" + json, "Content-Type",
                                      "application/x-www-form-urlencoded")
                         .Send();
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
    EXPECT_EQ(engine::Json::parse(events.back()), engine::Json::parse(json));
    const auto pushes = tools_test::ReadLines(s_data->path() / "push_registrations.jsonl");
    ASSERT_FALSE(pushes.empty());
    const auto record = engine::Json::parse(pushes.back());
    EXPECT_EQ(record["app_id"], "com.tamsel.makeover");
    EXPECT_EQ(record["registration"]["token"], "t-1");
}

TEST_F(WebRequestTest, ServerRefusalIsAProtocolErrorWithItsStatus) {
    tools_test::TempDir data;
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
        EXPECT_EQ(r.responseCode(), 0);
        EXPECT_FALSE(r.error().empty());
        EXPECT_EQ(r.text(), "");
    }
}

TEST_F(WebRequestTest, FramesGoOnWhileASlowServerKeepsSilent) {
    SilentPort silent;
    WebRequest r = WebRequest::Get(silent.url("/slow")).SetTimeout(30).Send();
    // A frame that waited on the socket would only return at the time-out, done.
    RunFrames(50);
    EXPECT_FALSE(r.IsDone());
    r.Abort();
    RunFrames(1);
    EXPECT_EQ(r.result(), WebRequestResult::Aborted);
    EXPECT_EQ(r.error(), "Request aborted");
}

TEST_F(WebRequestTest, TimeoutEndsTheRequest) {
    SilentPort silent;
    WebRequest r = WebRequest::Get(silent.url("/slow")).SetTimeout(0.3).Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
}

engine::Task<std::string> FetchTwice(std::string first, std::string second) {
    WebRequest a = WebRequest::Get(first).Send();
    co_await a;
    WebRequest b = WebRequest::Get(second).Send();
    co_await b;
    co_return a.text() + "|" + std::to_string(b.responseCode());
}

TEST_F(WebRequestTest, TasksAwaitRequests) {
    auto task = FetchTwice(s_server->url("/version/hello.txt"), s_server->url("/nothing"));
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
        WebRequest copy = r;
        copy.OnCompleted([&status, copy] { status = copy.responseCode(); });
    }
    auto* system = world().GetSystem<engine::WebRequestSystem>();
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(RunUntil([&] { return completed > 0; }));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(system->ActiveCount(), 0u);
}

TEST_F(WebRequestTest, EngineShutdownAbortsWithoutCallbacks) {
    SilentPort silent;
    int callbacks = 0;
    WebRequest r = WebRequest::Get(silent.url("/slow")).Send();
    r.OnCompleted([&callbacks] { ++callbacks; });
    RunFrames(2);
    m_engine.reset();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.result(), WebRequestResult::Aborted);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
    WebRequest r = WebRequest::Post(s_server->url("/q.php"), "x");
    EXPECT_THROW(r.SetRequestHeader("X-A", "b\r\nInjected: 1"), std::invalid_argument);
    EXPECT_THROW(r.SetRequestHeader("X-A\nB", "b"), std::invalid_argument);
    EXPECT_THROW(r.SetRequestHeader("", "b"), std::invalid_argument);
}

TEST(WebRequestWithoutEngine, SendingNeedsAWorld) {
    WebRequest r = WebRequest::Get("http://127.0.0.1:1/");
    EXPECT_THROW(r.Send(), std::logic_error);
}

TEST(DnsTest, ResolvesLoopbackNames) {
    const auto local = engine::Dns::Resolve("localhost");
    EXPECT_TRUE(std::find(local.begin(), local.end(), "127.0.0.1") != local.end() ||
                std::find(local.begin(), local.end(), "::1") != local.end());
    EXPECT_EQ(engine::Dns::Resolve("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_THROW(engine::Dns::Resolve(""), engine::DnsError);
    try {
        engine::Dns::Resolve("bad host name");
        ADD_FAILURE() << "resolved a name with spaces";
    } catch (const engine::DnsError& e) {
        EXPECT_NE(std::string(e.what()).find("bad host name"), std::string::npos);
    }
}

}  // namespace
