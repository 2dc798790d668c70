// Crash reports: written by the real handlers in a child process that faults, sent by the next
// start, kept until the server took them; and the whole game killed by its test-only fault.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "EngagementFixture.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/firebase/Crashlytics.h"
#include "services/device/OzSettingAppInfomation.h"

namespace engagement_test {
namespace {

namespace fs = std::filesystem;
using engine::Crashlytics;

/// Runs `body` in a child with the handlers installed; its wait status.
int InChild(const std::function<void()>& body) {
    // The child gets a copy of the process, data folder included, so its fault cannot end the test
    // run and its report lands where the parent looks.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Quiet does not keep log lines out of a report: the first test below finds one there.
        engine::Debug::SetQuiet(true);
        Crashlytics::Install();
        // A body that returns leads to _exit(0), which skips exit handlers and the rest of the
        // test run in the copy. The parent then sees a normal exit.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status, to be read with WIFSIGNALED and WTERMSIG, not an exit code.
    return status;
}

class CrashReportTest : public EngagementTest {
protected:
    std::string OnlyReport() {
        const auto reports = Crashlytics::PendingReports();
        // A fatal assertion cannot be used in a function that returns a value, so the empty list
        // is also handled below before front() is called.
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? "" : testing_support::ReadFile(reports.front());
    }
    static std::string CrashUrl(const std::string& base) {
        return base + "/" + Tamsel::Util::EngineEditor::OzSettingAppInfomation::GetAppId() + "/crash/";
    }
    /// A server that outlives the engine (its workers would otherwise wait out an idle kept-alive
    /// connection of the engine's client when stopped).
    Server& NewServer() {
        m_server = std::make_unique<Server>();
        return *m_server;
    }
    // A fixture member is destroyed after TearDown has run, while a server local to the test body
    // would go before it.
    std::unique_ptr<Server> m_server;

    int Send(const std::string& url) {
        engine::Task<int> t = Crashlytics::SendPendingReportsAsync(url);
        // The send finishes while frames run, so the engine is driven until the task is done. The
        // result is the number of reports the server took.
        EXPECT_TRUE(RunUntil([&] { return t.IsDone(); }));
        return t.GetResult();
    }
};

TEST_F(CrashReportTest, AFaultLeavesAReportWithSignalStackVersionAndLastLines) {
    const int status = InChild([] {
        engine::Debug::Log("[Makeover] the last words before the fault");
        std::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);  // the default action still ends the process
    const std::string report = OnlyReport();
    EXPECT_NE(report.find("signal: 11 SIGSEGV\n"), std::string::npos) << report;
    EXPECT_NE(report.find("version: " + engine::Application::version + "\n"), std::string::npos);
    EXPECT_NE(report.find("stack:\n"), std::string::npos);
    // The frame is recognised by the name of this test executable, so renaming the binary breaks
    // the check.
    EXPECT_NE(report.find("test_services_engagement("), std::string::npos) << report;  // a frame of this program
    EXPECT_NE(report.find("log:\n[Makeover] the last words before the fault\n"), std::string::npos) << report;
}

TEST_F(CrashReportTest, AnUncaughtExceptionIsReportedOnce) {
    // The exception leaves the thread's function, which calls std::terminate and ends in SIGABRT.
    // The join keeps the child from reaching its normal exit first.
    const int status = InChild([] { std::thread([] { throw std::runtime_error("boom in a worker"); }).join(); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    // Terminate and the abort that follows are two chances to write a report; exactly one file may
    // come out of them.
    const std::string report = OnlyReport();
    // The searched text spans two lines, so the reason has to follow the signal directly.
    EXPECT_NE(report.find("signal: 6 SIGABRT\nreason: uncaught exception: boom in a worker\n"), std::string::npos) << report;
}

TEST_F(CrashReportTest, AReportIsDeletedOnlyAfterTheServerTookIt) {
    InChild([] { std::raise(SIGBUS); });
    ASSERT_EQ(Crashlytics::PendingReports().size(), 1u);
    const std::string report = OnlyReport();

    // The port is closed, so nothing is delivered and the file has to stay.
    EXPECT_EQ(Send(CrashUrl(ClosedBaseUrl())), 0);
    EXPECT_EQ(Crashlytics::PendingReports().size(), 1u);
    EXPECT_TRUE(HasLineContaining("[Firebase] crash report kept for the next start: "));

    Server& server = NewServer();
    EXPECT_EQ(Send(CrashUrl(server.base())), 1);
    EXPECT_TRUE(Crashlytics::PendingReports().empty());
    const auto lines = server.Lines("crash_reports.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Compared with the text read before the failed attempt, so neither that attempt nor the
    // upload may change the report.
    EXPECT_EQ(lines[0].at("report"), report);
}

TEST_F(CrashReportTest, TheGameKilledByItsTestFaultDeliversTheReportAtTheNextStart) {
    Server& server = NewServer();
    // Both runs share this folder, which is how the second one finds the report of the first.
    tools_test::TempDir data;
    const std::vector<std::string> run{MAKEOVER_GAME_BIN, "--headless", "--server", server.base(),
                                       "--data-dir", data.path().string(), "--scene", "SplashScene"};
    ::setenv("MAKEOVER_TEST_CRASH_AFTER_SECONDS", "0.5", 1);
    auto crashed = run;
    // The fault comes after half a second; 20 seconds is only the limit at which the game would
    // stop if it did not.
    crashed.insert(crashed.end(), {"--seconds", "20"});
    // The game inherits the variable from this process, so it is removed again right after this
    // run, or the second start would fault too.
    const tools_test::ProcessResult first = tools_test::RunProcess(crashed);
    ::unsetenv("MAKEOVER_TEST_CRASH_AFTER_SECONDS");
    EXPECT_EQ(first.exitCode, -1) << first.output;  // killed by the signal
    std::vector<fs::path> reports;
    // The folder is listed directly because PendingReports takes no path and the game ran on a
    // data folder of its own.
    for (const auto& e : fs::directory_iterator(data.path() / Crashlytics::kFolderName)) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u) << first.output;
    const std::string report = testing_support::ReadFile(reports[0]);
    EXPECT_NE(report.find("signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_NE(report.find("MAKEOVER_TEST_CRASH_AFTER_SECONDS reached"), std::string::npos) << report;

    auto again = run;
    // Three seconds give the start time to send the report before the game ends normally.
    again.insert(again.end(), {"--seconds", "3"});
    const tools_test::ProcessResult second = tools_test::RunProcess(again);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // is_empty throws on a missing path, so the folder itself has to remain after its report is
    // gone.
    EXPECT_TRUE(fs::is_empty(data.path() / Crashlytics::kFolderName)) << second.output;
    const auto lines = server.Lines("crash_reports.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("report"), report);
}

}  // namespace
}  // namespace engagement_test
