#pragma once
// Notifications of a Linux desktop (see engine::LocalNotifications): the
// notification service for now, timers of the user's service manager for
// later, and the next start where the desktop has neither.
#include "services/engagement/IPushNotification.h"

namespace Tamsel::Util {

class OzDesktopPushNotification : public IPushNotification {
public:
    /// The desktop asks no permission to notify; one frame passes, as on the phone.
    engine::Routine CorCheckPushNotificationPermission() override;
    /// Remote notifications arrive through the messaging topics; this keeps the switch only.
    void InitPushNotificationModule(bool isEnalbe) override;
    /// True when a notification service answers on the session bus.
    bool IsPushEnabled() override;
    /// Schedules under `id` (a second call with the same id replaces the first); the title is the
    /// application's product name. Throws std::runtime_error when it could not be scheduled.
    void AddPushNotification(int32_t id, const engine::DateTime& date, const std::string& msg) override;

    bool remoteEnabled = false;
};

/// Development stand-in that only writes what it would do to the debug log.
class OzEditorPushNotification : public IPushNotification {
public:
    engine::Routine CorCheckPushNotificationPermission() override;
    void InitPushNotificationModule(bool isEnalbe) override;
    bool IsPushEnabled() override { return true; }
    void AddPushNotification(int32_t id, const engine::DateTime& date, const std::string& msg) override;
};

}  // namespace Tamsel::Util
