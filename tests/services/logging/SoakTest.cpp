#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>

#include "LoggingFixture.h"
#include "platform/StaticCoroutine.h"
#include "services/logging/OzLogSender.h"

namespace logging_test {
namespace {

using Tamsel::Util::EventLogData;
using Tamsel::Util::OzLogSender;

using LogSoakTest = LoggingTest;

// A thousand events while the collector refuses every third request, eight sends in flight at a
// time; then the collector recovers and one more event carries whatever is still stored.
TEST_F(LogSoakTest, EveryEventReachesTheCollectorExactlyOnce) {
    constexpr int kEvents = 1000;
    constexpr long kInFlight = 8;
    std::vector<engine::RoutineHandle> sends;
    std::filesystem::path collected;
    {
        Collector& failing = NewCollector("3");
        collected = failing.dataDir();
        UseCollector(failing.url());
        // Up to kInFlight sends at a time, so failures of sends in flight together keep meeting
        // in the failed-event file.
        int started = 0;
        auto running = [&] {
            return std::count_if(sends.begin(), sends.end(), [](const auto& h) { return h.IsRunning(); });
        };
        ASSERT_TRUE(RunUntil([&] {
            while (started < kEvents && running() < kInFlight) {
                sends.push_back(StaticCoroutine::StartStaticCoroutine(
                    OzLogSender::SendEventLog("soak", EventLogData{{"n", started}})));
                ++started;
            }
            return started == kEvents && running() == 0;
        }, 120));
        // Stored records rode along with later sends.
        const auto requests = failing.Requests();
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r["log"].size() > 1; }));
    }
    // The collector recovers: a server without refusals appends to the same file.
    Collector& recovered = NewCollector("", collected);
    UseCollector(recovered.url());
    RunToEnd(OzLogSender::SendEventLog("flush"));
    EXPECT_FALSE(std::filesystem::exists(FailedPath()));

    std::map<int, int> seen;
    int flushes = 0;
    for (const engine::Json& entry : recovered.Entries()) {
        if (entry["event"] == "soak")
            ++seen[entry["n"].get<int>()];
        else if (entry["event"] == "flush")
            ++flushes;
    }
    EXPECT_EQ(flushes, 1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kEvents));
    for (const auto& [n, count] : seen) EXPECT_EQ(count, 1) << "event " << n;
}

}  // namespace
}  // namespace logging_test
