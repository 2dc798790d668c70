// The account endpoints of makeover-server over real HTTP on loopback, with the real database file.
#include "ToolsSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using tools_test::Http;
using tools_test::HttpRequest;
using tools_test::HttpResult;
using tools_test::ReadFile;
using tools_test::ServerProcess;
using tools_test::TempDir;
using tools_test::WriteFile;
using Json = nlohmann::json;

namespace {

// Gives each test its own server on its own scratch folder, so accounts and failed-login counts do
// not carry over between tests. The server is declared after the folder and therefore destroyed
// first, which stops the process before its database files are removed.
class AccountServerTest : public ::testing::Test {
protected:
    // Must be called before any request helper, since they all use the server pointer. The extra
    // arguments come after the defaults; index.txt gives the static root one file with known
    // content.
    void Start(std::vector<std::string> extra = {}) {
        WriteFile(work.path() / "root" / "index.txt", "root");
        std::vector<std::string> args{"--root", (work.path() / "root").string(), "--data", data().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ServerProcess>(args);
    }
    fs::path data() const { return work.path() / "data"; }

    // Takes the body as raw text, so a test can also send something that is not JSON; PostJson is
    // the shortcut for well-formed bodies.
    HttpResult Post(const std::string& path, const std::string& body, std::vector<std::string> headers = {}) {
        return Http(HttpRequest{.method = "POST", .url = server->url(path), .body = body,
                                .contentType = "application/json", .headers = std::move(headers)});
    }
    HttpResult PostJson(const std::string& path, const Json& body) { return Post(path, body.dump()); }
    HttpResult Profile(const std::string& access) {
        return Http(HttpRequest{.url = server->url("/account/profile"), .headers = {"Authorization: Bearer " + access}});
    }
    // Parsing without exceptions turns a malformed body into a discarded value. ErrorOf then
    // throws, because value() works on objects only, and the test fails at that point.
    static Json Body(const HttpResult& result) { return Json::parse(result.body, nullptr, false); }
    static std::string ErrorOf(const HttpResult& result) { return Body(result).value("error", ""); }

    TempDir work;
    std::unique_ptr<ServerProcess> server;
};

// The capitals in the address are deliberate input: answers are expected to carry it in lower
// case.
const Json kParent{{"email", "Parent@Example.org"}, {"password", "gentle-lion-42"}};

}  // namespace

// Follows one account through three sessions: the one from sign-up, a second from login, and a
// third that replaces the second on refresh. Checking the first again near the end shows that
// neither the refresh nor the logout of the others touched it.
TEST_F(AccountServerTest, SignUpLoginRefreshAndLogoutLifecycle) {
    Start();
    auto signup = PostJson("/account/signup", kParent);
    // Fatal on purpose: the lines below index into the parsed body, and indexing a const Json with
    // a missing key is undefined.
    ASSERT_EQ(signup.status, 201) << signup.body;
    const Json session = Body(signup);
    EXPECT_EQ(session["email"], "parent@example.org");
    // Each base64url character carries 6 bits, so 256 bits need 42.67 characters, rounded up to 43
    // without padding.
    EXPECT_EQ(session["access_token"].get<std::string>().size(), 43u);  // 256 bits, base64url
    EXPECT_NE(session["access_token"], session["refresh_token"]);
    EXPECT_EQ(signup.headers["content-type"], "application/json");

    auto profile = Profile(session["access_token"]);
    ASSERT_EQ(profile.status, 200) << profile.body;
    EXPECT_EQ(Body(profile)["user_id"], session["user_id"]);
    EXPECT_EQ(Body(profile)["email"], "parent@example.org");
    // A refresh token is not an access token.
    EXPECT_EQ(Profile(session["refresh_token"]).status, 401);

    // Login is case-blind in the e-mail and opens a second, independent session.
    auto login = PostJson("/account/login", {{"email", "PARENT@example.org"}, {"password", "gentle-lion-42"}});
    ASSERT_EQ(login.status, 200) << login.body;
    const Json second = Body(login);
    EXPECT_EQ(second["user_id"], session["user_id"]);

    // Refresh rotates: the new pair works, the old refresh and access tokens do not.
    auto refreshed = PostJson("/account/refresh", {{"refresh_token", second["refresh_token"]}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    const Json third = Body(refreshed);
    EXPECT_EQ(Profile(third["access_token"]).status, 200);
    EXPECT_EQ(Profile(second["access_token"]).status, 401);
    EXPECT_EQ(PostJson("/account/refresh", {{"refresh_token", second["refresh_token"]}}).status, 401);

    // Logout with the bearer token ends that session only.
    auto logout = Post("/account/logout", "{}", {"Authorization: Bearer " + third["access_token"].get<std::string>()});
    ASSERT_EQ(logout.status, 200) << logout.body;
    EXPECT_EQ(Body(logout)["status"], 0);
    EXPECT_EQ(Profile(third["access_token"]).status, 401);
    // Ending the session by its access token must also kill its refresh token, or the session
    // could be revived.
    EXPECT_EQ(ErrorOf(PostJson("/account/refresh", {{"refresh_token", third["refresh_token"]}})), "invalid_token");
    EXPECT_EQ(Profile(session["access_token"]).status, 200);
    // Logging out with a refresh token in the body works too; twice is an error.
    EXPECT_EQ(PostJson("/account/logout", {{"token", session["refresh_token"]}}).status, 200);
    // The first logout already removed the session, so the same token is now unknown and gives
    // 401.
    EXPECT_EQ(PostJson("/account/logout", {{"token", session["refresh_token"]}}).status, 401);
    EXPECT_EQ(Profile(session["access_token"]).status, 401);
}

TEST_F(AccountServerTest, DatabaseHoldsOnlyAnArgon2idHashAndTokenDigests) {
    Start();
    auto signup = PostJson("/account/signup", kParent);
    ASSERT_EQ(signup.status, 201);
    const Json session = Body(signup);
    // The process has to be gone before its files are read, so that nothing is still writing them.
    server->Stop(SIGTERM);

    std::string everything;
    // Joins the bytes of every file in the data folder, so a secret left in a side file is caught
    // as well as one in the database.
    for (const auto& entry : fs::directory_iterator(data())) everything += ReadFile(entry.path());
    // Finding the hash marker also shows that the search had real data; on an empty string the
    // three absence checks below would pass without proving anything.
    EXPECT_NE(everything.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(everything.find("gentle-lion-42"), std::string::npos);
    EXPECT_EQ(everything.find(session["access_token"].get<std::string>()), std::string::npos);
    EXPECT_EQ(everything.find(session["refresh_token"].get<std::string>()), std::string::npos);
    // WAL mode leaves its side files beside the database.
    EXPECT_TRUE(fs::exists(data() / "accounts.sqlite3"));
}

TEST_F(AccountServerTest, BadRequestsGetJsonErrorsWithFittingStatus) {
    Start();
    ASSERT_EQ(PostJson("/account/signup", kParent).status, 201);
    struct Case {
        const char* path;
        std::string body;
        long status;
        const char* error;
    };
    // Bodies are stored as text because some are broken on purpose, such as the cut-off object.
    // The 20000 blanks are not valid JSON either, yet 413 is expected rather than 400, so the size
    // has to be judged before the content.
    const std::vector<Case> cases{
        {"/account/signup", Json{{"email", "not-an-email"}, {"password", "secret-pw"}}.dump(), 400, "invalid_email"},
        {"/account/signup", Json{{"email", "a@b"}, {"password", "secret-pw"}}.dump(), 400, "invalid_email"},
        {"/account/signup", Json{{"email", "kid@example.org"}, {"password", ""}}.dump(), 400, "invalid_password"},
        {"/account/signup", Json{{"email", "kid@example.org"}, {"password", std::string(129, 'x')}}.dump(), 400,
         "invalid_password"},
        {"/account/signup", Json{{"email", "PARENT@example.org"}, {"password", "another-pw"}}.dump(), 409,
         "email_taken"},
        {"/account/signup", Json{{"email", "kid@example.org"}}.dump(), 400, "bad_request"},
        {"/account/signup", Json{{"email", 7}, {"password", "secret-pw"}}.dump(), 400, "bad_request"},
        {"/account/login", "[1, 2]", 400, "bad_request"},
        {"/account/login", "{\"email\": ", 400, "bad_request"},
        {"/account/login", Json{{"email", "nobody@example.org"}, {"password", "secret-pw"}}.dump(), 401,
         "wrong_credentials"},
        {"/account/refresh", Json{{"refresh_token", "made-up"}}.dump(), 401, "invalid_token"},
        {"/account/login", std::string(20000, ' '), 413, "body_too_large"},
    };
    for (const auto& c : cases) {
        auto result = Post(c.path, c.body);
        // Only the first 60 characters go into the failure message, which keeps the 20000-byte
        // body out of the log.
        EXPECT_EQ(result.status, c.status) << c.path << " " << c.body.substr(0, 60);
        EXPECT_EQ(ErrorOf(result), c.error) << c.path << " " << c.body.substr(0, 60);
        EXPECT_FALSE(Body(result).value("message", "").empty());
    }
    // Sends the Authorization header with nothing after "Bearer ".
    EXPECT_EQ(Profile("").status, 401);
    // Nothing half-stored: the refused sign-ups left no account behind.
    EXPECT_EQ(PostJson("/account/login", {{"email", "kid@example.org"}, {"password", "secret-pw"}}).status, 401);
}

TEST_F(AccountServerTest, RepeatedFailedLoginsForOneEmailAreSlowedDown) {
    Start();
    ASSERT_EQ(PostJson("/account/signup", kParent).status, 201);
    // Uses the same address as the account, so that these failures and the later correct logins
    // fall under one count.
    const Json wrong{{"email", kParent["email"]}, {"password", "not-the-password"}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PostJson("/account/login", wrong).status, 401) << i;
    // The fourth failure starts a wait; within it even the right password is refused.
    EXPECT_EQ(PostJson("/account/login", wrong).status, 401);
    auto refused = PostJson("/account/login", kParent);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(ErrorOf(refused), "too_many_attempts");
    // Indexing the map creates an empty string when the header is absent, so a missing Retry-After
    // fails this check instead of throwing.
    EXPECT_FALSE(refused.headers["retry-after"].empty());
    // Another e-mail is not held up.
    EXPECT_EQ(PostJson("/account/signup", {{"email", "other@example.org"}, {"password", "other-pw-1"}}).status, 201);
    EXPECT_EQ(PostJson("/account/login", {{"email", "other@example.org"}, {"password", "other-pw-1"}}).status, 200);
    // After the wait the right password gets in, and that clears the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // Success, one failure, success again: had the count survived the first success, the failure
    // in between would be the fifth and the last login would meet a new wait.
    EXPECT_EQ(PostJson("/account/login", kParent).status, 200);
    EXPECT_EQ(PostJson("/account/login", wrong).status, 401);
    EXPECT_EQ(PostJson("/account/login", kParent).status, 200);
}

TEST_F(AccountServerTest, ExpiredAccessTokensAreRefusedAndTheRefreshTokenStillWorks) {
    Start({"--access-token-seconds", "1"});
    const Json session = Body(PostJson("/account/signup", kParent));
    // Stops here if sign-up failed, because the const lookups below need the members to exist.
    ASSERT_TRUE(session.contains("access_token"));
    EXPECT_EQ(session["expires_in"], 1);
    // Sleeps well past the one-second lifetime, so rounding to whole seconds cannot keep the token
    // alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(ErrorOf(Profile(session["access_token"])), "invalid_token");
    auto refreshed = PostJson("/account/refresh", {{"refresh_token", session["refresh_token"]}});
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(Profile(Body(refreshed)["access_token"]).status, 200);
    // A token issued late in a second still lives its whole second: refreshed just before a second
    // turns and used just after it.
    using namespace std::chrono;
    // Tells how far the wall clock is into the current second, 0 up to just under 1000 ms.
    const auto intoSecond = [] { return system_clock::now().time_since_epoch() % seconds(1); };
    while (intoSecond() < milliseconds(900)) std::this_thread::sleep_for(milliseconds(5));
    // Suppose this runs at 10.90 s. An expiry computed as the whole second plus one would be 11,
    // and the token would be refused at 11.05, after only 150 ms. The profile request below must
    // still succeed.
    auto late = PostJson("/account/refresh", {{"refresh_token", Body(refreshed)["refresh_token"]}});
    ASSERT_EQ(late.status, 200);
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(Profile(Body(late)["access_token"]).status, 200);
}

TEST_F(AccountServerTest, ServesTheLinkedPagesAsHtml) {
    Start();
    for (const char* page : {"profile", "terms", "terms-app", "privacy", "licenses", "more-apps"}) {
        auto result = Http(HttpRequest{.url = server->url(std::string("/account/pages/") + page)});
        EXPECT_EQ(result.status, 200) << page;
        EXPECT_EQ(result.headers["content-type"], "text/html; charset=utf-8") << page;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // that does not search the page.
        EXPECT_EQ(result.body.rfind("<!DOCTYPE html>", 0), 0u) << page;
    }
    // An unknown page under the same path answers with the JSON error form, not with HTML.
    auto missing = Http(HttpRequest{.url = server->url("/account/pages/nothing")});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(ErrorOf(missing), "not_found");
    // Static files are still served beside the account routes.
    EXPECT_EQ(Http(HttpRequest{.url = server->url("/index.txt")}).body, "root");
}
