#pragma once
// Local notifications on a Linux desktop.
//
// A notification for now goes to the desktop's notification service
// (org.freedesktop.Notifications on the session bus). A notification for
// later becomes a transient timer unit of the user's service manager
// (systemd-run --user --on-calendar), whose job hands the text to the same
// service at the given local time, whether or not the game still runs.
//
// Every scheduled notification is also listed in "local_notifications.json"
// of the persistent data folder, one entry per id, so that scheduling the
// same id again replaces the entry (and the timer) instead of adding a second
// one. Where the desktop offers no timers (no user session: a service, a
// container, CI running as root), the entry is kept "at next start": the first
// start at or after its time shows it, in the notification service when there
// is one, else as a toast of the game.
//
// Debug log lines carry the tag "[Push]".
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace engine {

/// How a listed notification reaches the user.
enum class NotificationDelivery {
    Timer,        ///< a timer unit of the user's service manager fires it
    AtNextStart,  ///< the game shows it at its first start at or after the time
};

struct LocalNotification {
    int id = 0;
    /// Local date and time at which it shows.
    DateTime fireTime;
    std::string title;
    std::string text;
    NotificationDelivery delivery = NotificationDelivery::AtNextStart;
    /// The timer unit's name when delivery is Timer.
    std::string unit;
    /// An at-next-start notification that was shown.
    bool shown = false;

    bool operator==(const LocalNotification&) const = default;
};

/// What this desktop offers, found once per process (or set by tests).
struct NotificationCapabilities {
    /// A notification service answers on the session bus.
    bool notifyNow = false;
    /// The user's service manager answers on the session bus (timer units can be made).
    bool timers = false;
};

class LocalNotifications {
public:
    LocalNotifications() = delete;

    static constexpr const char* kFileName = "local_notifications.json";
    /// The date-time pattern of the list file and of the timers' calendar.
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    /// What the desktop offers; asked of the session bus at the first call. With the environment
    /// variable kSwitchVariable set to "off" it offers nothing (test programs set it).
    static NotificationCapabilities Capabilities();
    static constexpr const char* kSwitchVariable = "MAKEOVER_DESKTOP_NOTIFICATIONS";
    /// Replaces what the desktop offers (tests); nothing asks the bus again until Reset.
    static void SetCapabilities(NotificationCapabilities capabilities);

    /// Shows a notification now through the notification service; false with the reason when
    /// there is none or it refused.
    static bool ShowNow(const std::string& title, const std::string& text, std::string* error = nullptr);

    /// Schedules `notification` (id, time, title, text; the rest is decided here), replacing a
    /// listed one of the same id and its timer. False with the reason when the list could not be
    /// written or the timer could not be made; the list then keeps what it held before.
    static bool Schedule(const LocalNotification& notification, std::string* error = nullptr);

    /// Shows every at-next-start notification whose time has come and marks it shown. Returns how
    /// many were shown.
    static int ShowDue(DateTime now);

    /// The listed notifications, ordered by id. A missing or unreadable list is empty (an
    /// unreadable one is reported once).
    static std::vector<LocalNotification> List();
    /// The list file of the current data folder.
    static std::string FilePath();

    /// The timer unit name for an id: fixed per id, application and data folder, so that a retry
    /// replaces the timer it made before.
    static std::string UnitName(int id);

    /// Forgets the probed capabilities (tests).
    static void Reset();
};

}  // namespace engine
