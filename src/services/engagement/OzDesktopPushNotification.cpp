/*
 * Provides two push-notification back ends: one schedules real local notifications through the
 * engine, the other only writes log lines. Both permission routines finish after a single frame
 * without asking the user.
 */
#include "services/engagement/OzDesktopPushNotification.h"

#include <stdexcept>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/native/LocalNotifications.h"

namespace Tamsel::Util {

engine::Routine OzDesktopPushNotification::CorCheckPushNotificationPermission() { co_await engine::NextFrame{}; }

void OzDesktopPushNotification::InitPushNotificationModule(bool isEnalbe) { remoteEnabled = isEnalbe; }

// Reads the system's capability at each call; the remote switch has no part in the answer.
bool OzDesktopPushNotification::IsPushEnabled() { return engine::LocalNotifications::Capabilities().notifyNow; }

void OzDesktopPushNotification::AddPushNotification(int32_t id, const engine::DateTime& date, const std::string& msg) {
    engine::LocalNotification n;
    n.id = id;
    n.fireTime = date;
    n.title = engine::Application::productName;
    n.text = msg;
    std::string why;
    // A refused schedule becomes an exception with the id and the engine's reason, as the
    // interface demands.
    if (!engine::LocalNotifications::Schedule(n, &why)) throw std::runtime_error("[Push] cannot schedule " + std::to_string(id) + ": " + why);
}

engine::Routine OzEditorPushNotification::CorCheckPushNotificationPermission() {
    engine::Debug::Log("[Debug] request notification");
    co_await engine::NextFrame{};
}

void OzEditorPushNotification::InitPushNotificationModule(bool) { engine::Debug::Log("[Push] init"); }

// Nothing is scheduled here, so the date and text can be checked in the log alone.
void OzEditorPushNotification::AddPushNotification(int32_t id, const engine::DateTime& date, const std::string& msg) {
    engine::Debug::Log("[Push]" + std::to_string(id) + " date :" + date.ToString("yyyy-MM-dd HH:mm:ss") + " / " + msg);
}

}  // namespace Tamsel::Util
