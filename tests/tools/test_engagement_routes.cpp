// makeover-server's topic and crash-report routes over real HTTP.
#include "ToolsSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using tools_test::Http;
using tools_test::ReadLines;
using tools_test::ServerProcess;
using tools_test::TempDir;
using Json = nlohmann::json;

// Runs the topic and crash-report routes against a real server process and checks both the HTTP
// answers and the JSON-lines files the server leaves in its data folder. The fixture starts a
// server before each test on fresh root and data folders; the tests then post through one helper
// and read the files straight from disk. The folders belong to the fixture and not to the server,
// so a test can replace the process and see what the next one reads back.
class EngagementRoutesTest : public ::testing::Test {
protected:
    void Start() {
        m_server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--root", m_root.path().string(), "--data", m_data.path().string()});
    }
    void SetUp() override { Start(); }
    tools_test::HttpResult Post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
        return Http({.method = "POST", .url = m_server->url(path), .body = body, .contentType = type});
    }
    std::vector<std::string> Topics(const std::string& token) {
        auto r = Post("/com.tamsel.makeover/topics/list", Json{{"token", token}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return Json::parse(r.body).at("topics").get<std::vector<std::string>>();
    }

    // Members are destroyed in reverse order, so the server object goes before the two folders it
    // was started on.
    TempDir m_root;
    TempDir m_data;
    std::unique_ptr<ServerProcess> m_server;
};

TEST_F(EngagementRoutesTest, TopicsPerTokenSurviveARestart) {
    const std::string app = "/com.tamsel.makeover/topics/";
    EXPECT_EQ(Post(app + "subscribe", R"({"token":"t1","topic":"oz_lang_ko"})").status, 200);
    EXPECT_EQ(Post(app + "subscribe", R"({"token":"t1","topic":"oz_tz_9"})").status, 200);
    EXPECT_EQ(Post(app + "subscribe", R"({"token":"t2","topic":"oz_lang_en"})").status, 200);
    auto r = Post(app + "unsubscribe", R"({"token":"t1","topic":"oz_tz_9"})");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Json::parse(r.body).at("topics"), Json::array({"oz_lang_ko"}));
    // Four accepted changes give four lines: the unsubscribe adds a record of its own and does not
    // remove the earlier one.
    EXPECT_EQ(ReadLines(m_data.path() / "topic_subscriptions.jsonl").size(), 4u);

    // The old server has to go first, because Start() alone would construct the new one before the
    // assignment destroys the old, leaving two on one data folder.
    m_server.reset();
    Start();
    EXPECT_EQ(Topics("t1"), std::vector<std::string>{"oz_lang_ko"});
    EXPECT_EQ(Topics("t2"), std::vector<std::string>{"oz_lang_en"});
    EXPECT_TRUE(Topics("t3").empty());
}

TEST_F(EngagementRoutesTest, BadTopicRequestsAreRefusedAndNotRecorded) {
    struct Case {
        std::string path;
        std::string body;
        long status;
    };
    // With 9000 characters in the topic the body is refused for its size, hence 413 where the
    // other rows expect 400.
    const std::string big(9000, 'a');
    const Case cases[] = {
        {"/com.tamsel.makeover/topics/subscribe", "not json", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"topic":"oz_lang_ko"})", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"token":"t1"})", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"token":"t1","topic":"a/b"})", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"token":"t 1","topic":"ok"})", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"token":"t1","topic":7})", 400},
        {"/com.tamsel.makeover/topics/subscribe", R"({"token":"t1","topic":")" + big + "\"}", 413},
        {"/com%20x/topics/list", R"({"token":"t1"})", 400},
        {"/com.tamsel.makeover/crash/", "", 400},
    };
    for (const Case& c : cases) EXPECT_EQ(Post(c.path, c.body).status, c.status) << c.path << " " << c.body.substr(0, 60);
    EXPECT_TRUE(ReadLines(m_data.path() / "topic_subscriptions.jsonl").empty());
    EXPECT_TRUE(ReadLines(m_data.path() / "crash_reports.jsonl").empty());
}

TEST_F(EngagementRoutesTest, CrashReportsAreRecordedAsTheyCame) {
    // The line breaks and the Korean text must come back unchanged, yet the record may take only
    // one line of the file.
    const std::string report = "crash report\nsignal: 11 SIGSEGV\nlog:\n한국어 줄\n";
    EXPECT_EQ(Post("/com.tamsel.makeover/crash/", report, "text/plain").status, 200);
    const auto lines = ReadLines(m_data.path() / "crash_reports.jsonl");
    // ASSERT ends the test here, since lines[0] below must exist.
    ASSERT_EQ(lines.size(), 1u);
    const Json line = Json::parse(lines[0]);
    EXPECT_EQ(line.at("app_id"), "com.tamsel.makeover");
    EXPECT_EQ(line.at("report"), report);
    EXPECT_EQ(Post("/com.tamsel.makeover/crash/", std::string(300 * 1024, 'x'), "text/plain").status, 413);
}

}  // namespace
