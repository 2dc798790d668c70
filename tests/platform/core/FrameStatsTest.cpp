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

TEST(FrameStats, TheLongestFramesKeepTheirLabelAndTheirOwnSections) {
    StatsOn on;
    FrameStats& s = FrameStats::Get();
    auto t = FrameStats::Clock::now();
    // Twenty frames of 1..20 ms; the slow ones spend their time in "scenes", and "routines" is
    // timed twice a frame, so it must add up within the frame and not leak into the next one.
    for (int ms = 1; ms <= 20; ++ms) {
        s.BeginFrame();
        s.AddSection("routines", 0.0005);
        s.AddSection("scenes", (ms - 1) / 1000.0);
        s.AddSection("routines", 0.0005);
        s.SetFrameLabel(ms % 2 ? "Odd" : "Even");
        s.RecordFrame(ms / 1000.0, t += std::chrono::milliseconds(ms));
    }
    const FrameStats::Summary sum = s.Total();
    ASSERT_EQ(sum.longest.size(), FrameStats::kLongestKept);
    EXPECT_DOUBLE_EQ(sum.longest.front().ms, 20.0);
    EXPECT_DOUBLE_EQ(sum.longest.back().ms, 20.0 - FrameStats::kLongestKept + 1);
    const FrameStats::LongFrame& top = sum.longest.front();
    EXPECT_EQ(top.frame, 20u);
    EXPECT_EQ(top.label, "Even");
    ASSERT_EQ(top.sections.size(), 2u);
    EXPECT_EQ(top.sections[0].first, "scenes");
    EXPECT_NEAR(top.sections[0].second, 19.0, 1e-9);
    EXPECT_NEAR(top.sections[1].second, 1.0, 1e-9);
    EXPECT_EQ(sum.longest[1].label, "Odd");
    // A window lists none; the total's report has one line per long frame.
    EXPECT_TRUE(s.TakeWindow().longest.empty());
    const auto lines = FrameStats::FormatLines(sum);
    ASSERT_EQ(lines.size(), 4u + FrameStats::kLongestKept);
    EXPECT_EQ(lines[4], "[Stats] long frame 20 20.0 ms in Even: scenes 19.0, routines 1.0");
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
