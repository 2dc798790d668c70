// Links from outside: handed over a real socket to a running world (as a new intent, or as a
// dynamic link), refused when the parser refuses them, and the whole game: a second start hands
// its link to the running one, and a killed game's socket does not block the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EngagementFixture.h"
#include "ScopedEnv.h"
#include "platform/device/AndroidBridge.h"
#include "platform/firebase/FirebaseDynamicLinks.h"
#include "platform/native/LinkHandOver.h"
#include "services/device/IOzApplication.h"
#include "services/device/OzAndroidApplication.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzExternalLinks.h"

// Tests two levels of link delivery. The fixture tests run the world in this process: the fixture
// claims the data folder, listens, and sends itself links, then steps frames until the parser's
// debug lines show up. The last test starts the real game binary several times on one data folder
// and judges it by exit codes, output and the first game's log. Both levels find the socket
// through LinkHandOver::PlaceFor, so sender and receiver must see the same folder and environment.
extern char** environ;

namespace engagement_test {
namespace {

namespace fs = std::filesystem;
using engine::LinkHandOver;
using Tamsel::Util::OzAndroidApplication;
using Tamsel::Util::OzExternalLinks;
using Tamsel::Util::OzFirebaseDynamicLinkReciver;
using Status = LinkHandOver::Answer::Status;
using namespace std::chrono_literals;

constexpr const char* kScheme = "tamselmakeover";

// The places stay in the test's data folder whatever session the tests run in.
struct NoRuntimeDir : testing_support::ScopedEnv {
    NoRuntimeDir() : ScopedEnv("XDG_RUNTIME_DIR", std::nullopt) {}
};

// These are static states that outlive a single test, so the fixture clears them both before and
// after each one; a receiver or link left over would otherwise leak into the next test.
void ResetLinks() {
    OzFirebaseDynamicLinkReciver::Reset();
    engine::FirebaseDynamicLinks::Reset();
    engine::AndroidBridge::Reset();
}

class ExternalLinksTest : public EngagementTest {
protected:
    void SetUp() override {
        EngagementTest::SetUp();
        ResetLinks();
    }
    void TearDown() override {
        // The hand-over goes before the reset because its deliver callback feeds the very state
        // that ResetLinks clears.
        m_game.reset();
        ResetLinks();
        EngagementTest::TearDown();
    }
    LinkHandOver::Place Place() {
        std::string why;
        auto place = LinkHandOver::PlaceFor(dataDir().path(), why);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. On
        // failure the caller gets an empty Place and fails further on.
        EXPECT_TRUE(place) << why;
        return place.value_or(LinkHandOver::Place{});
    }
    /// The running game takes the data folder's links, as the game's start does.
    void StartTakingLinks() {
        m_game = std::make_unique<LinkHandOver>();
        std::string why;
        // A failing ASSERT leaves only this helper, not the test that called it. The folder must
        // be claimed before Listen.
        ASSERT_EQ(m_game->TryClaim(Place(), why), LinkHandOver::Claim::Ours) << why;
        // The first callback judges a link and its reason travels back to the sender; the second
        // passes on a link that was accepted.
        ASSERT_TRUE(
            m_game->Listen([](const std::string& link) { return OzExternalLinks::Refusal(link, kScheme); },
                           [](std::string link) { OzExternalLinks::DeliverToRunningGame(link); }, why))
            << why;
    }

    // As a member it is set before SetUp and restored after TearDown, so every PlaceFor call of a
    // test sees the same environment.
    NoRuntimeDir m_noRuntimeDir;
    std::unique_ptr<LinkHandOver> m_game;
};

TEST_F(ExternalLinksTest, ALinkHandedToTheRunningGameArrivesAsANewIntentOrADynamicLink) {
    engine::FirebaseDynamicLinks::AddDynamicLinkReceived(&OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived);
    // Delivered before the application is first asked for and before any frame runs, so this link
    // takes the start path and not the running game's.
    OzExternalLinks::DeliverAtStart("tamselmakeover://open?from=start");
    Tamsel::Util::IOzApplication::Current();
    RunFrames(2);
    EXPECT_EQ(OzAndroidApplication::deepLinkURL, "tamselmakeover://open?from=start");
    StartTakingLinks();

    const std::string own = "tamselmakeover://open?action=loginpopup&from=handover";
    // Taken comes back before RunUntil steps a frame: it means the link was accepted, not that the
    // game has opened it yet. Hence the wait on the log below.
    EXPECT_EQ(LinkHandOver::Send(Place(), own, 3s).status, Status::Taken);
    ASSERT_TRUE(RunUntil([&] { return HasLine("[Debug] deeplink query from = handover"); }, 5));
    EXPECT_EQ(OzAndroidApplication::deepLinkURL, own);  // read when the activity resumed
    EXPECT_TRUE(HasLine("[Debug] deeplink opened: " + own));
    EXPECT_TRUE(HasLine("[Debug] deeplink query action = loginpopup"));

    // An https link takes the dynamic path, while one with the game's own scheme arrives as an
    // intent. Both end up in deepLinkURL, as the last check of this test relies on.
    const std::string dynamic = "https://tamsel.page.link/open?campaign=winter";
    EXPECT_EQ(LinkHandOver::Send(Place(), dynamic, 3s).status, Status::Taken);
    ASSERT_TRUE(RunUntil([&] { return HasLine("[Debug] deeplink query campaign = winter"); }, 5));
    EXPECT_TRUE(HasLine("deeplink firebase : " + dynamic));
    EXPECT_TRUE(HasLine("[Debug] deeplink dynamic: " + dynamic));
    EXPECT_FALSE(OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink());  // the parser took it

    // What the parser refuses never reaches the game; the second start hears why.
    struct Case {
        std::string link;
        std::string why;
    };
    // One case for each way to fail: key 'a' twice, 'zz' not being hex digits, no '?' at all, a
    // foreign scheme, and a scheme one letter longer than the game's, which a mere prefix
    // comparison would let through.
    const std::vector<Case> refused = {
        {"tamselmakeover://open?a=1&a=2", "deeplink refused, key 'a' given twice"},
        {"tamselmakeover://open?a=%zz", "deeplink refused, broken percent escape"},
        {"tamselmakeover://open", "deeplink without query"},
        {"mailto:someone@example.com?subject=hi", "not a link of this game"},
        {"tamselmakeoverx://open?a=1", "not a link of this game"},
    };
    for (const auto& c : refused) {
        const auto answer = LinkHandOver::Send(Place(), c.link, 3s);
        EXPECT_EQ(answer.status, Status::Refused) << c.link;
        EXPECT_NE(answer.text.find(c.why), std::string::npos) << c.link << ": " << answer.text;
        EXPECT_TRUE(HasLineContaining("[Link] hand-over refused: " + c.why)) << c.link;
    }
    // Gives a link that slipped through the time to surface; deepLinkURL must still hold the last
    // accepted one.
    RunFrames(3);
    EXPECT_EQ(OzAndroidApplication::deepLinkURL, dynamic);
}

TEST_F(ExternalLinksTest, ADynamicLinkBeforeTheReceiverIsConnectedWaitsForIt) {
    OzExternalLinks::DeliverAtStart("https://tamsel.page.link/open?from=start");
    EXPECT_FALSE(OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
    // Connecting the receiver is what releases the waiting link, with no frame run in between.
    engine::FirebaseDynamicLinks::AddDynamicLinkReceived(&OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived);
    EXPECT_EQ(OzFirebaseDynamicLinkReciver::GetDynamicURLString(),
              "https://tamsel.page.link/open?from=start");
    const Tamsel::Util::OzDeepLinkParser parser;
    EXPECT_TRUE(parser.IsRecivedDynamicLink());
    EXPECT_EQ(parser.Query("from"), "start");
}

// ---- the game itself ----

/// Starts the game in the background; its debug log goes to `log`.
pid_t StartGame(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the spawn call. The list must end
    // in a null pointer, and argv[0] must be a path, as posix_spawn does not search PATH.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. The caller owns the child and has to kill and
    // reap it.
    return rc == 0 ? pid : -1;
}

// Polls without stepping frames, as the game watched here is another process. The condition is
// tested before the clock, so one that already holds succeeds even with a zero limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(ExternalLinksGame, ASecondStartHandsItsLinkToTheRunningGameAndAKilledGameBlocksNothing) {
    // Set before the first spawn, because the children inherit this environment and must work out
    // the same place as PlaceFor below.
    NoRuntimeDir noRuntimeDir;
    tools_test::TempDir data;
    const fs::path log = data.path() / "first.log";
    const std::string server = ClosedBaseUrl();
    const std::vector<std::string> base{MAKEOVER_GAME_BIN, "--headless",        "--server", server,
                                        "--data-dir",      data.path().string()};
    auto with = [&base](std::vector<std::string> more) {
        std::vector<std::string> all = base;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };

    // Unanswered, the no-server dialog keeps the first game waiting instead of closing it.
    const pid_t first =
        StartGame(with({"--scene", "SplashScene", "--seconds", "100000", "--dialogs", "none", "--log",
                        log.string(), "--open-url", "tamselmakeover://open?from=first"}));
    ASSERT_GT(first, 0);
    std::string why;
    const auto place = LinkHandOver::PlaceFor(data.path(), why);
    ASSERT_TRUE(place) << why;
    // The socket file is the sign that the first game has claimed the folder; a second start any
    // earlier could become the running game itself.
    const bool listening = WaitFor([&] { return fs::exists(place->socket); }, 30s);
    // Killed before the assertion, which would leave the test and the game running for its 100000
    // seconds.
    if (!listening) ::kill(first, SIGKILL);
    ASSERT_TRUE(listening);

    const tools_test::ProcessResult second =
        tools_test::RunProcess(with({"--open-url", "tamselmakeover://open?from=second&n=2"}));
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("The running game (process " + std::to_string(first) + ") took the link"),
              std::string::npos)
        << second.output;
    // The second start ends once the link is taken, so the first game's log may lag behind and has
    // to be polled.
    const bool arrived = WaitFor(
        [&] {
            return testing_support::ReadFile(log).find("[Debug] deeplink query from = second") !=
                   std::string::npos;
        },
        20s);
    EXPECT_TRUE(arrived) << testing_support::ReadFile(log);
    const std::string firstLog = testing_support::ReadFile(log);
    EXPECT_NE(firstLog.find("[Debug] deeplink query from = first"), std::string::npos);  // at its own start
    EXPECT_NE(firstLog.find("[Debug] deeplink query n = 2"), std::string::npos);

    // A link the parser refuses is refused by the second start, with one line, before it is sent.
    const tools_test::ProcessResult bad =
        tools_test::RunProcess(with({"--open-url", "tamselmakeover://open?x=1&x=2"}));
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(
        bad.output.find("--open-url tamselmakeover://open?x=1&x=2: deeplink refused, key 'x' given twice"),
        std::string::npos)
        << bad.output;

    // Killed outright, the game leaves its socket; the next start takes the folder and opens the
    // link itself.
    ::kill(first, SIGKILL);
    // Waiting for the child makes sure it is really gone before the third start; kill alone only
    // sends the signal.
    int status = 0;
    ::waitpid(first, &status, 0);
    // SIGKILL leaves no chance to clean up, so the third start does face a leftover socket.
    EXPECT_TRUE(fs::exists(place->socket));
    const tools_test::ProcessResult third = tools_test::RunProcess(
        with({"--scene", "SplashScene", "--seconds", "1", "--open-url", "tamselmakeover://open?from=third"}));
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_NE(third.output.find("[Debug] deeplink query from = third"), std::string::npos) << third.output;
    // Together with the query line above, this shows that the third start opened the link itself
    // and found no one to hand it to.
    EXPECT_EQ(third.output.find("took the link"), std::string::npos) << third.output;
}

}  // namespace
}  // namespace engagement_test
