// The desktop notification path on a private session bus: a dbus-daemon of the test's own and a
// notification service in the test that records what it is asked to show.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "EngagementFixture.h"
#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/native/LocalNotifications.h"
#include "services/engagement/OzDesktopPushNotification.h"

namespace engagement_test {
namespace {

using engine::LocalNotifications;

/// A session bus daemon for one test, and a notification service on it.
class PrivateBus {
public:
    // Each failure leaves the address empty instead of throwing, and the test takes an empty
    // address as the reason to skip.
    PrivateBus() {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0) return;
        // The daemon picks its own address and prints it to standard output, which the child
        // redirects into this pipe.
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char line[1024] = {};
        std::size_t used = 0;
        while (used + 1 < sizeof line) {
            // Reading one byte at a time stops exactly at the newline. If the daemon cannot start,
            // the read returns 0 and the address stays empty, which works because the parent
            // closed its own write end. The loop condition keeps one byte free for the terminator.
            const ssize_t n = ::read(out[0], line + used, 1);
            if (n <= 0 || line[used] == '\n') break;
            ++used;
        }
        ::close(out[0]);
        // Replaces the newline, which is not part of the address.
        line[used] = '\0';
        m_address = line;
    }
    // The service thread is joined before the daemon is killed, so it can close its connection
    // while the bus is still up. Then the daemon is waited for, so no zombie is left.
    ~PrivateBus() {
        m_stop = true;
        if (m_service.joinable()) m_service.join();
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& address() const { return m_address; }

    /// Owns the notification name and answers Notify until the bus goes.
    bool StartService() {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with the code under test in the same process, and so
        // it may be closed here on its own.
        m_connection = dbus_connection_open_private(m_address.c_str(), &err);
        // A connection opened by address has to register with the bus before it can ask for a
        // name.
        if (!m_connection || !dbus_bus_register(m_connection, &err)) return false;
        // Without queueing the name is either owned now or refused, so true means that calls to it
        // arrive here.
        if (dbus_bus_request_name(m_connection, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return false;
        m_service = std::thread([this] { Serve(); });
        return true;
    }
    std::vector<std::string> Shown() {
        // The service thread appends to the list while the test reads it, so a copy is returned
        // under the lock.
        std::lock_guard lock(m_lock);
        return m_shown;
    }

private:
    void Serve() {
        dbus_uint32_t next = 1;
        while (!m_stop) {
            // Waits at most 50 ms, which bounds how long the destructor waits for the stop flag to
            // be seen.
            dbus_connection_read_write(m_connection, 50);
            // One read can bring in several messages, so the queue is emptied before the next
            // wait.
            while (DBusMessage* m = dbus_connection_pop_message(m_connection)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                    dbus_uint32_t replaces = 0;
                    DBusMessageIter it;
                    // The arguments come in a fixed order: application, replaced id, icon,
                    // summary, body. The iterator has to step over the two unused ones to reach
                    // the texts.
                    dbus_message_iter_init(m, &it);
                    dbus_message_iter_get_basic(&it, &app);
                    dbus_message_iter_next(&it);
                    dbus_message_iter_get_basic(&it, &replaces);
                    dbus_message_iter_next(&it);
                    dbus_message_iter_get_basic(&it, &icon);
                    dbus_message_iter_next(&it);
                    dbus_message_iter_get_basic(&it, &summary);
                    dbus_message_iter_next(&it);
                    dbus_message_iter_get_basic(&it, &body);
                    {
                        std::lock_guard lock(m_lock);
                        // The text pointers belong to the message, so they are copied before it is
                        // released below.
                        m_shown.push_back(std::string(app) + "|" + summary + "|" + body);
                    }
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    // Ids start at 1 and grow with each call. The reply takes the address of the
                    // value, hence the local variable.
                    dbus_uint32_t id = next++;
                    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                    dbus_connection_send(m_connection, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
        // A private connection has to be closed before its last reference is dropped.
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }

    pid_t m_pid = -1;
    std::string m_address;
    DBusConnection* m_connection = nullptr;
    std::thread m_service;
    // Written by the destructor's thread and read by the service thread without the lock, so it is
    // atomic.
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_shown;
};

class DesktopNotificationTest : public EngagementTest {
protected:
    void SetUp() override {
        EngagementTest::SetUp();
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Copied, because the pointer from getenv may not survive the test's own change of the
        // variable.
        if (bus) m_savedBus = bus;
    }
    void TearDown() override {
        ::setenv(LocalNotifications::kSwitchVariable, "off", 1);
        // No saved value means that the variable was not set before, and it is removed again
        // rather than left empty.
        if (m_savedBus)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_savedBus->c_str(), 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        EngagementTest::TearDown();
    }
    std::optional<std::string> m_savedBus;
};

TEST_F(DesktopNotificationTest, ANotificationServiceOnTheSessionBusShowsTheDueReminders) {
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::unsetenv(LocalNotifications::kSwitchVariable);
    // The fixture pinned the capabilities to none. The reset drops that, so the bus just put into
    // the environment is looked at.
    LocalNotifications::Reset();
    Tamsel::Util::OzDesktopPushNotification push;
    // A bus without the service: nothing can be shown.
    EXPECT_FALSE(push.IsPushEnabled());

    ASSERT_TRUE(bus.StartService());
    // The previous question found no service on the bus; a second reset makes the new one count.
    LocalNotifications::Reset();
    EXPECT_TRUE(push.IsPushEnabled());
    EXPECT_FALSE(LocalNotifications::Capabilities().timers);  // no service manager on this bus

    push.AddPushNotification(1, engine::DateTime(2024, 2, 1, 9, 0, 0), "come and play");
    // The reminder is due at 09:00:00 and the clock passed in says 09:00:01, so one is shown
    // without any waiting.
    EXPECT_EQ(LocalNotifications::ShowDue(engine::DateTime(2024, 2, 1, 9, 0, 1)), 1);
    // The product name appears twice, once as the application and once as the title, as recorded
    // by the service in the form app|summary|body.
    EXPECT_EQ(bus.Shown(), (std::vector<std::string>{engine::Application::productName + "|" +
                                                     engine::Application::productName + "|come and play"}));
    // A toast line would mean that the reminder went to the game's own display instead of the
    // desktop.
    EXPECT_FALSE(HasLineContaining("[NativePopup] toast:")) << LogText();
}

}  // namespace
}  // namespace engagement_test
