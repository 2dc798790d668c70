/*
 * Picks the spoken lines out of an autoplay log and locates a clip in a recording by normalized
 * correlation. Find slides the clip over the recording to fix one common offset, then scores the
 * clip piece by piece at that offset. Its positions are samples at kRate, so recording and clip
 * must both have gone through Mono4k first.
 */
#include "SpeechMatch.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/audio/AudioClip.h"

namespace speech_match {

namespace {

constexpr int kRate = 4000;
constexpr int kBlock = engine::kMixerRate / kRate;
/// Stretches of a clip compared one by one: long enough to hold a syllable or two.
constexpr int kStretch = kRate / 2;

double Dot(const float* a, const float* b, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += static_cast<double>(a[i]) * b[i];
    return s;
}

/// Normalized correlation of clip[from, from + n) with the recording at `offset` (samples).
double Correlation(const std::vector<float>& rec, const std::vector<float>& clip, long offset, int from, int n) {
    // A span that leaves the recording scores 0 instead of being shortened, so a score is based on
    // all n samples or on none.
    if (offset + from < 0 || offset + from + n > static_cast<long>(rec.size())) return 0;
    const float* r = rec.data() + offset + from;
    const float* c = clip.data() + from;
    const double cc = Dot(c, c, n), rr = Dot(r, r, n);
    // Silence on either side would divide by zero, so it counts as no match.
    if (cc <= 0 || rr <= 0) return 0;
    return Dot(c, r, n) / std::sqrt(cc * rr);
}

}  // namespace

std::vector<Heard> HeardLines(const std::vector<std::string>& log) {
    static const std::regex hear(R"(^\[Autoplay\] hear '([^']+)' at ([0-9.]+) s$)");
    static const std::regex cut(R"(^\[Autoplay\] cut '([^']+)' after ([0-9.]+) s$)");
    std::vector<Heard> out;
    std::smatch m;
    for (const std::string& l : log) {
        // A cut belongs to the latest heard line and only when the names agree; other cut lines
        // are dropped.
        if (std::regex_match(l, m, hear)) out.push_back({m[1].str(), std::stod(m[2].str())});
        else if (std::regex_match(l, m, cut) && !out.empty() && out.back().name == m[1].str())
            out.back().cutAfter = std::stod(m[2].str());
    }
    return out;
}

std::vector<float> Mono4k(const engine::AudioClip& clip) {
    const auto data = clip.MixerFrames();
    const int frames = clip.samples();
    // Frames that do not fill a last block are left out: with blocks of 12, 30 frames give 2
    // samples.
    std::vector<float> out(static_cast<size_t>(frames / kBlock));
    for (size_t i = 0; i < out.size(); ++i) {
        double s = 0;
        for (int k = 0; k < kBlock; ++k) {
            const size_t f = (i * kBlock + static_cast<size_t>(k)) * 2;
            s += data[f] + data[f + 1];
        }
        out[i] = static_cast<float>(s / (2 * kBlock));
    }
    return out;
}

Match Find(const std::vector<float>& rec, std::vector<float> clip, double at, double seconds, double window,
           double threshold) {
    if (seconds >= 0) clip.resize(std::min(clip.size(), static_cast<size_t>(seconds * kRate)));
    Match best;
    const int n = static_cast<int>(clip.size());
    // An empty clip leaves stretches at 0, so whole() is false.
    if (n == 0) return best;
    // The common offset: the one where the whole clip matches best.
    const long centre = std::lround(at * kRate);
    // A window of 0.5 s is 2000 samples to each side, so 4001 offsets are tried.
    const long reach = std::lround(window * kRate);
    long bestOffset = centre;
    // Lies below the lowest correlation, -1, so the first offset is taken; on a tie the earliest
    // stays.
    double bestScore = -2;
    for (long o = centre - reach; o <= centre + reach; ++o) {
        const double c = Correlation(rec, clip, o, 0, n);
        if (c > bestScore) bestScore = c, bestOffset = o;
    }
    best.at = static_cast<double>(bestOffset) / kRate;
    best.worst = 1;
    // Then every stretch that holds speech (not the pauses between words) on its own.
    const double whole = Dot(clip.data(), clip.data(), n) / n;
    for (int from = 0; from < n; from += kStretch) {
        const int len = std::min(kStretch, n - from);
        // A tail under 500 samples is not scored: 4300 samples give two stretches and skip the
        // last 300.
        if (len < kStretch / 4) break;
        // Mean power under a tenth of the whole clip's marks a pause.
        if (Dot(clip.data() + from, clip.data() + from, len) / len < 0.1 * whole) continue;
        const double c = Correlation(rec, clip, bestOffset, from, len);
        ++best.stretches;
        if (c >= threshold) ++best.found;
        best.worst = std::min(best.worst, c);
    }
    return best;
}

}  // namespace speech_match
