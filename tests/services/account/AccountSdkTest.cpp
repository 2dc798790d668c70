// The account SDK's flows through its own screens against the real account service.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "AccountFixture.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Text.h"
#include "services/account/AccountClient.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/OzTIDWrapper.h"
#include "services/account/TIDAnswers.h"
#include "services/account/TIDScreens.h"
#include "services/account/TIDWrapper.h"
#include "services/account/TamselID.h"

namespace account_test {

namespace fs = std::filesystem;
using Kestrano::Tid::MakeAnswer;
using Kestrano::Tid::MembershipManager;
using Kestrano::Tid::StatusResultData;
using Kestrano::Tid::TamselID;
using Kestrano::Tid::TIDCallbackResult;

namespace {

const std::string kEmail = "parent@example.org";
const std::string kPassword = "Gentle-lion_42";

// Gives a marker text instead of following a null pointer. The wait conditions call this on each
// poll, when the screen may already be closed, and then the comparison simply fails and the marker
// shows up in the failure output.
std::string Message(Kestrano::Tid::TIDScreen* screen) {
    return screen && screen->message ? screen->message->text : "<no screen>";
}

// Messages come in the contents language.
std::string Text(const std::string& key) { return Kestrano::Tid::TIDText(key); }

// A port that accepts connections and never answers: the service hangs.
class SilentPort {
public:
    // Listens but does not call accept. The kernel completes the TCP handshake from the backlog,
    // so a client connects and sends its request normally, then waits for a reply that does not
    // come. Only the client's own timeout ends such a call.
    SilentPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialising leaves sin_port at 0, which tells the kernel to pick a free port. That
        // keeps test runs from colliding over a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        // getsockname reads this as the buffer size and writes the real size back, so it must be
        // set before the call. The call is how the port chosen by the kernel becomes known.
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_fd); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A service that answers every request with the same body and status.
class FixedAnswerServer {
public:
    FixedAnswerServer(int status, std::string body) {
        // Status and body are captured by value because the constructor's parameters are gone by
        // the time requests arrive on the server's threads. The pattern covers any path, but the
        // handler is registered for POST.
        m_server.Post(".*", [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
        // The port is bound on the constructing thread, so m_port is set before the listener
        // thread exists and base() can be called as soon as the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // The thread captures this, so the object has to stay at one address until the destructor
        // joins. The loop that follows holds the constructor back until the server accepts
        // requests, so a test cannot reach it too early.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // stop() makes listen_after_bind return, which lets join finish. Without the join, destroying
    // a thread that is still joinable would terminate the whole test program.
    ~FixedAnswerServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace

TEST_F(AccountTest, SignUpThroughTheKeyboardStoresAProtectedSessionAndNoSecretAnywhere) {
    // An empty optional means the callback has not run yet, which a plain result could not tell
    // from a failed answer. The callback writes through a reference, so this variable must outlive
    // the request.
    std::optional<TIDCallbackResult> result;
    MembershipManager::Signup([&](const TIDCallbackResult& r) { result = r; });
    RunFrames(1);
    ASSERT_NE(Screen("signup"), nullptr);
    TypeOnKeys("signup", 0, kEmail);
    TypeOnKeys("signup", 1, kPassword);
    EXPECT_EQ(Screen("signup")->fields[0]->value, kEmail);
    // The password is drawn as one dot per character.
    EXPECT_EQ(Screen("signup")->fields[1]->label->text.find(kPassword), std::string::npos);
    // From here the answer depends on the service, so frames are run until the callback fills the
    // result rather than for a fixed number.
    ASSERT_TRUE(Press("signup", "panel/btn_ok"));
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));

    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->accessToken.size(), 43u);
    EXPECT_TRUE(MembershipManager::IsAuthorized());
    EXPECT_EQ(MembershipManager::UserEmail(), kEmail);
    EXPECT_GT(MembershipManager::UserId(), 0);
    // The callback can arrive before the screen is gone, so two more frames run before the test
    // looks for it and for leftover pending requests.
    RunFrames(2);
    EXPECT_EQ(Screen("signup"), nullptr);
    EXPECT_EQ(MembershipManager::PendingCount(), 0u);

    const fs::path file = TamselID::SessionFilePath();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries. 0600 lets the owner alone read
    // and write the file, and 0700 below keeps other users out of its directory.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string stored = testing_support::ReadFile(file);
    // The refresh token is the one secret the file has to hold, since the next start signs in with
    // it. Finding it also proves that the right file was read, which gives the two absence checks
    // below their meaning.
    EXPECT_NE(stored.find(MembershipManager::RefreshToken()), std::string::npos);
    EXPECT_EQ(stored.find(kPassword), std::string::npos);
    EXPECT_EQ(stored.find(result->accessToken), std::string::npos);

    // The log is held to a stricter rule than the session file: the refresh token must be absent
    // here as well.
    const std::string log = LogText();
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(result->accessToken), std::string::npos);
    EXPECT_EQ(log.find(MembershipManager::RefreshToken()), std::string::npos);
}

// The title refreshes at its start and again before the menu: the service is asked once, the
// answer written once, for a signed-in start and a signed-out one.
TEST_F(AccountTest, TheTitlesSecondRefreshAsksNothingNew) {
    using Tamsel::Tid::OzTIDWrapper;
    // Counts how often a text occurs in the whole log so far. The counts add up over the test, so
    // later expectations include the lines from earlier steps.
    auto lines = [this](const std::string& what) {
        const std::string log = LogText();
        int n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    TamselID::getInstance().Load();  // a new start: the refresh token only
    Setup(server->base());
    const std::string stored = MembershipManager::RefreshToken();

    // No frame runs between these two calls, so the second arrives while the first is still
    // unanswered and has to join it rather than send its own request.
    OzTIDWrapper::OnGetRefreshToken();
    OzTIDWrapper::OnGetRefreshToken();  // while the first is on its way
    // Waits for either outcome, True or False, so a failed refresh ends the wait at once and is
    // then caught by the comparisons below.
    ASSERT_TRUE(RunUntil([&] { return lines("success = ") > 0; }));
    const std::string rotated = MembershipManager::RefreshToken();
    EXPECT_NE(rotated, stored);
    OzTIDWrapper::OnGetRefreshToken();  // step 9: the tokens are fresh
    // There is no event to wait for when nothing should happen, so thirty frames give an unwanted
    // second request time to show itself in the log or in a changed token.
    RunFrames(30);
    EXPECT_EQ(lines("success = True"), 1);
    EXPECT_EQ(MembershipManager::RefreshToken(), rotated);

    // Clearing the session turns the same object into a signed-out start, whose first refresh has
    // to log a failure.
    TamselID::getInstance().Clear();
    OzTIDWrapper::OnGetRefreshToken();
    ASSERT_TRUE(RunUntil([&] { return lines("success = False") > 0; }));
    OzTIDWrapper::OnGetRefreshToken();
    RunFrames(30);
    // Two in total: the one "success = True" from the signed-in part and the one "success = False"
    // from the signed-out part. A third would mean that the last call was answered anew.
    EXPECT_EQ(lines("success = "), 2);
}

// The steps build on each other: the stored session is loaded, refreshed, kept after "no", ended
// after "yes", and finally replaced by a new sign-in with the same account.
TEST_F(AccountTest, ANewStartIsSignedInRefreshesAndLogsOutForGood) {
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    const std::string oldRefresh = MembershipManager::RefreshToken();

    // The next start reads the stored session.
    TamselID::getInstance().Load();
    // Loading alone is enough to be signed in: the two checks below run before any frame, so the
    // state and the e-mail come from the stored session and not from a reply.
    Setup(server->base());
    EXPECT_TRUE(MembershipManager::IsAuthorized());
    EXPECT_EQ(MembershipManager::UserEmail(), kEmail);

    std::optional<TIDCallbackResult> fresh;
    MembershipManager::PerformActionWithFreshTokens([&](const TIDCallbackResult& r) { fresh = r; });
    ASSERT_TRUE(RunUntil([&] { return fresh.has_value(); }));
    EXPECT_TRUE(fresh->success);
    // The token is replaced on refresh, so a copy taken earlier is out of date. That is why the
    // logout part below reads it again instead of reusing oldRefresh.
    EXPECT_NE(MembershipManager::RefreshToken(), oldRefresh);  // rotated

    // The logout question: "no" keeps the account, "yes" ends the session on the service too.
    std::optional<StatusResultData> status;
    MembershipManager::ShowLogoutConfirmPopupIfNeed([&](const StatusResultData& s) { status = s; });
    ASSERT_TRUE(Press("logout", "panel/btn_no"));
    ASSERT_TRUE(status.has_value());
    // Status 1 reports that the user stayed signed in, and 0 further down that the logout was
    // carried out.
    EXPECT_EQ(status->status, 1);
    EXPECT_TRUE(MembershipManager::IsAuthorized());

    // The wait below ends as soon as status holds a value, so the answer to "no" has to be removed
    // first or it would be taken for the answer to "yes".
    status.reset();
    // Copied while the session still exists, because the logout removes it from the client and the
    // token is needed once more to question the service.
    const std::string refresh = MembershipManager::RefreshToken();
    MembershipManager::ShowLogoutConfirmPopupIfNeed([&](const StatusResultData& s) { status = s; });
    RunFrames(1);
    ASSERT_TRUE(Press("logout", "panel/btn_yes"));
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(status->status, 0);
    EXPECT_FALSE(MembershipManager::IsAuthorized());
    EXPECT_FALSE(fs::exists(TamselID::SessionFilePath()));

    std::optional<Kestrano::Tid::ServiceReply> reply;
    // Calls the client directly, past MembershipManager, with the token from before the logout.
    // The code invalid_token shows that the service itself ended the session; deleting the local
    // file would not have been enough to get this answer.
    Kestrano::Tid::TIDWrapper::client().Refresh(refresh, [&](const Kestrano::Tid::ServiceReply& r) { reply = r; });
    ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->code, "invalid_token");

    // Signed in again with the same account.
    auto login = Credentials("login", "PARENT@example.org", kPassword);
    EXPECT_TRUE(login.success);
    EXPECT_EQ(MembershipManager::UserEmail(), kEmail);
}

// The injected text is one string handled in order: the extra x is typed and removed by the
// backspace, Tab moves to the password field and Return submits. If the target field were chosen
// once per frame, the password would end up in the e-mail field and the sign-in would fail.
TEST_F(AccountTest, AWindowKeyboardTypesIntoTheRightFieldsEvenWhenOneFrameHoldsManyKeys) {
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    // Signs out on the client while the account stays on the service, so the login below has
    // something to match.
    TamselID::getInstance().Clear();
    std::optional<TIDCallbackResult> result;
    MembershipManager::Login([&](const TIDCallbackResult& r) { result = r; });
    RunFrames(1);
    // A slow frame: the whole e-mail, a mistake taken back, Tab, the password and Return at once.
    engine::Input::InjectText(kEmail + "x\b\t" + kPassword + "\r");
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->success);
    EXPECT_EQ(MembershipManager::UserEmail(), kEmail);
}

TEST_F(AccountTest, RefusedInputIsExplainedOnTheScreenAndTheScreenStaysForAnotherTry) {
    // The account must exist before the cases run: the "taken" case needs a registered address,
    // and the wrong-password case needs one that differs in the password alone.
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    TamselID::getInstance().Clear();

    struct Case {
        const char* kind;
        std::string email;
        std::string password;
        const char* messageKey;
    };
    // The two password cases for sign-up sit on both sides of the accepted length: "short" has 5
    // characters, and 128 times x plus y makes 129. An empty e-mail or password is refused with
    // the same message as a badly formed one.
    const std::vector<Case> cases{
        {"signup", "not-an-email", kPassword, "tid_error_email"},
        {"signup", "kid@example.org", "short", "tid_error_password"},
        {"signup", "kid@example.org", std::string(128, 'x') + "y", "tid_error_password"},
        {"signup", kEmail, "another-password", "tid_error_taken"},
        {"login", kEmail, "wrong-password", "tid_error_credentials"},
        {"login", "", kPassword, "tid_error_email"},
        {"login", kEmail, "", "tid_error_password"},
    };
    for (const Case& c : cases) {
        std::optional<TIDCallbackResult> result;
        auto callback = [&](const TIDCallbackResult& r) { result = r; };
        // kind is a C string, so it is compared through std::string; comparing two pointers would
        // test addresses rather than the text.
        c.kind == std::string("signup") ? MembershipManager::Signup(callback) : MembershipManager::Login(callback);
        RunFrames(1);
        // The pointer is used just for filling in the fields. After the button press the screen is
        // looked up by name again, so a screen that closed reads as the marker text instead of a
        // dangling pointer.
        auto* screen = Screen(c.kind);
        ASSERT_NE(screen, nullptr) << c.kind;
        screen->fields[0]->Type(c.email);
        screen->fields[1]->value = c.password;  // past the field's own length cap
        ASSERT_TRUE(Press(c.kind, "panel/btn_ok"));
        const std::string expected = Text(c.messageKey);
        EXPECT_TRUE(RunUntil([&] { return Message(Screen(c.kind)) == expected; }, 10))
            << c.email << " / " << c.password.size() << ": " << Message(Screen(c.kind));
        // A refusal is not an answer to the game: the callback stays unused while the screen is
        // open and runs when the user cancels.
        EXPECT_FALSE(result.has_value());
        // Giving up is the failed answer; nothing was stored.
        ASSERT_TRUE(Press(c.kind, "panel/btn_cancel"));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->success);
        EXPECT_FALSE(MembershipManager::IsAuthorized());
        EXPECT_FALSE(fs::exists(TamselID::SessionFilePath()));
        // Lets the cancelled screen go away before the next case, which may open a screen of the
        // same kind and looks it up by name.
        RunFrames(2);
    }
    EXPECT_EQ(MembershipManager::PendingCount(), 0u);
}

TEST_F(AccountTest, AServiceThatIsDownHangsOrTalksNonsenseFailsTheCallbackWithAMessage) {
    SilentPort hanging;
    // The JSON is cut off before its closing brace and comes with status 200, so the failure has
    // to be found by parsing the body, not by looking at the status.
    FixedAnswerServer garbage(200, "{\"user_id\": \"seven\"");
    // The body is not JSON either, yet the expected message is the server error: the status is
    // judged before the body.
    FixedAnswerServer broken(503, "<html>down</html>");
    // The address is kept before the server stops, so the first case calls a port where nothing
    // listens any more and the connection is refused instead of hanging.
    const std::string down = server->base();
    server->Stop();
    struct Case {
        std::string base;
        const char* messageKey;
    };
    for (const Case& c : std::vector<Case>{{down, "tid_error_offline"},
                                           {hanging.base(), "tid_error_timeout"},
                                           {garbage.base(), "tid_error_malformed"},
                                           {broken.base(), "tid_error_server"}}) {
        // The short timeout matters for the silent port, where nothing but the timeout ends the
        // request. Setting up again also points the client at the address of this case.
        Setup(c.base, /*timeout=*/1);
        std::optional<TIDCallbackResult> result;
        MembershipManager::Login([&](const TIDCallbackResult& r) { result = r; });
        RunFrames(1);
        Screen("login")->fields[0]->Type(kEmail);
        Screen("login")->fields[1]->Type(kPassword);
        ASSERT_TRUE(Press("login", "panel/btn_ok"));
        const std::string expected = Text(c.messageKey);
        // The message has to be checked before the result, because this screen closes by itself
        // after showing it. Waiting for the callback first could find the screen already gone.
        EXPECT_TRUE(RunUntil([&] { return Message(Screen("login")) == expected; }, 10))
            << c.base << ": " << Message(Screen("login"));
        // Nothing to correct: the screen closes by itself and the game gets its failed answer.
        ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 10)) << c.base;
        EXPECT_FALSE(result->success);
        EXPECT_FALSE(MembershipManager::IsAuthorized());
        RunFrames(2);
        EXPECT_EQ(Screen("login"), nullptr);
    }
}

TEST_F(AccountTest, ARevokedSessionSignsOutOnTheProfileAndOnFreshTokens) {
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    // The session ends elsewhere (the service revokes it).
    auto revoke = tools_test::Http(tools_test::HttpRequest{
        .method = "POST", .url = server->base() + "/account/logout",
        .body = nlohmann::json{{"token", MembershipManager::RefreshToken()}}.dump(), .contentType = "application/json"});
    // The logout went to the service as a plain HTTP request, past the SDK. The client therefore
    // still holds its tokens and believes it is signed in, and learns the truth from its next
    // call.
    ASSERT_EQ(revoke.status, 200);

    std::optional<TIDCallbackResult> result;
    MembershipManager::ShowProfilePage([&](const TIDCallbackResult& r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->success);
    EXPECT_FALSE(MembershipManager::IsAuthorized());
    // The revoked session is discovered before the page is shown, so the user gets a failed answer
    // and no empty profile.
    EXPECT_EQ(Screen("profile"), nullptr);

    result.reset();
    MembershipManager::PerformActionWithFreshTokens([&](const TIDCallbackResult& r) { result = r; });
    // No frames are run before this check: with the session gone, the callback has to run inside
    // the call itself.
    ASSERT_TRUE(result.has_value());  // nothing to refresh: answered at once
    EXPECT_FALSE(result->success);
}

TEST_F(AccountTest, TheProfileShowsTheAccountAndItsPageIsBehindTheGate) {
    ASSERT_TRUE(Credentials("signup", kEmail, kPassword).success);
    std::optional<TIDCallbackResult> result;
    MembershipManager::ShowProfilePage([&](const TIDCallbackResult& r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return Screen("profile") != nullptr; }));
    auto* email = Kestrano::Tid::FindScreen("profile")->gameObject().transform().Find("panel/txt_email");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->gameObject().GetComponent<engine::Text>()->text, kEmail);

    // The list of opened addresses may already hold entries, so the test compares against its size
    // at this point rather than expecting exactly one.
    const auto opened = engine::Application::openedURLs().size();
    ASSERT_TRUE(Press("profile", "panel/btn_page"));
    // Pressing the page button opens the gate first. The address is added to the list once the
    // gate has been answered correctly.
    ASSERT_NE(Screen("kidslock"), nullptr);
    AnswerGate(true);
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), server->base() + "/account/pages/profile");

    // The profile screen is still there after the gate and the page, and its own button is what
    // completes the original request with success.
    ASSERT_TRUE(Press("profile", "panel/btn_ok"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->success);
}

TEST_F(AccountTest, RequestIdsAreGuidsAndOnlyTheirOwnAnswerRunsACallback) {
    // The fixed 4 at the start of the third group and the 8, 9, a or b at the start of the fourth
    // are the version and variant marks of a random UUID.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = MembershipManager::NewRequestId(), b = MembershipManager::NewRequestId();
    EXPECT_TRUE(std::regex_match(a, guid)) << a;
    EXPECT_NE(a, b);

    int calls = 0;
    // Starts as true so that the false expected at the end can come from nowhere but the callback.
    bool passed = true;
    MembershipManager::ShowKidsLock([&](const Kestrano::Tid::BooleanResultData& data) {
        ++calls;
        passed = data.result;
    });
    ASSERT_EQ(MembershipManager::PendingCount(), 1u);
    // Answers for other requests, and texts that are not answers, change nothing.
    MembershipManager::OnBooleanResultCallback(MakeAnswer("another-id", R"({"result": true})"));
    // A cut-off object and a text that is no JSON at all have to be dropped quietly: neither may
    // throw, run the callback or remove the pending request.
    MembershipManager::OnBooleanResultCallback("{");
    MembershipManager::OnBooleanResultCallback("x");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(MembershipManager::PendingCount(), 1u);
    // A second gate while one is open is refused at once.
    int second = 0;
    MembershipManager::ShowKidsLock([&](const Kestrano::Tid::BooleanResultData& data) {
        ++second;
        EXPECT_FALSE(data.result);
    });
    // The refusal runs the second callback inside the call and leaves the first request waiting.
    // Closing the gate below then answers that first request, once.
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(Press("kidslock", "panel/btn_close"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(passed);
    EXPECT_EQ(MembershipManager::PendingCount(), 0u);
}

// Parsing needs no screens and no service, so this test does without the fixture. An answer is
// read in two layers: the envelope with identifier and value, and then the value, which is itself
// JSON held in a string.
TEST(AccountAnswers, MalformedAnswersReadAsFailures) {
    using namespace Kestrano::Tid;
    struct Case {
        std::string text;
        bool envelope;
    };
    // Forty opening and forty closing brackets are valid but deeply nested JSON. Inside an
    // envelope they are plain string content, so the envelope is accepted and the value parsers
    // have to cope with them.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    for (const Case& c : std::vector<Case>{
             {"", false}, {"{", false}, {"[]", false}, {R"({"identifier": 1, "value": "x"})", false},
             {R"({"identifier": "a"})", false}, {R"({"identifier": "a", "value": {}})", false},
             {R"({"identifier": "a", "value": ")" + deep + R"("})", true},
             {R"({"identifier": "a", "value": ""})", true}, {std::string(kMaxAnswerLength + 1, ' '), false}}) {
        auto answer = ParseAnswer(c.text);
        // The envelope counts as valid when both members are strings. A numeric identifier, a
        // missing value or an object as the value fails, while an empty string passes here and is
        // rejected by the value parsers instead.
        EXPECT_EQ(answer.has_value(), c.envelope) << c.text.substr(0, 60);
        if (answer) {
            EXPECT_FALSE(ParseCallbackValue(answer->value).success);
            EXPECT_FALSE(ParseBooleanValue(answer->value));
            EXPECT_FALSE(ParseStatusValue(answer->value).has_value());
        }
    }
    EXPECT_TRUE(ParseCallbackValue(R"({"success": true, "accessToken": "t"})").success);
    // Types are not converted: the string "true" is no success, and the number 1 further down is
    // no true result.
    EXPECT_FALSE(ParseCallbackValue(R"({"success": "true"})").success);
    EXPECT_TRUE(ParseBooleanValue(R"({"result": true})"));
    EXPECT_FALSE(ParseBooleanValue(R"({"result": 1})"));
    EXPECT_EQ(ParseStatusValue(R"({"status": 1})"), 1);
    // 1e12 is written as a floating-point number, and 99999999999 on the next line is above
    // 2147483647, the largest 32-bit int. Both must give no status at all, since a truncated
    // number could look like a real answer.
    EXPECT_FALSE(ParseStatusValue(R"({"status": 1e12})").has_value());
    EXPECT_FALSE(ParseStatusValue(R"({"status": 99999999999})").has_value());
    EXPECT_FALSE(ParseCallbackValue(deep).success);
}

}  // namespace account_test
