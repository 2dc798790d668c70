/*
 * Checks that the foreground time stored by one session is reported once by the next, and that
 * losing focus stores it. The parameterized test seeds the preference under TimeChecker::timeKey,
 * sends a first event and looks for a second "tts" entry at the collector. The focus test drives
 * the checker through focus changes and simulated seconds, then reads the preference back. The
 * seed has to be in place before the first send, because by the end of that send the stored time
 * has been logged.
 */
#include <gtest/gtest.h>

#include "LoggingFixture.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Time.h"
#include "services/logging/OzLogSender.h"
#include "services/logging/TimeChecker.h"

namespace logging_test {
namespace {

using engine::Json;
using Tamsel::Util::OzLogSender;
using Tamsel::Util::TimeChecker;

struct PreviousSession {
    const char* name;
    float savedTime;
    const char* line;
    bool reported;
    // Expected whole seconds with the fraction dropped, so 754.875 becomes 754. It is compared
    // only when reported is true.
    int stime;
};

class PreviousSessionReport : public LoggingTest, public ::testing::WithParamInterface<PreviousSession> {};

TEST_P(PreviousSessionReport, IsSentWithTheFirstEventOnlyAboveOneSecond) {
    const PreviousSession& c = GetParam();
    engine::PlayerPrefs::SetFloat(TimeChecker::timeKey, c.savedTime);
    Collector& collector = NewCollector();
    UseCollector(collector.url());

    RunToEnd(OzLogSender::SendEventLog("start_app"));
    EXPECT_TRUE(HasLine(c.line)) << LogText();
    ASSERT_NE(engine::GameObject::Find("TimeChecker"), nullptr);
    // The report travels as a request of its own, so a reported time means two requests and an
    // unreported one a single request.
    ASSERT_TRUE(RunUntil([&] { return collector.Requests().size() == (c.reported ? 2u : 1u); }));
    // In the unreported cases the count is already right, so extra frames give an unwanted report
    // time to show up.
    RunFrames(10);

    const auto entries = collector.Entries();
    if (c.reported) {
        ASSERT_EQ(EventNames(entries), (std::vector<std::string>{"start_app", "tts"}));
        EXPECT_EQ(entries[1]["stime"], c.stime);
        EXPECT_TRUE(entries[1]["stime"].is_number_integer());
        EXPECT_EQ(TimeChecker::savedTime(), 0.f);
    } else {
        EXPECT_EQ(EventNames(entries), (std::vector<std::string>{"start_app"}));
        EXPECT_EQ(TimeChecker::savedTime(), c.savedTime) << "an unreported time stays";
    }

    // Later sends find the checker and report nothing more.
    RunToEnd(OzLogSender::SendEventLog("main_menu"));
    RunFrames(10);
    EXPECT_EQ(CountLines(c.line), 1);
    EXPECT_EQ(collector.Requests().size(), c.reported ? 3u : 2u);
}

// The log line appears in every case, even for 0. The limit is strict: exactly 1 is logged but not
// sent.
INSTANTIATE_TEST_SUITE_P(Times, PreviousSessionReport,
                         ::testing::Values(PreviousSession{"None", 0.f, "last tts : 0", false, 0},
                                           PreviousSession{"ExactlyOne", 1.0f, "last tts : 1", false, 0},
                                           PreviousSession{"OneAndAHalf", 1.5f, "last tts : 1.5", true, 1},
                                           PreviousSession{"LongSession", 754.875f, "last tts : 754.875", true, 754}),
                         [](const auto& info) { return std::string(info.param.name); });

using TimeCheckerTest = LoggingTest;

TEST_F(TimeCheckerTest, FocusLossStoresTheForegroundTimeWithoutThePauses) {
    UseCollector(ClosedPortUrl());
    TimeChecker* checker = TimeChecker::Instance();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(TimeChecker::Instance(), checker) << "one checker";

    engine().SetFocus(true);  // a regain before any loss adds no pause
    EXPECT_TRUE(checker->pausedTimes.empty());

    RunFor(2.0);
    const double firstLoss = engine::Time::time;
    engine().SetFocus(false);
    EXPECT_FLOAT_EQ(checker->lastPausedTime, static_cast<float>(firstLoss));
    EXPECT_FLOAT_EQ(TimeChecker::savedTime(), static_cast<float>(firstLoss));

    RunFor(3.0);
    engine().SetFocus(true);
    ASSERT_EQ(checker->pausedTimes.size(), 1u);
    EXPECT_NEAR(checker->pausedTimes[0], 3.0f, 0.02f);

    RunFor(1.0);
    engine().SetFocus(false);
    // The clock reads about 2 + 3 + 1 = 6 seconds here; taking off the 3 second pause leaves about
    // 3.
    EXPECT_NEAR(TimeChecker::savedTime(), engine::Time::time - checker->pausedTimes[0], 1e-4);
    EXPECT_NEAR(TimeChecker::savedTime(), 3.0, 0.05);

    // The value outlives the process: it is in the saved preferences file.
    engine::PlayerPrefs::Reload();
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat(TimeChecker::timeKey), 3.0, 0.05);
}

}  // namespace
}  // namespace logging_test
