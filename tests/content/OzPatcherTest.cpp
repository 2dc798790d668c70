// The patcher against the real loopback server (the build's own version files and data lists) and
// against a small server that misbehaves on purpose: stored copies, offline starts, relative
// addresses, the update notice, and every kind of bad answer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "content/OzPatchDataContainer.h"
#include "content/OzPatcherDataParsor.h"
#include "content/OzPatcherLocalFileManager.h"
#include "content/OzPatcherModule.h"
#include "platform/Application.h"
#include "platform/StaticCoroutine.h"
#include "platform/native/NativeUI.h"
#include "platform/network/Url.h"
#include "services/device/OzSettingAppInfomation.h"

namespace {

namespace fs = std::filesystem;
using namespace Tamsel::Util::Patcher;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// Used as a path on the server and as a path under its root. Its folder, app/version/, is also the
// base against which a relative data list address is resolved.
constexpr const char* kVersionPath = "app/version/com.tamsel.makeover_phone";

/// Answers every request with one canned reply, or never (hang), until destroyed.
class MisbehavingServer {
public:
    // When hang is set, status and body are ignored and no byte is sent.
    struct Reply {
        int status = 200;
        std::string body;
        bool hang = false;
    };

    // The port stays zero for bind, so the system picks a free one and getsockname reads it back.
    // The socket already listens before the thread starts, so base() can be used as soon as the
    // constructor returns: early connections wait in the queue.
    MisbehavingServer() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_fd, 16);
        m_thread = std::thread([this] { Serve(); });
    }
    // The flag is set first, so that a hanging reply leaves its wait. The shutdown makes a blocked
    // accept return with an error, and the join keeps the members alive until the thread that uses
    // them has ended.
    ~MisbehavingServer() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    // Counts for requests that are answered from now on. A reply that Serve has already copied
    // goes out unchanged.
    void Set(Reply reply) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    // Handles one connection after another on the server's thread. A hanging reply therefore
    // blocks all later connections until the server is destroyed.
    void Serve() {
        while (!m_stop) {
            const int c = accept(m_fd, nullptr, nullptr);
            // This is the normal way out: the destructor's shutdown makes accept fail.
            if (c < 0) return;
            char buf[4096];
            std::string request;
            // The blank line that ends the headers can be split over two reads, so the search runs
            // over everything received so far. What was asked for is never looked at.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            Reply r;
            {
                std::lock_guard lock(m_mutex);
                // The reply is copied under the lock and sent without it. Otherwise a hanging
                // reply would keep Set waiting until the server's end.
                r = m_reply;
            }
            if (r.hang) {
                while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                // The length is that of the body, 4 for "oops", so the client gets a well-formed
                // answer and stumbles only over what the case is about. Each connection carries a
                // single reply.
                std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                                   std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
                // A client that has given up may have closed its end already. Without
                // MSG_NOSIGNAL, writing to it could raise SIGPIPE and end the whole test program.
                send(c, head.data(), head.size(), MSG_NOSIGNAL);
                send(c, r.body.data(), r.body.size(), MSG_NOSIGNAL);
            }
            close(c);
        }
    }
    int m_fd = -1;
    int m_port = 0;
    // Written by the destructor's thread and read by Serve without the mutex, hence atomic.
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Reply m_reply;
    std::thread m_thread;
};

// Sets the flag only after the inner routine has run to its end. A routine that waits forever
// leaves it false, and that is how Patch tells the fatal path from a finished one.
engine::Routine RunToEnd(engine::Routine r, bool* done) {
    co_await std::move(r);
    *done = true;
}

// Nearly everything the patcher works with is static: the parsed data, the probe, the timeout, the
// quit flag, the dialog policy. The fixture resets it so that the tests do not depend on their
// order.
class OzPatcherTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        OzPatchDataContainer::Reset();
        OzPatcherModule::strVersionFileText.clear();
        OzPatcherModule::SetProbe({});
        // Shorter than the 20 seconds Patch waits by default, so a single request that times out
        // ends before the waiting does.
        OzPatcherLocalFileManager::requestTimeoutSeconds = 10;
        engine::Application::ResetQuit();
        engine::NativeUI::SetPolicy(engine::DialogPolicy::Ok);
    }
    void TearDown() override {
        // The override has to go before Reload, or the settings would be read again with this
        // test's server in them.
        OzSettingAppInfomation::ClearServerOverride();
        OzSettingAppInfomation::Reload();
        OzPatcherModule::SetProbe({});
        // A test's answer hook can refer to the test's local variables, which are gone by now, so
        // it must not stay installed.
        engine::NativeUI::SetAnswerHook({});
        TestWorld::TearDown();
    }
    // Reload follows the override so that the settings in use are built from it.
    void UseServer(const std::string& base) {
        OzSettingAppInfomation::SetServerOverride(base);
        OzSettingAppInfomation::Reload();
    }
    /// Runs the whole patcher; false when it did not end (the fatal path).
    bool Patch(double seconds = 20) {
        bool done = false;
        StaticCoroutine::StartStaticCoroutine(RunToEnd(OzPatcherModule::OzPatchInit(), &done));
        // Returns as soon as the flag is set. A start expected not to finish costs the full time
        // given, which is why that test passes a short one.
        return addressables_test::RunUntil(engine(), [&] { return done; }, seconds);
    }
    fs::path Stored(const char* name) const { return dataDir() / "my_app_data" / name; }

    /// The build's own served files, so the test reads what a player gets.
    static fs::path ServedRoot() { return fs::path(MAKEOVER_SERVER_ROOT); }
};

// Runs two starts on one data folder, the first with the server and the second without. Both must
// yield the same list of bundles.
TEST_F(OzPatcherTest, OnlineStartStoresBothFilesAsServedAndResolvesRelativeAddresses) {
    addressables_test::ContentServer server;
    fs::copy(ServedRoot() / "app", server.root() / "app", fs::copy_options::recursive);
    fs::copy(ServedRoot() / "list", server.root() / "list", fs::copy_options::recursive);
    UseServer(server.base());
    ASSERT_TRUE(Patch()) << LogText();

    // Compared as text, not as parsed JSON: the stored copy must be the served file unchanged,
    // without reformatting.
    EXPECT_EQ(testing_support::ReadFile(Stored("version_data.json")),
              testing_support::ReadFile(server.root() / kVersionPath));
    EXPECT_EQ(testing_support::ReadFile(Stored("list_data.json")), testing_support::ReadFile(server.root() / "list/phone.json"));
    ASSERT_TRUE(OzPatchDataContainer::joAppInfo);
    ASSERT_TRUE(OzPatchDataContainer::joEventListData);
    EXPECT_TRUE(OzPatchDataContainer::joEventListData->is_array());
    ASSERT_TRUE(OzPatchDataContainer::lstDLCInfo) << LogText();
    // The list names the build's bundles by relative addresses: each lands on this server.
    for (const auto& item : *OzPatchDataContainer::lstDLCInfo) {
        // The added "/" makes sure that the match ends with the port: without it, port 8080 would
        // also match an address on port 80801.
        EXPECT_EQ(item.downloadURL.rfind(server.base() + "/", 0), 0u) << item.downloadURL;
        EXPECT_EQ(item.downloadURL.find(".."), std::string::npos) << item.downloadURL;
        EXPECT_EQ(item.checksum.size(), 64u);
    }
    EXPECT_FALSE(HasLineContaining("[Exception]")) << LogText();

    // A later start without the server: the stored copies are read and parsed the same way.
    const auto firstList = *OzPatchDataContainer::lstDLCInfo;
    server.Stop();
    // Emptied so that what is found afterwards can come only from the second run. The list to
    // compare with was copied beforehand.
    OzPatchDataContainer::Reset();
    ASSERT_TRUE(Patch()) << LogText();
    ASSERT_TRUE(OzPatchDataContainer::lstDLCInfo);
    EXPECT_EQ(*OzPatchDataContainer::lstDLCInfo, firstList);
    // A missing server is fatal only when there is no stored copy to read.
    EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(OzPatcherTest, FirstStartWithoutServerShowsTheFatalDialogAndQuitsOnConfirmation) {
    // Nothing is expected to listen on port 1, so the request fails, and the fresh data folder
    // holds no copy to use instead.
    UseServer("http://127.0.0.1:1");
    EXPECT_FALSE(Patch(1.0));  // the boot waits on the title
    EXPECT_TRUE(HasLineContaining("[NativePopup] show:")) << LogText();
    // The policy set in SetUp confirms the dialog without a player, and the confirmation is what
    // asks the application to quit.
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_FALSE(fs::exists(Stored("version_data.json")));
}

TEST_F(OzPatcherTest, BadAnswersNeverReplaceTheStoredCopyAndNeverHang) {
    MisbehavingServer bad;
    UseServer(bad.base());
    // Makes the hanging case end after half a second instead of ten.
    OzPatcherLocalFileManager::requestTimeoutSeconds = 0.5;
    const std::string good = R"({"version": 3, "notice": "", "app_info": {"version": "1.0", "force_update": 0},
                                "listdata": {"url": "list.json"}, "event": []})";
    // The stored copy has to be there first. Without one, a failed request leads to the fatal
    // dialog, and Patch would not finish.
    testing_support::WriteFile(Stored("version_data.json"), good);

    struct Case {
        const char* what;
        MisbehavingServer::Reply reply;
    };
    // The deep and the huge bodies are valid JSON, so it is their nesting or size that must be
    // refused. The hanging case stands last because the server answers nobody after it.
    const Case cases[] = {
        {"500", {500, "oops", false}},
        {"not JSON", {200, "<html>hello</html>", false}},
        {"empty", {200, "", false}},
        {"a JSON array", {200, "[1, 2, 3]", false}},
        {"too deep", {200, std::string(200, '[') + std::string(200, ']'), false}},
        {"huge", {200, "{\"a\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}", false}},
        {"hanging", {200, "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bad.Set(c.reply);
        engine::Debug::BeginCapture();
        OzPatchDataContainer::Reset();
        ASSERT_TRUE(Patch()) << LogText();
        EXPECT_TRUE(HasLineContaining("[Exception] Network error while request version file - ")) << LogText();
        EXPECT_TRUE(HasLine("[Exception] version text is invailable")) << LogText();
        EXPECT_EQ(testing_support::ReadFile(Stored("version_data.json")), good);
        // The stored file does have an app_info, so this shows that a start with a bad answer does
        // not fall back to parsing the copy; it merely leaves it alone.
        EXPECT_FALSE(OzPatchDataContainer::joAppInfo);
    }
}

TEST_F(OzPatcherTest, OfflineStartsReadTheStoredCopiesAndSurviveTornOrMissingOnes) {
    // A probe that answers false sends the start down the offline path, straight to the stored
    // files.
    OzPatcherModule::SetProbe([] { return false; });
    // Still needed offline: relative addresses in the stored files are resolved against this
    // server's address.
    UseServer("http://127.0.0.1:1");
    // Missing members are absent with one line; the rest is read.
    testing_support::WriteFile(Stored("version_data.json"),
                               R"({"version": 7, "listdata": {"url": "lists/all.json"}, "app_info": {"version": "1"}})");
    // Two of the four items must be dropped: number 5 for its file: address and number 6 for its
    // missing size. Number 7 has an absolute address that is kept as it is.
    testing_support::WriteFile(Stored("list_data.json"), R"({"data": {"album_list": [
        {"album_item_id": 4, "lang": "ko", "data": {"size": 10, "checksum": "ab", "url": "../b/one.zip"}},
        {"album_item_id": 5, "lang": "en", "data": {"size": 10, "checksum": "ab", "url": "file:///etc/passwd"}},
        {"album_item_id": 6, "lang": "en", "data": {"checksum": "ab", "url": "two.zip"}},
        {"album_item_id": 7, "lang": "es", "data": {"size": 3, "checksum": "cd", "url": "https://cdn.example/x.zip"}}]}})");
    ASSERT_TRUE(Patch()) << LogText();
    EXPECT_EQ(OzPatchDataContainer::nAppVersion, 7);
    // All missing top-level members share one line, so a poor file does not flood the log.
    EXPECT_EQ(CountLines(R"([Exception] version file lacks "event", "notice"; treated as absent)"), 1) << LogText();
    EXPECT_TRUE(HasLineContaining(R"("app_info.force_update")")) << LogText();
    ASSERT_TRUE(OzPatchDataContainer::lstDLCInfo) << LogText();
    const auto& items = *OzPatchDataContainer::lstDLCInfo;
    ASSERT_EQ(items.size(), 2u);
    // The list's address is resolved first: lists/all.json against app/version/ gives
    // /app/version/lists/all.json. The item's ../b/one.zip then goes up from lists/, which gives
    // /app/version/b/one.zip.
    EXPECT_EQ(items[0], (OzDLCInfo{4, 10, "ko", "ab", "http://127.0.0.1:1/app/version/b/one.zip"}));
    EXPECT_EQ(items[1].downloadURL, "https://cdn.example/x.zip");
    EXPECT_EQ(CountLines("[Exception] data list: 2 items without id, lang, size, checksum or an http(s) address left out"), 1);

    // A torn stored copy is reported and the boot goes on.
    testing_support::WriteFile(Stored("version_data.json"), R"({"version": 7, "listdata": {"u)");
    OzPatchDataContainer::Reset();
    ASSERT_TRUE(Patch()) << LogText();
    EXPECT_TRUE(HasLine("[Exception] version file is not JSON; nothing read from it")) << LogText();
    // The valid list_data.json from above is still on disk. It is not used, because its address
    // comes from the version file, and nothing could be read from that.
    EXPECT_FALSE(OzPatchDataContainer::lstDLCInfo);

    // A data list address of another scheme is never fetched or read.
    testing_support::WriteFile(Stored("version_data.json"), R"({"listdata": {"url": "ftp://host/list.json"}})");
    OzPatchDataContainer::Reset();
    ASSERT_TRUE(Patch()) << LogText();
    EXPECT_TRUE(HasLine("[Exception] the data list's address is not http(s): ftp://host/list.json")) << LogText();
}

TEST_F(OzPatcherTest, UpdateNoticeComparesMajorVersions) {
    OzPatcherModule::SetProbe([] { return false; });
    UseServer("http://127.0.0.1:1");
    const std::string savedVersion = engine::Application::version;
    struct Case {
        const char* app;
        const char* required;
        int force;
        const char* notice;
        bool popup;
        bool quits;
    };
    // Only the part before the first separator counts. 1.9 is behind 2.5 because 1 < 2, but 2.0 is
    // not, even when forced. "1,0" must not be taken for a newer version either. An empty notice
    // suppresses the popup, and quitting needs both an outdated version and the force flag.
    const Case cases[] = {
        {"1.9", "2.5", 0, "new things", true, false},
        {"2.0", "2.5", 1, "new things", false, false},
        {"1.0.0", "1,0", 1, "", false, false},
        {"1.9", "2.5", 0, "", false, false},
        {"1.2.3", "3", 1, "please update", true, true},
    };
    std::vector<std::string> answered;
    // Records each message and confirms it, so the number of dialogs can be checked as well as the
    // effect of the answer.
    engine::NativeUI::SetAnswerHook([&](const engine::NativeDialog& d) {
        answered.push_back(d.message);
        return engine::DialogAnswer::Positive;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " vs " + c.required);
        engine::Application::version = c.app;
        engine::Application::ResetQuit();
        answered.clear();
        // The notice is written inside app_info here, not at the top level, and it is this one
        // that decides about the popup.
        testing_support::WriteFile(Stored("version_data.json"),
                                   std::string(R"({"app_info": {"version": ")") + c.required +
                                       R"(", "force_update": )" + std::to_string(c.force) + R"(, "notice": ")" +
                                       c.notice + R"("}})");
        OzPatchDataContainer::Reset();
        ASSERT_TRUE(Patch()) << LogText();
        RunFrames(2);  // the headless answer comes a frame later
        EXPECT_EQ(answered.size(), c.popup ? 1u : 0u);
        EXPECT_EQ(engine::Application::quitRequested(), c.quits);
        if (c.quits) {
            ASSERT_FALSE(engine::Application::openedURLs().empty());
            EXPECT_EQ(engine::Application::openedURLs().back(), "market://details?id=com.tamsel.makeover");
        }
    }
    // The version is a static that the fixture does not reset, so the test puts it back itself.
    engine::Application::version = savedVersion;
}

TEST(UrlTest, ReferencesResolveAgainstTheHoldingFile) {
    const std::string base = "http://a/b/c/d;p?q";
    // The base's folder is /b/c/, so "../../g" already reaches the root, and the further steps up
    // in "../../../../g" are dropped. "?y" replaces only the query, an empty reference keeps it,
    // and "//g" takes over just the scheme. Dot segments are removed from absolute addresses too.
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},           {"./g", "http://a/b/c/g"},     {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},              {"//g", "http://g"},           {"?y", "http://a/b/c/d;p?y"},
        {"g?y#s", "http://a/b/c/g?y#s"},   {"", "http://a/b/c/d;p?q"},    {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},          {"../../g", "http://a/g"},     {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},            {"g/../h", "http://a/b/c/h"},  {"https://x:8/y/../z", "https://x:8/z"},
    };
    for (const auto& [ref, want] : cases) EXPECT_EQ(engine::Url::Resolve(base, ref), want) << ref;
    EXPECT_EQ(engine::Url::Resolve("http://h:9/app/version/x_phone", "../../list/phone.json"), "http://h:9/list/phone.json");
    // Here the holding file is only one folder deep. The second ".." has nothing left to remove,
    // so both layouts lead to the same list.
    EXPECT_EQ(engine::Url::Resolve("http://h:9/version/x_phone", "../../list/phone.json"), "http://h:9/list/phone.json");

    EXPECT_TRUE(engine::Url::IsWeb("HTTPS://h/x"));
    // Refused in turn for a wrong scheme (twice), an empty host, a scheme that is no address of a
    // server, a missing scheme, and a port above 65535.
    for (const char* no : {"file:///etc/passwd", "ftp://h/x", "http:///x", "javascript:alert(1)", "h/x", "http://h:99999/"})
        EXPECT_FALSE(engine::Url::IsWeb(no)) << no;
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and they
    // are not part of the host returned.
    const auto hp = engine::Url::HostAndPort("http://[::1]:8080/x");
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->host, "::1");
    EXPECT_EQ(hp->port, 8080);
    // No port is given, so the default of https applies, and the user part before the "@" must not
    // disturb the parsing.
    EXPECT_EQ(engine::Url::HostAndPort("https://user@h/x")->port, 443);
}

}  // namespace
