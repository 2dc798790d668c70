/*
 * Shows desktop notifications at once or keeps them for later, using D-Bus for the first and a
 * user timer or a JSON list for the second. Schedule tries a timer when Capabilities reports a
 * service manager, and in either case records the entry in the list. ShowDue later goes through
 * that list and shows the due entries that no timer carries. Each list change reads the whole
 * file, alters it in memory and writes it back whole. The mutex guards the cached capabilities,
 * which are probed once and then reused until Reset.
 */
#include "platform/native/LocalNotifications.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/JsonLimits.h"
#include "platform/native/NativeUI.h"

// Handed to the spawned tools so that they inherit the session variables they need to find the
// user's bus.
extern char** environ;

namespace engine {
namespace {

constexpr const char* kNotifyService = "org.freedesktop.Notifications";
constexpr const char* kNotifyPath = "/org/freedesktop/Notifications";
constexpr const char* kUserManager = "org.freedesktop.systemd1";
// Milliseconds that ListActivatableNames and Notify may block while waiting for their reply.
constexpr int kBusTimeoutMs = 2000;
// systemd-run and systemctl answer in well under a second; a hung one must not hold the game.
constexpr auto kToolTimeout = std::chrono::seconds(10);

std::mutex g_lock;
// Empty means not probed yet, which differs from a probe that found nothing.
std::optional<NotificationCapabilities> g_capabilities;

/// The session bus address, never an autolaunched one: a desktop without a bus has no notifications.
std::string SessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // The fallback counts only if a socket really exists there. Otherwise the result is empty,
        // and Bus turns that into "no session bus" without trying to connect.
        std::string path = std::string(runtime) + "/bus";
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + path;
    }
    return {};
}

/// A private connection for one exchange; closed and released at the end.
class Bus {
public:
    // Never throws: on failure the connection stays null, which get() exposes and which Owned and
    // Activatable answer with false. `error` may be null when the caller does not need the reason.
    explicit Bus(std::string* error) {
        const std::string address = SessionBusAddress();
        if (address.empty()) {
            if (error) *error = "no session bus";
            return;
        }
        DBusError err;
        dbus_error_init(&err);
        // A private connection belongs to this object alone, so Close must both close it and drop
        // the reference; libdbus forbids closing a shared one.
        m_connection = dbus_connection_open_private(address.c_str(), &err);
        // The bus accepts no other calls before registration. If that fails, Close sets the
        // pointer to null, so the next line reports this error as well.
        if (m_connection && !dbus_bus_register(m_connection, &err)) Close();
        // Copied into the caller's string before dbus_error_free releases the message.
        if (!m_connection && error) *error = err.message ? err.message : "cannot connect to the session bus";
        dbus_error_free(&err);
    }
    ~Bus() { Close(); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    DBusConnection* get() const { return m_connection; }

    /// Whether `name` has an owner now.
    bool Owned(const char* name) {
        if (!m_connection) return false;
        DBusError err;
        dbus_error_init(&err);
        // An error while asking comes back as false, so it counts as "no owner".
        const bool owned = dbus_bus_name_has_owner(m_connection, name, &err);
        dbus_error_free(&err);
        return owned;
    }
    /// Whether `name` has an owner now or can be started by the bus.
    bool Offers(const char* name) { return Owned(name) || Activatable(name); }

private:
    // Asks the bus for the names it can start on demand and searches them. A notification service
    // that is not running yet is found this way, and the first Notify call starts it.
    bool Activatable(const char* name) {
        if (!m_connection) return false;
        DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "ListActivatableNames");
        if (!call) return false;
        DBusError err;
        dbus_error_init(&err);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, kBusTimeoutMs, &err);
        dbus_message_unref(call);
        // The reason is not needed here; a null reply alone marks the failure.
        dbus_error_free(&err);
        if (!reply) return false;
        bool found = false;
        DBusMessageIter it, names;
        if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
            dbus_message_iter_recurse(&it, &names);
            // The iterator's type stops being a string at the end of the array, which ends the
            // loop. An empty array never enters it.
            while (!found && dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
                const char* n = nullptr;
                // The pointer refers to memory inside `reply`, so the comparison has to happen
                // before the reply is released.
                dbus_message_iter_get_basic(&names, &n);
                found = n && std::string_view(n) == name;
                dbus_message_iter_next(&names);
            }
        }
        dbus_message_unref(reply);
        return found;
    }
    // Can run twice without harm, as after a failed registration followed by the destructor,
    // because the pointer is cleared.
    void Close() {
        if (!m_connection) return;
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
        m_connection = nullptr;
    }
    DBusConnection* m_connection = nullptr;
};

/// Runs a program by argument vector (no shell) and waits for it, bounded. Its exit code, or -1.
int RunTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow the strings of `args`, which outlive the spawn. `args` must not be
    // empty, since its first element names the program looked up in PATH.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    int status = 0;
    while (true) {
        // Polls instead of blocking so that the deadline can be checked between attempts, about
        // every 5 ms.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        // Past the deadline the child is killed and then waited for without WNOHANG, so that it
        // does not remain as a zombie.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* DeliveryName(NotificationDelivery d) { return d == NotificationDelivery::Timer ? "timer" : "at_next_start"; }

Json ToJson(const LocalNotification& n) {
    Json j;
    j["id"] = n.id;
    j["fire_time"] = n.fireTime.ToString(LocalNotifications::kTimeFormat);
    j["title"] = n.title;
    j["text"] = n.text;
    j["delivery"] = DeliveryName(n.delivery);
    if (!n.unit.empty()) j["unit"] = n.unit;
    if (n.delivery == NotificationDelivery::AtNextStart) j["shown"] = n.shown;
    return j;
}

// Needs an integer id, a fire time in the exact format and a delivery string; without them the
// entry is rejected. The other fields fall back to empty or false.
std::optional<LocalNotification> FromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto id = j.find("id");
    auto time = j.find("fire_time");
    auto delivery = j.find("delivery");
    if (id == j.end() || !id->is_number_integer() || time == j.end() || !time->is_string() ||
        delivery == j.end() || !delivery->is_string())
        return std::nullopt;
    auto fire = DateTime::TryParseExact(time->get<std::string>(), LocalNotifications::kTimeFormat);
    if (!fire) return std::nullopt;
    LocalNotification n;
    n.id = id->get<int>();
    n.fireTime = *fire;
    n.title = j.value("title", "");
    n.text = j.value("text", "");
    // Any word other than "timer" is read as at next start, so the game itself will show such an
    // entry.
    n.delivery = delivery->get<std::string>() == "timer" ? NotificationDelivery::Timer : NotificationDelivery::AtNextStart;
    n.unit = j.value("unit", "");
    n.shown = j.value("shown", false);
    return n;
}

// Entries that FromJson rejects are skipped one by one, while an exception discards the whole
// list, including entries already read.
std::vector<LocalNotification> ReadList() {
    const std::string path = LocalNotifications::FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::string why;
    auto text = ReadFileWithin(path, kStateFileLimits.maxBytes, &why);
    std::vector<LocalNotification> out;
    try {
        // Thrown so that a failed read ends in the same warning and empty result as a parse error.
        if (!text) throw std::runtime_error(why);
        Json doc = ParseJsonWithin(*text, kStateFileLimits);
        for (const Json& item : doc.at("notifications"))
            if (auto n = FromJson(item)) out.push_back(std::move(*n));
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("[Push] the notification list cannot be read, starting a new one: ") + e.what());
        return {};
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

bool WriteList(const std::vector<LocalNotification>& list, std::string* error) {
    Json doc;
    // Set explicitly so that an empty list is stored as an empty array, which ReadList can
    // iterate.
    doc["notifications"] = Json::array();
    for (const auto& n : list) doc["notifications"].push_back(ToJson(n));
    return WriteFileAtomically(LocalNotifications::FilePath(), doc.dump(2) + "\n", error);
}

/// The calendar expression of one moment in local time.
std::string Calendar(DateTime t) { return t.ToString(LocalNotifications::kTimeFormat); }

bool MakeTimer(const LocalNotification& n, const std::string& unit, std::string* error) {
    // A timer made by an earlier try of the same id goes first, so a retry never leaves two.
    RunTool({"systemctl", "--user", "stop", unit + ".timer"});
    // A failed unit that is still loaded would keep its name taken and make systemd-run refuse it.
    // Both exit codes are ignored because on a first schedule there is nothing to stop or reset.
    RunTool({"systemctl", "--user", "reset-failed", unit + ".timer", unit + ".service"});
    const std::string appName = Application::productName;
    // The timer's job is a busctl call whose values follow the signature: application name,
    // replaced id 0, empty icon, title, text, zero actions, zero hints and expiry -1.
    // AccuracySec=1s narrows systemd's default window of one minute. Exit 0 means the timer was
    // set up, not that the notification was shown.
    const int rc = RunTool({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                            "--on-calendar=" + Calendar(n.fireTime), "--timer-property=AccuracySec=1s",
                            "busctl", "--user", "call", kNotifyService, kNotifyPath, kNotifyService, "Notify",
                            "susssasa{sv}i", appName, "0", "", n.title, n.text, "0", "0", "-1"});
    if (rc != 0) {
        if (error) *error = fmt::format("systemd-run could not make the timer {} (exit {})", unit, rc);
        return false;
    }
    return true;
}

}  // namespace

NotificationCapabilities LocalNotifications::Capabilities() {
    // Held during the probe too, so callers arriving together wait for one result instead of each
    // asking the bus.
    std::lock_guard lock(g_lock);
    if (!g_capabilities) {
        NotificationCapabilities c;
        if (const char* sw = std::getenv(kSwitchVariable); sw && std::string_view(sw) == "off") {
            g_capabilities = c;
            return c;
        }
        // Without a bus both questions below answer false, and that result is cached like any
        // other.
        Bus bus(nullptr);
        c.notifyNow = bus.Offers(kNotifyService);
        // The user's service manager is never started by the bus: it runs with the session or not at all.
        c.timers = bus.Owned(kUserManager);
        g_capabilities = c;
    }
    return *g_capabilities;
}

void LocalNotifications::SetCapabilities(NotificationCapabilities capabilities) {
    std::lock_guard lock(g_lock);
    g_capabilities = capabilities;
}

void LocalNotifications::Reset() {
    std::lock_guard lock(g_lock);
    // Also drops values placed by SetCapabilities, so the next Capabilities call probes again.
    g_capabilities.reset();
}

std::string LocalNotifications::FilePath() {
    return (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
}

std::string LocalNotifications::UnitName(int id) {
    // FNV-1a of the data folder: two installations of one user keep separate timers.
    std::uint32_t h = 2166136261u;
    // The unsigned product wraps at 32 bits, as FNV-1a requires. Changing the hash or the name
    // format would leave timers already set under names that a retry no longer stops.
    for (unsigned char c : Application::persistentDataPath()) h = (h ^ c) * 16777619u;
    std::string app;
    // Characters other than letters and digits become dashes: "com.example.game" gives
    // "com-example-game".
    for (char c : Application::identifier) app += (std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
    return fmt::format("{}-{:08x}-reminder-{}", app, h, id);
}

bool LocalNotifications::ShowNow(const std::string& title, const std::string& text, std::string* error) {
    Bus bus(error);
    if (!bus.get()) return false;
    DBusMessage* call = dbus_message_new_method_call(kNotifyService, kNotifyPath, kNotifyService, "Notify");
    if (!call) {
        if (error) *error = "out of memory";
        return false;
    }
    const std::string appName = Application::productName;
    const char* app = appName.c_str();
    const char* icon = "";
    const char* summary = title.c_str();
    const char* body = text.c_str();
    // Zero replaces no earlier notification, and -1 below leaves the display time to the service.
    dbus_uint32_t replaces = 0;
    dbus_int32_t expire = -1;
    DBusMessageIter it, actions, hints;
    dbus_message_iter_init_append(call, &it);
    // The order must match the signature susssasa{sv}i. The chain stops at the first append that
    // runs out of memory.
    bool ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary) &&
              dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body);
    // Empty arrays still have to be opened and closed with their element type, or the message
    // would not match the signature.
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions) &&
         dbus_message_iter_close_container(&it, &actions);
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
         dbus_message_iter_close_container(&it, &hints);
    ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
    if (!ok) {
        dbus_message_unref(call);
        if (error) *error = "out of memory";
        return false;
    }
    DBusError err;
    dbus_error_init(&err);
    // Blocks the caller for at most kBusTimeoutMs. An error reply also comes back as null, with
    // its text in `err`.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus.get(), call, kBusTimeoutMs, &err);
    dbus_message_unref(call);
    if (!reply) {
        if (error) *error = err.message ? err.message : "the notification service did not answer";
        dbus_error_free(&err);
        return false;
    }
    dbus_message_unref(reply);
    dbus_error_free(&err);
    return true;
}

// Ignores the delivery, unit and shown values passed in and sets its own. A refused timer leads to
// the at-next-start fallback, so the return value tells only whether the list was written.
bool LocalNotifications::Schedule(const LocalNotification& notification, std::string* error) {
    LocalNotification n = notification;
    n.shown = false;
    n.unit.clear();
    n.delivery = NotificationDelivery::AtNextStart;
    if (Capabilities().timers) {
        const std::string unit = UnitName(n.id);
        std::string why;
        if (MakeTimer(n, unit, &why)) {
            n.delivery = NotificationDelivery::Timer;
            n.unit = unit;
        } else {
            // The service manager is there but refused; the next start still shows it.
            Debug::LogWarning("[Push] " + why + "; it shows at the next start instead");
        }
    }
    std::vector<LocalNotification> list = ReadList();
    // Removes every entry with this id, so the list holds exactly one after the push.
    std::erase_if(list, [&](const LocalNotification& old) { return old.id == n.id; });
    list.push_back(n);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return WriteList(list, error);
}

int LocalNotifications::ShowDue(DateTime now) {
    std::vector<LocalNotification> list = ReadList();
    int shown = 0;
    for (auto& n : list) {
        // A time equal to `now` is due: an entry for 10:00:00 is skipped at 09:59:59 and shown at
        // 10:00:00. Timer entries are left to systemd.
        if (n.delivery != NotificationDelivery::AtNextStart || n.shown || n.fireTime > now) continue;
        std::string why;
        // The toast steps in both when there is no service and when the call fails. It carries the
        // text without the title.
        if (!(Capabilities().notifyNow && ShowNow(n.title, n.text, &why))) NativeUI::ShowToast(n.text, true);
        n.shown = true;
        ++shown;
        Debug::Log(fmt::format("[Push] reminder {} shown ({})", n.id, n.fireTime.ToString(kTimeFormat)));
    }
    // The file is rewritten only when a flag changed; that stored flag is what keeps a later call
    // from showing the entry again.
    if (shown > 0) {
        std::string why;
        if (!WriteList(list, &why)) Debug::LogWarning("[Push] cannot mark the reminders shown: " + why);
    }
    return shown;
}

std::vector<LocalNotification> LocalNotifications::List() { return ReadList(); }

}  // namespace engine
