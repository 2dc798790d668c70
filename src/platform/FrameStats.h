#pragma once
// Where the frames' time and the memory go, for `--stats`: frame-time
// percentiles, the share of each engine system and phase of the frame, the
// peak resident size and the bytes held in textures.
//
// The engine times its phases and systems only while stats are enabled, so a
// run without `--stats` pays one branch per phase. Frame times are counted in
// a histogram of 10 microsecond bins: percentiles stay exact to a bin however
// long a run lasts, and the longest frame is kept exactly.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Live and peak bytes of one kind of memory (textures), safe to change from any thread.
class MemoryGauge {
public:
    void Add(std::int64_t bytes);
    std::int64_t live() const { return m_live.load(std::memory_order_relaxed); }
    std::int64_t peak() const { return m_peak.load(std::memory_order_relaxed); }
    /// Starts the peak again from what is live now (a benchmark measures one run at a time).
    void ResetPeak() { m_peak.store(live(), std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> m_live{0};
    std::atomic<std::int64_t> m_peak{0};
};

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    /// The process-wide collector.
    static FrameStats& Get();

    void SetEnabled(bool on);
    bool enabled() const { return m_enabled; }

    /// Frame boundaries (Engine::Tick calls them).
    void BeginFrame();
    void EndFrame();
    /// Counts one frame that took `seconds` and ended at `end` (EndFrame measures it).
    void RecordFrame(double seconds, Clock::time_point end = Clock::now());
    /// Adds `seconds` to the named section of the current frame (a system or a phase).
    void AddSection(const std::string& name, double seconds);
    /// Names what the current frame is in (the active scene); the longest frames keep it.
    void SetFrameLabel(std::string label) { m_frameLabel = std::move(label); }

    /// Registers a named memory figure to report (e.g. decoded audio); the callback returns bytes.
    void AddMemoryReporter(std::string name, std::function<std::int64_t()> bytes);

    /// One of the longest frames of the run, with what it was spent on.
    struct LongFrame {
        std::uint64_t frame = 0;  // 1: the first frame counted
        double ms = 0;
        std::string label;
        /// The frame's largest sections, largest first: name, milliseconds.
        std::vector<std::pair<std::string, double>> sections;
    };
    /// How many of the longest frames the total keeps, and how many sections each names.
    static constexpr std::size_t kLongestKept = 8;
    static constexpr std::size_t kSectionsPerLongFrame = 4;

    struct Summary {
        std::uint64_t frames = 0;
        double seconds = 0;  // wall time the frames spanned
        double fps = 0;
        double p50 = 0, p95 = 0, p99 = 0, max = 0;  // milliseconds
        /// Sections by share of the summed frame time, largest first: name, share 0..1.
        std::vector<std::pair<std::string, double>> shares;
        std::int64_t peakResident = 0;  // bytes
        std::int64_t textureBytes = 0, texturePeak = 0;
        std::vector<std::pair<std::string, std::int64_t>> memory;
        /// The longest frames since the start, longest first (the total only; empty in a window).
        std::vector<LongFrame> longest;
    };
    /// Everything since the start (or since the last TakeWindow for `window`).
    Summary Total() const;
    /// The frames since the previous call, then starts a new window (periodic reports).
    Summary TakeWindow();

    /// One line: "fps 60.0, frame ms p50 3.1 p95 5.2 p99 7.0 max 12.3".
    static std::string FormatShort(const Summary& s);
    /// The full report, one line per entry (frame times, shares, memory).
    static std::vector<std::string> FormatLines(const Summary& s);

    /// Peak resident set size of the process in bytes (0 where unknown).
    static std::int64_t PeakResidentBytes();
    /// Bytes of pixels held by textures, now and at most.
    static MemoryGauge& Textures();

    /// Forgets every frame (tests).
    void Reset();

private:
    static constexpr int kBins = 20000;  // 10 us bins: 0 .. 200 ms, longer frames in the last bin
    struct Window {
        std::vector<std::uint32_t> bins = std::vector<std::uint32_t>(kBins, 0);
        std::uint64_t frames = 0;
        double sum = 0, max = 0;
        Clock::time_point first{}, last{};
        std::vector<std::pair<std::string, double>> sections;
        void Clear();
        void Add(double seconds, Clock::time_point end);
    };
    Summary Summarize(const Window& w) const;

    bool m_enabled = false;
    bool m_inFrame = false;
    Clock::time_point m_frameStart{};
    Window m_total, m_window;
    // The current frame's own sections and label, kept for the longest frames.
    std::vector<std::pair<std::string, double>> m_frameSections;
    std::string m_frameLabel;
    std::vector<LongFrame> m_longest;
    std::vector<std::pair<std::string, std::function<std::int64_t()>>> m_reporters;
};

/// Times the enclosing block into a section while stats are enabled.
class StatsScope {
public:
    explicit StatsScope(const char* name) : m_name(name), m_on(FrameStats::Get().enabled()) {
        if (m_on) m_start = FrameStats::Clock::now();
    }
    ~StatsScope() {
        if (m_on)
            FrameStats::Get().AddSection(m_name,
                                         std::chrono::duration<double>(FrameStats::Clock::now() - m_start).count());
    }
    StatsScope(const StatsScope&) = delete;
    StatsScope& operator=(const StatsScope&) = delete;

private:
    const char* m_name;
    bool m_on;
    FrameStats::Clock::time_point m_start{};
};

}  // namespace engine
