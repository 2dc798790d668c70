#include "platform/FrameStats.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/Texture.h"

namespace engine {
namespace {

struct StatsOn {
    StatsOn() {
        FrameStats::Get().Reset();
        FrameStats::Get().SetEnabled(true);
    }
    ~StatsOn() {
        FrameStats::Get().SetEnabled(false);
        FrameStats::Get().Reset();
    }
};

TEST(FrameStats, PercentilesFollowTheFrameTimes) {
    StatsOn on;
    FrameStats& s = FrameStats::Get();
    // 1..100 ms, shuffled order does not matter to a histogram; one slow frame of 250 ms
    // lands past the last bin and still shows as the maximum.
    auto t = FrameStats::Clock::now();
    for (int ms = 100; ms >= 1; --ms) s.RecordFrame(ms / 1000.0, t += std::chrono::milliseconds(ms));
    s.RecordFrame(0.250, t += std::chrono::milliseconds(250));
    const FrameStats::Summary sum = s.Total();
    EXPECT_EQ(sum.frames, 101u);
    EXPECT_NEAR(sum.p50, 51.0, 0.02);
    EXPECT_NEAR(sum.p95, 96.0, 0.02);
    EXPECT_NEAR(sum.p99, 100.0, 0.02);
    EXPECT_DOUBLE_EQ(sum.max, 250.0);
    // 101 frames over the span from the first frame's start to the last frame's end.
    EXPECT_NEAR(sum.fps, 101.0 / (5.050 + 0.250), 0.01);
}

TEST(FrameStats, SharesAndWindows) {
    StatsOn on;
    FrameStats& s = FrameStats::Get();
    auto t = FrameStats::Clock::now();
    for (int i = 0; i < 10; ++i) {
        s.AddSection("Render", 0.006);
        s.AddSection("Render.present", 0.002);
        s.AddSection("Update", 0.002);
        s.RecordFrame(0.010, t += std::chrono::milliseconds(10));
    }
    FrameStats::Summary w = s.TakeWindow();
    ASSERT_EQ(w.shares.size(), 3u);
    EXPECT_EQ(w.shares[0].first, "Render");
    EXPECT_NEAR(w.shares[0].second, 0.6, 1e-9);
    // The window starts over; the total keeps everything.
    s.RecordFrame(0.004, t += std::chrono::milliseconds(4));
    EXPECT_EQ(s.TakeWindow().frames, 1u);
    EXPECT_EQ(s.Total().frames, 11u);
    const auto lines = FrameStats::FormatLines(w);
    ASSERT_EQ(lines.size(), 4u);
    // A part of a system ("Render.present") is not counted twice in what is left over.
    EXPECT_NE(lines[2].find("other 20.0%"), std::string::npos) << lines[2];
}

TEST(FrameStats, TextureBytesAreCountedWhileTexturesLive) {
    const std::int64_t before = FrameStats::Textures().live();
    {
        auto tex = std::make_shared<const Texture>(100, 50, std::vector<std::uint32_t>(5000, 0));
        EXPECT_EQ(FrameStats::Textures().live(), before + 20000);
        EXPECT_GE(FrameStats::Textures().peak(), before + 20000);
    }
    EXPECT_EQ(FrameStats::Textures().live(), before);
    EXPECT_GT(FrameStats::PeakResidentBytes(), 0);
}

}  // namespace
}  // namespace engine
