// The consent flow and the local reminders, on the real desktop notification list.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EngagementFixture.h"
#include "platform/DateTime.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "platform/native/LocalNotifications.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"
#include "services/engagement/OzDesktopPushNotification.h"
#include "services/engagement/PushAgreeDialog.h"
#include "services/engagement/PushNotificationManager.h"

namespace engagement_test {
namespace {

using engine::DateTime;
using engine::LocalNotifications;
using engine::NativeDialog;
using engine::NativeUI;
using Tamsel::Util::PushAgreeDialog;
using Tamsel::Util::PushNotificationManager;

// Runs the consent dialog and the reminder scheduling on a test engine and checks what they leave
// behind: the stored answer, the log lines and the list of local notifications. RunConsent places
// the dialog component, gives it a fixed answer and returns the dialogs that appeared. The later
// tests skip the dialog and call the manager or the desktop notification class with fixed dates,
// so their expected times don't depend on the clock. The answer, the "already added" mark and the
// list are kept outside the component, which is why a test can restart the engine and look at them
// again.
class PushConsentTest : public EngagementTest {
protected:
    /// Places the consent dialog and runs frames until its flow has ended; the dialogs it showed.
    std::vector<std::string> RunConsent(engine::DialogAnswer answer) {
        std::vector<std::string> shown;
        NativeUI::SetAnswerHook([&](const NativeDialog& d) {
            // One string holds the title, the message and both button labels, so a single
            // comparison covers the whole dialog.
            shown.push_back(d.title + "|" + d.message + "|" + d.positiveText + "|" + d.negativeText);
            return answer;
        });
        engine::GameObject::Create("PushAgreeDialog")->AddComponent<PushAgreeDialog>();
        // The flow logs this line whether or not a dialog was shown, so the wait also works
        // outside Korea. It is an EXPECT because ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(RunUntil([&] { return HasLine("[PushAgree] init push"); }, 10)) << LogText();
        RunFrames(2);
        // The hook refers to `shown` and `answer`, which end with this call; a dialog opened later
        // would reach dead locals if the hook stayed.
        NativeUI::SetAnswerHook({});
        return shown;
    }

    // Renders each entry as "id time", such as "1 2024-02-01 09:00:00", so one comparison checks
    // ids, times and order.
    static std::vector<std::string> ListedTimes() {
        std::vector<std::string> out;
        for (const auto& n : LocalNotifications::List())
            out.push_back(std::to_string(n.id) + " " + n.fireTime.ToString(LocalNotifications::kTimeFormat));
        return out;
    }
};

TEST_F(PushConsentTest, KoreaAsksOnceAndSchedulesTheRemindersWhateverTheAnswer) {
    const auto shown = RunConsent(engine::DialogAnswer::Negative);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "마케팅 정보 수신 동의|서비스와 관련된 할인 이벤트 안내,\n고객 혜택 정보를 받으시겠습니까?|동의함|동의안함");
    // The fallback of -1 tells a stored refusal (0) from no stored answer at all.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushAgreeDialog::PushAgreeKey, -1), 0);
    EXPECT_TRUE(HasLineContaining("의 광고성 정보 알림 수신을 거부하셨습니다.")) << LogText();
    EXPECT_TRUE(HasLineContaining(DateTime::Now().ToString("yyyy.MM.dd") + " "));
    EXPECT_TRUE(HasLine("[PushAgree] del push"));
    // Four reminders even after a refusal, and no registration with the push server.
    const auto first = LocalNotifications::List();
    ASSERT_EQ(first.size(), 4u);
    for (const auto& n : first) {
        EXPECT_EQ(n.fireTime.Hour(), 9);
        // Ids start at 1 while the day table starts at index 0: id 3 reads LOCAL_PUSH_DAYS[2], day
        // 7, and so expects the text of "local_noti_day7".
        EXPECT_EQ(n.text, engine::Localization::GetText("local_noti_day" +
                                                        std::to_string(PushNotificationManager::LOCAL_PUSH_DAYS[n.id - 1])));
    }
    EXPECT_FALSE(HasLineContaining("request url : "));

    // The next start asks nothing and schedules nothing new.
    Restart();
    // The first run already logged the line RunConsent waits for; a new capture keeps that old
    // line from ending the wait at once.
    engine::Debug::BeginCapture();
    // The answer is now Positive on purpose: if a dialog did appear, the stored 0 would turn into
    // 1 and the last check would fail as well.
    EXPECT_TRUE(RunConsent(engine::DialogAnswer::Positive).empty());
    EXPECT_EQ(LocalNotifications::List(), first);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushAgreeDialog::PushAgreeKey, -1), 0);
}

TEST_F(PushConsentTest, AgreeingStoresOneAndRegistersWithThePushServer) {
    RunConsent(engine::DialogAnswer::Positive);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushAgreeDialog::PushAgreeKey, -1), 1);
    // The doubled backslash means the log holds a backslash followed by an n here, not a line
    // break.
    EXPECT_TRUE(HasLineContaining("의 광고성 정보 알림 수신을 동의하셨습니다.\\n(알림 수신은 설정 > 알림에서 변경 가능합니다.)"))
        << LogText();
    EXPECT_TRUE(HasLineContaining("request url : "));
    EXPECT_EQ(LocalNotifications::List().size(), 4u);
}

TEST_F(PushConsentTest, OutsideKoreaNoDialogAndTheReminders) {
    engine::Device::Override("locale.country", "US");
    EXPECT_TRUE(RunConsent(engine::DialogAnswer::Positive).empty());
    // The hook stood ready to agree, so a missing key shows that nobody was asked, which is
    // different from a stored refusal.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PushAgreeDialog::PushAgreeKey));
    EXPECT_EQ(LocalNotifications::List().size(), 4u);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushNotificationManager::LOCAL_PUSH_ADD_KEY), 1);
}

TEST_F(PushConsentTest, RemindersFallOnDaysOneThreeSevenFourteenAtNine) {
    PushNotificationManager manager;
    // Days are counted by calendar date and the starting hour is dropped: from 31 January 22:00,
    // day 1 is 1 February 09:00, only 11 hours later, and day 14 is 14 February. Starting on the
    // last of a month also covers the month change.
    manager.SettingBaseLocalNotification(DateTime(2024, 1, 31, 22, 0, 0));
    EXPECT_EQ(ListedTimes(), (std::vector<std::string>{"1 2024-02-01 09:00:00", "2 2024-02-03 09:00:00",
                                                        "3 2024-02-07 09:00:00", "4 2024-02-14 09:00:00"}));
    // Without timers they wait for the next start.
    for (const auto& n : LocalNotifications::List()) EXPECT_EQ(n.delivery, engine::NotificationDelivery::AtNextStart);
}

// Fails once at one id, as a timer that could not be made would.
class FlakyPush : public Tamsel::Util::OzDesktopPushNotification {
public:
    void AddPushNotification(int32_t id, const DateTime& date, const std::string& msg) override {
        // Throws before the base class is called, so id 3 never reaches the list; `failed` then
        // lets the second attempt through.
        if (id == 3 && !failed) {
            failed = true;
            throw std::runtime_error("[Push] timer refused");
        }
        OzDesktopPushNotification::AddPushNotification(id, date, msg);
    }
    bool failed = false;
};

TEST_F(PushConsentTest, AFailedSchedulingIsRetriedWithoutDuplicates) {
    PushNotificationManager manager(std::make_unique<FlakyPush>());
    const DateTime now(2024, 5, 1, 8, 0, 0);
    // EXPECT_THROW checks only the type, so the inner catch compares the message and throws again;
    // without the rethrow the outer check would see no exception.
    EXPECT_THROW(
        {
            try {
                manager.SettingBaseLocalNotification(now);
            } catch (const std::runtime_error& e) {
                // The manager throws its own general message; the cause goes to the log, as
                // checked below.
                EXPECT_STREQ(e.what(), "Faild register local notification");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(HasLine("[Push] timer refused"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PushNotificationManager::LOCAL_PUSH_ADD_KEY));
    // Ids 1 and 2 were added before id 3 threw, and they stay. The mark is not set, so the next
    // call schedules again.
    EXPECT_EQ(LocalNotifications::List().size(), 2u);

    // Ids 1 and 2 are listed already, so ending with exactly four entries shows that adding a
    // known id replaces its entry.
    manager.SettingBaseLocalNotification(now);
    EXPECT_EQ(ListedTimes(), (std::vector<std::string>{"1 2024-05-02 09:00:00", "2 2024-05-04 09:00:00",
                                                        "3 2024-05-08 09:00:00", "4 2024-05-15 09:00:00"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PushNotificationManager::LOCAL_PUSH_ADD_KEY), 1);
}

TEST_F(PushConsentTest, WithoutASessionBusNotificationsAreNotEnabledAndDueOnesShowAtTheNextStart) {
    // As in CI: root, no session bus, no runtime folder.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The values are copied because changing the environment may invalidate what getenv returned;
    // afterwards the pointers only tell whether a variable was set.
    const std::string savedBus = bus ? bus : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", dataDir().str().c_str(), 1);
    ::unsetenv(LocalNotifications::kSwitchVariable);  // the real probe, not the test programs' switch
    LocalNotifications::Reset();
    Tamsel::Util::OzDesktopPushNotification push;
    EXPECT_FALSE(push.IsPushEnabled());
    EXPECT_FALSE(LocalNotifications::Capabilities().timers);
    // The environment belongs to the whole process, so later tests need it back. The bus variable
    // was only removed, so if it was unset before there is nothing to undo; the runtime folder was
    // overwritten and needs the else branch.
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    if (runtime) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv(LocalNotifications::kSwitchVariable, "off", 1);

    LocalNotifications::SetCapabilities({});
    push.AddPushNotification(1, DateTime(2024, 2, 1, 9, 0, 0), "due one");
    push.AddPushNotification(2, DateTime(2024, 2, 3, 9, 0, 0), "not yet");
    // At 2 February 10:00 the entry for 1 February is due and the one for 3 February is not, hence
    // 1. An hour later the same call gives 0, because a shown entry is marked and stays in the
    // list instead of being shown again.
    EXPECT_EQ(LocalNotifications::ShowDue(DateTime(2024, 2, 2, 10, 0, 0)), 1);
    EXPECT_TRUE(HasLine("[NativePopup] toast: due one")) << LogText();
    EXPECT_EQ(LocalNotifications::ShowDue(DateTime(2024, 2, 2, 11, 0, 0)), 0);
    const auto list = LocalNotifications::List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].shown);
    EXPECT_FALSE(list[1].shown);
}

TEST_F(PushConsentTest, ATornListIsReplacedWhole) {
    // The JSON breaks off inside a key, as an interrupted write would leave it. Nothing of id 1 is
    // recovered: the next add starts a new list.
    testing_support::WriteFile(LocalNotifications::FilePath(), "{\"notifications\": [{\"id\": 1, \"fire");
    Tamsel::Util::OzDesktopPushNotification push;
    push.AddPushNotification(4, DateTime(2024, 2, 14, 9, 0, 0), "fourteen");
    EXPECT_TRUE(HasLineContaining("[Push] the notification list cannot be read")) << LogText();
    const auto list = LocalNotifications::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 4);
    EXPECT_EQ(list[0].text, "fourteen");
}

}  // namespace
}  // namespace engagement_test
