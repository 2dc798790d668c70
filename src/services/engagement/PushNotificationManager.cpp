/*
 * Stands between the consent flow and the IPushNotification it owns: permission, remote switch and
 * single reminders are passed on, while the reminder schedule is decided here. The preference is
 * written after the whole loop, so it vouches for all reminders together.
 */
#include "services/engagement/PushNotificationManager.h"

#include <stdexcept>

#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/localization/Localization.h"
#include "services/device/DateTimeUtils.h"
#include "services/engagement/OzDesktopPushNotification.h"

namespace Tamsel::Util {

PushNotificationManager::PushNotificationManager() : Implementation(std::make_unique<OzDesktopPushNotification>()) {}

// Takes ownership; the pointer must not be null, as the methods dereference it unchecked.
PushNotificationManager::PushNotificationManager(std::unique_ptr<IPushNotification> implementation)
    : Implementation(std::move(implementation)) {}

engine::Routine PushNotificationManager::CorCheckPushNotificationPermission() {
    co_await Implementation->CorCheckPushNotificationPermission();
}

void PushNotificationManager::InitRemotePushNotification(bool isEnable) { Implementation->InitPushNotificationModule(isEnable); }

void PushNotificationManager::SettingBaseLocalNotification() { SettingBaseLocalNotification(engine::DateTime::Now()); }

void PushNotificationManager::SettingBaseLocalNotification(const engine::DateTime& now) {
    if (engine::PlayerPrefs::HasKey(LOCAL_PUSH_ADD_KEY)) return;
    try {
        for (std::size_t i = 0; i < LOCAL_PUSH_DAYS.size(); ++i) {
            const int offset = LOCAL_PUSH_DAYS[i];
            // The day moves first, then the clock is set: scheduling on Monday at 20:00 puts
            // offset 1 on Tuesday at 09:00, 13 hours later.
            const engine::DateTime fireDate = DateTimeUtils::SetHWSDateTime(now.AddDays(offset), LOCAL_PUSH_HOUR, 0, 0);
            const std::string text = engine::Localization::GetText(std::string(LOCAL_PUSH_TEXT_KEY) + std::to_string(offset));
            // The id comes from the position, not the offset: i = 2 gives offset 7, text key
            // "local_noti_day7" and id 3.
            AddLocalPushNotification(static_cast<int32_t>(i + 1), fireDate, text);
        }
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
        // The cause is only in the log line above; throwing here also skips the preference below.
        throw std::runtime_error("Faild register local notification");
    }
    engine::PlayerPrefs::SetInt(LOCAL_PUSH_ADD_KEY, 1);
    engine::PlayerPrefs::Save();
}

void PushNotificationManager::AddLocalPushNotification(int32_t id, const engine::DateTime& fireDate, const std::string& fireMsg) {
    Implementation->AddPushNotification(id, fireDate, fireMsg);
}

}  // namespace Tamsel::Util
