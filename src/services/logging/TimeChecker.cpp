/*
 * Measures session time without the spells out of focus and reports it as a "tts" event in the
 * next run. Each loss of focus stores the time so far in PlayerPrefs; creating the single instance
 * sends that value and clears it.
 */
#include "services/logging/TimeChecker.h"

#include <fmt/format.h>

#include <limits>
#include <numeric>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util {

TimeChecker* TimeChecker::Instance() {
    if (TimeChecker* existing = instance.get()) return existing;
    engine::GameObject* go = engine::GameObject::Create("TimeChecker");
    engine::DontDestroyOnLoad(*go);
    TimeChecker* created = go->AddComponent<TimeChecker>();
    // Set before the send: that routine ends by calling Instance(), which must find this object
    // rather than create another.
    instance = created;
    created->SendPreviousLog();
    return created;
}

float TimeChecker::savedTime() { return engine::PlayerPrefs::GetFloat(timeKey, 0); }

void TimeChecker::savedTime(float value) {
    engine::PlayerPrefs::SetFloat(timeKey, value);
    engine::PlayerPrefs::Save();
}

void TimeChecker::SendPreviousLog() {
    const float stored = savedTime();
    engine::Debug::Log(fmt::format("last tts : {}", stored));
    // A stored 75.9 is sent as 75; 1.0 or less is neither sent nor cleared.
    if (stored > 1.0f) {
        // Whole seconds, fraction cut off; a value beyond 32 bits is held at the largest one.
        const std::int32_t stime = stored < 2147483648.0f ? static_cast<std::int32_t>(stored)
                                                          : std::numeric_limits<std::int32_t>::max();
        StartRoutine(OzLogSender::SendEventLog("tts", EventLogData{{"stime", stime}}));
        savedTime(0);
    }
}

void TimeChecker::OnApplicationFocus(bool hasFocus) {
    const auto now = static_cast<float>(engine::Time::time);
    if (!hasFocus) {
        lastPausedTime = now;
        // Focus lost at 100, regained at 130 and lost again at 200 stores 100, then 200 - 30 =
        // 170.
        savedTime(now - std::accumulate(pausedTimes.begin(), pausedTimes.end(), 0.0f));
    } else if (lastPausedTime > std::numeric_limits<float>::denorm_min()) {
        pausedTimes.push_back(now - lastPausedTime);
    }
}

}  // namespace Tamsel::Util
