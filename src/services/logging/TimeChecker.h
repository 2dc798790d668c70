#pragma once
// Measures how long the application was in the foreground and reports it
// ("tts") with the first event of the next run. The foreground time as of
// the last loss of focus outlives the process in the preferences.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace Tamsel::Util {

class TimeChecker : public engine::Behaviour {
public:
    /// The float preference that holds savedTime.
    static constexpr const char* timeKey = "timechecker_time";

    /// The single checker.
    static inline engine::Ref<TimeChecker> instance;

    /// Lengths in seconds of the periods without focus since the checker was made.
    std::vector<float> pausedTimes;
    /// The game clock at the last loss of focus; 0 until the first.
    float lastPausedTime = 0;

    /// Creates the checker on a persistent object "TimeChecker" when there is none, and then at
    /// once reports the previous session (SendPreviousLog).
    static TimeChecker* Instance();

    /// The stored foreground time in seconds (default 0).
    static float savedTime();
    /// Stores it and saves the preferences at once.
    static void savedTime(float value);

    /// Logs "last tts : " and the stored time; above 1 s sends "tts" with "stime" (whole
    /// seconds) from this checker and clears it. At 1 s or below nothing is sent and it stays.
    void SendPreviousLog();

    void OnApplicationFocus(bool hasFocus) override;
};

}  // namespace Tamsel::Util
