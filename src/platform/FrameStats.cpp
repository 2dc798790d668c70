/*
 * Measures frames between BeginFrame and EndFrame and turns them into percentiles, section shares
 * and a list of the slowest frames. AddSection calls made in between gather named times;
 * RecordFrame then books the frame into two accumulators, one running since the last Reset and one
 * that TakeWindow empties. Summarize reads either of them, and the Format functions turn the
 * result into text. Frame data is updated without a lock, so those calls belong on one thread,
 * while the memory gauge is atomic.
 */
#include "platform/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>

namespace engine {

// Takes a negative count for a release. fetch_add returns the value before the change, so adding
// bytes again gives the total this very call produced.
void MemoryGauge::Add(std::int64_t bytes) {
    const std::int64_t now = m_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = m_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak with the stored value, so the loop ends once this total is
    // stored or another thread has put in one at least as high.
    while (now > peak && !m_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

FrameStats& FrameStats::Get() {
    static FrameStats stats;
    return stats;
}

MemoryGauge& FrameStats::Textures() {
    static MemoryGauge gauge;
    return gauge;
}

void FrameStats::SetEnabled(bool on) {
    m_enabled = on;
    // Switching in mid-frame drops that frame: its start time may be missing or stale, and
    // EndFrame ignores it without this flag.
    m_inFrame = false;
}

void FrameStats::Window::Clear() {
    std::fill(bins.begin(), bins.end(), 0u);
    frames = 0;
    sum = max = 0;
    first = last = {};
    sections.clear();
}

void FrameStats::Window::Add(double seconds, Clock::time_point end) {
    // Bins are 0.01 ms wide: 0.016674 s gives 1667.4 and lands in bin 1667. Frames too long for
    // the table share the last bin.
    const int bin = std::clamp(static_cast<int>(seconds * 1e5), 0, kBins - 1);
    ++bins[static_cast<std::size_t>(bin)];
    // Dated back to the start of the first frame, so a single 20 ms frame spans 20 ms and yields
    // 50 fps instead of an empty span.
    if (frames == 0) first = end - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    last = end;
    ++frames;
    sum += seconds;
    max = std::max(max, seconds);
}

// Leaves the enabled flag and the memory reporters in place.
void FrameStats::Reset() {
    m_total.Clear();
    m_window.Clear();
    m_inFrame = false;
    m_frameSections.clear();
    m_frameLabel.clear();
    m_longest.clear();
}

void FrameStats::BeginFrame() {
    if (!m_enabled) return;
    m_inFrame = true;
    m_frameSections.clear();
    m_frameLabel.clear();
    m_frameStart = Clock::now();
}

void FrameStats::EndFrame() {
    if (!m_enabled || !m_inFrame) return;
    m_inFrame = false;
    const Clock::time_point end = Clock::now();
    RecordFrame(std::chrono::duration<double>(end - m_frameStart).count(), end);
}

void FrameStats::RecordFrame(double seconds, Clock::time_point end) {
    // Comes before the list of long frames, which takes its frame number from this count, starting
    // at 1.
    m_total.Add(seconds, end);
    m_window.Add(seconds, end);
    // A long frame says where it went: percentiles alone cannot tell which frame froze.
    const double ms = seconds * 1e3;
    // The list is kept longest first, so its back is the one to beat. When it is full, a tie does
    // not get in.
    if (m_longest.size() < kLongestKept || ms > m_longest.back().ms) {
        LongFrame f;
        f.frame = m_total.frames;
        f.ms = ms;
        f.label = m_frameLabel;
        // Largest first, so the cut below keeps the costliest sections.
        std::sort(m_frameSections.begin(), m_frameSections.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        for (std::size_t i = 0; i < m_frameSections.size() && i < kSectionsPerLongFrame; ++i)
            f.sections.emplace_back(m_frameSections[i].first, m_frameSections[i].second * 1e3);
        const auto at = std::find_if(m_longest.begin(), m_longest.end(), [&](const LongFrame& o) { return o.ms < ms; });
        m_longest.insert(at, std::move(f));
        if (m_longest.size() > kLongestKept) m_longest.pop_back();
    }
    m_frameSections.clear();
    m_frameLabel.clear();
}

// Repeated names add up, as when several fixed steps in one frame each report the same section.
// The accumulators get the time at once, before the frame itself is booked.
void FrameStats::AddSection(const std::string& name, double seconds) {
    if (!m_enabled) return;
    auto own = std::find_if(m_frameSections.begin(), m_frameSections.end(), [&](const auto& s) { return s.first == name; });
    if (own == m_frameSections.end()) m_frameSections.emplace_back(name, seconds);
    else own->second += seconds;
    for (Window* w : {&m_total, &m_window}) {
        auto it = std::find_if(w->sections.begin(), w->sections.end(), [&](const auto& s) { return s.first == name; });
        if (it == w->sections.end()) w->sections.emplace_back(name, seconds);
        else it->second += seconds;
    }
}

// A known name gets its function replaced, so it is listed once. The function is kept and called
// at each summary, so whatever it captures must live as long.
void FrameStats::AddMemoryReporter(std::string name, std::function<std::int64_t()> bytes) {
    for (auto& r : m_reporters)
        if (r.first == name) {
            r.second = std::move(bytes);
            return;
        }
    m_reporters.emplace_back(std::move(name), std::move(bytes));
}

std::int64_t FrameStats::PeakResidentBytes() {
    // VmHWM is the kernel's own high-water mark of the resident set.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::int64_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // The kernel gives this figure in kB; strtoll skips the padding and stops at the unit.
            // Without such a line the result is 0.
            kb = std::strtoll(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

FrameStats::Summary FrameStats::Summarize(const Window& w) const {
    Summary s;
    s.frames = w.frames;
    // Wall time from first start to last end, including gaps between frames, which w.sum leaves
    // out.
    s.seconds = w.frames ? std::chrono::duration<double>(w.last - w.first).count() : 0;
    s.fps = s.seconds > 0 ? static_cast<double>(w.frames) / s.seconds : 0;
    // Set before the percentiles, which use it as their cap.
    s.max = w.max * 1e3;
    auto percentile = [&](double q) {
        // With 10 frames, p95 needs ceil(9.5) = 10 of them, so it reads the slowest frame's bin.
        // Capping at the maximum stops a lone 16.674 ms frame from being reported as 16.68.
        if (!w.frames) return 0.0;
        // The smallest bin by which at least q of the frames were done, read at its upper edge.
        const auto need = static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(w.frames)));
        std::uint64_t seen = 0;
        for (int i = 0; i < kBins; ++i) {
            seen += w.bins[static_cast<std::size_t>(i)];
            if (seen >= need) return std::min(s.max, (i + 1) * 0.01);
        }
        return s.max;
    };
    s.p50 = percentile(0.50);
    s.p95 = percentile(0.95);
    s.p99 = percentile(0.99);
    for (const auto& [name, secs] : w.sections) s.shares.emplace_back(name, w.sum > 0 ? secs / w.sum : 0.0);
    std::sort(s.shares.begin(), s.shares.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    s.peakResident = PeakResidentBytes();
    s.textureBytes = Textures().live();
    s.texturePeak = Textures().peak();
    for (const auto& [name, fn] : m_reporters) s.memory.emplace_back(name, fn ? fn() : 0);
    return s;
}

FrameStats::Summary FrameStats::Total() const {
    // Only this summary carries the long frames; one from TakeWindow leaves them empty.
    Summary s = Summarize(m_total);
    s.longest = m_longest;
    return s;
}

FrameStats::Summary FrameStats::TakeWindow() {
    Summary s = Summarize(m_window);
    m_window.Clear();
    return s;
}

namespace {
double Mb(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
}  // namespace

std::string FrameStats::FormatShort(const Summary& s) {
    return fmt::format("fps {:.1f}, frame ms p50 {:.2f} p95 {:.2f} p99 {:.2f} max {:.2f}, peak RSS {:.1f} MB, textures {:.1f} MB",
                       s.fps, s.p50, s.p95, s.p99, s.max, Mb(s.peakResident), Mb(s.textureBytes));
}

std::vector<std::string> FrameStats::FormatLines(const Summary& s) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("[Stats] frames {} in {:.1f} s, fps {:.1f}", s.frames, s.seconds, s.fps));
    lines.push_back(fmt::format("[Stats] frame ms p50 {:.2f} p95 {:.2f} p99 {:.2f} max {:.2f}", s.p50, s.p95, s.p99, s.max));
    std::string shares = "[Stats] share of frame time:";
    double named = 0;
    for (const auto& [name, share] : s.shares) {
        shares += fmt::format(" {} {:.1f}%,", name, share * 100);
        // "System.part" is a piece of its system's share, already counted there.
        if (name.find('.') == std::string::npos) named += share;
    }
    // Sections at 40% and 30%, plus a dotted part at 10%, leave 30% here. Overlapping sections can
    // sum past the whole, hence the floor at zero.
    shares += fmt::format(" other {:.1f}%", std::max(0.0, 1.0 - named) * 100);
    lines.push_back(shares);
    std::string memory = fmt::format("[Stats] memory MB: peak resident {:.1f}, textures {:.1f} (peak {:.1f})",
                                     Mb(s.peakResident), Mb(s.textureBytes), Mb(s.texturePeak));
    for (const auto& [name, bytes] : s.memory) memory += fmt::format(", {} {:.1f}", name, Mb(bytes));
    lines.push_back(memory);
    for (const LongFrame& f : s.longest) {
        // Section times were converted to milliseconds when the frame was recorded.
        std::string line = fmt::format("[Stats] long frame {} {:.1f} ms in {}:", f.frame, f.ms,
                                       f.label.empty() ? std::string("-") : f.label);
        for (std::size_t i = 0; i < f.sections.size(); ++i)
            line += fmt::format("{} {} {:.1f}", i ? "," : "", f.sections[i].first, f.sections[i].second);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace engine
