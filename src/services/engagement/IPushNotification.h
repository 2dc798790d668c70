#pragma once
// What the push-notification manager needs from a platform: the permission to
// notify, the remote switch and local notifications at a date.
#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Routine.h"

namespace Tamsel::Util {

class IPushNotification {
public:
    virtual ~IPushNotification() = default;
    /// Asks for or checks the permission to notify; the consent flow waits for its end.
    virtual engine::Routine CorCheckPushNotificationPermission() = 0;
    /// Switches remote notifications on or off.
    virtual void InitPushNotificationModule(bool isEnalbe) = 0;
    /// Whether notifications can reach the user.
    virtual bool IsPushEnabled() = 0;
    /// Schedules one local notification; throws when it could not be scheduled.
    virtual void AddPushNotification(int32_t id, const engine::DateTime& date, const std::string& msg) = 0;
};

}  // namespace Tamsel::Util
