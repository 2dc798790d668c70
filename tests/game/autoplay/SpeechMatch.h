#pragma once
// Finds spoken clips in the recorded sound of a run (--audio-out): a line
// counts as heard when every stretch of it that holds speech is found in the
// recording at one common offset near the moment the game started it. The
// sound is compared as 4 kHz mono, by normalized correlation, so the music
// and effects playing under the voice lower the match but do not hide it.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace speech_match {

/// A line as the autoplay heard it: "[Autoplay] hear 'NAME' at T s", and, when the game stopped
/// it before its end, "[Autoplay] cut 'NAME' after P s".
struct Heard {
    std::string name;
    double at = 0;
    /// Seconds it played when it was cut, else negative (heard to its end).
    double cutAfter = -1;
};

/// The lines named in a run's log, in order.
std::vector<Heard> HeardLines(const std::vector<std::string>& log);

struct Match {
    /// Where the clip was found in the recording, in seconds.
    double at = 0;
    /// The lowest correlation over the clip's speech stretches (1 = identical).
    double worst = 0;
    /// Speech stretches compared and how many reached the threshold.
    int stretches = 0;
    int found = 0;
    bool whole() const { return stretches > 0 && found == stretches; }
};

/// 4 kHz mono of a clip (the mixer's 48 kHz stereo averaged in blocks of 12 frames).
std::vector<float> Mono4k(const engine::AudioClip& clip);

/// Looks for `clip` in `recording` (both Mono4k) starting within `window` seconds of `at`; only
/// its first `seconds` count when that is not negative.
Match Find(const std::vector<float>& recording, std::vector<float> clip, double at, double seconds = -1,
           double window = 0.5, double threshold = 0.2);

}  // namespace speech_match
