#pragma once
// Local reminders: four notifications 1, 3, 7 and 14 days after the first
// run that reaches the consent flow's end, each at 09:00 local time, scheduled
// once per installation.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DateTime.h"
#include "platform/Routine.h"
#include "services/engagement/IPushNotification.h"

namespace Tamsel::Util {

class PushNotificationManager {
public:
    /// Integer preference: 1 once the reminders were scheduled; while it exists they never are again.
    static constexpr const char* LOCAL_PUSH_ADD_KEY = "local_push_add_key";
    /// Text key prefix of a reminder; the day offset follows ("local_noti_day3").
    static constexpr const char* LOCAL_PUSH_TEXT_KEY = "local_noti_day";
    /// Day offsets of the reminders; reminder i + 1 goes out LOCAL_PUSH_DAYS[i] days after scheduling.
    static constexpr std::array<int, 4> LOCAL_PUSH_DAYS{1, 3, 7, 14};
    static constexpr int LOCAL_PUSH_HOUR = 9;

    /// The desktop implementation.
    PushNotificationManager();
    explicit PushNotificationManager(std::unique_ptr<IPushNotification> implementation);

    std::unique_ptr<IPushNotification> Implementation;

    /// Runs the implementation's permission sequence to its end.
    engine::Routine CorCheckPushNotificationPermission();
    void InitRemotePushNotification(bool isEnable);
    /// Schedules the four reminders from now (local) unless they were scheduled before. Throws
    /// std::runtime_error("Faild register local notification") when one could not be scheduled;
    /// the preference is then not written, so the next run schedules them again under the same
    /// ids, replacing rather than adding.
    void SettingBaseLocalNotification();
    void SettingBaseLocalNotification(const engine::DateTime& now);
    void AddLocalPushNotification(int32_t id, const engine::DateTime& fireDate, const std::string& fireMsg);
};

}  // namespace Tamsel::Util
