// The native popup controller: default button texts, one- and two-button dialogs, the
// callbacks and debug lines around them, line-break escapes, and toasts.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/device/Device.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"
#include "services/device/OzNativePopupController.h"

namespace {

using engine::DialogPolicy;
using engine::NativeUI;
using Tamsel::Util::OzNativePopupController;

// NativeUI and the controller's localizer are shared by the whole process, so each test gets them
// in a known state and puts them back afterwards.
class NativePopupTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // With no automatic answer a dialog stays open, so a test can inspect it before calling
        // Answer.
        NativeUI::SetPolicy(DialogPolicy::None);
        OzNativePopupController::SetLocalizer([](const std::string& key) -> std::string {
            if (key == "alert_button_ok") return "확인";
            if (key == "alert_button_cancel") return "취소";
            if (key == "network_not_connected") return "Check the network.";
            // An unknown key comes back in angle brackets, which lets a test see that a text went
            // through the lookup.
            return "<" + key + ">";
        });
    }
    void TearDown() override {
        OzNativePopupController::SetLocalizer(nullptr);
        NativeUI::SetPolicy(DialogPolicy::Ok);
        TestWorld::TearDown();
    }
    // Throws instead of using ASSERT, which needs a function returning void. The reference points
    // into NativeUI's dialog, so read it before Answer closes that dialog.
    const engine::NativeDialog& Top() {
        const engine::NativeDialog* d = NativeUI::TopDialog();
        if (!d) throw std::runtime_error("no dialog open");
        return *d;
    }
    // Changing the policy does not answer by itself; the frame that follows lets the open dialog
    // take it up.
    void Answer(DialogPolicy policy) {
        NativeUI::SetPolicy(policy);
        RunFrames(1);
    }
    std::string calls;
};

TEST_F(NativePopupTest, CustomDialogWithoutCancelTextStillHasACancelButton) {
    OzNativePopupController::ShowPopupCustom("Update", "A new version is here.", std::nullopt, std::nullopt,
                                             [this] { calls += "ok;"; }, nullptr);
    const auto& d = Top();
    EXPECT_TRUE(d.twoButtons);
    EXPECT_EQ(d.positiveText, "확인");
    EXPECT_EQ(d.negativeText, "취소");
    EXPECT_TRUE(d.HasNegative());
    const auto log = engine::Debug::Captured();
    // Guards the indexed reads below, which would run past the end of a shorter log.
    ASSERT_GE(log.size(), 3u);
    // The localized default is logged first, then the text really used, then the opening itself;
    // the order is checked as well as the wording.
    EXPECT_EQ(log[0].message, "취소");
    EXPECT_EQ(log[1].message, "캔슬 : 취소");
    EXPECT_EQ(log[2].message, "[NativePopup] OpenDialog");
    Answer(DialogPolicy::Cancel);  // the absent cancel callback is a harmless no-op
    EXPECT_EQ(calls, "");
    EXPECT_EQ(NativeUI::TopDialog(), nullptr);
    // The OK line belongs to the positive button and must not appear after a cancel.
    EXPECT_FALSE(HasLine("OK"));
}

TEST_F(NativePopupTest, CustomDialogKeepsGivenTextsAndEmptiesAbsentTitle) {
    OzNativePopupController::ShowPopupCustom(std::nullopt, std::nullopt, "Go to store", "Later", nullptr,
                                             [this] { calls += "cancel;"; });
    const auto& d = Top();
    // An absent title or message becomes empty, unlike an absent button text, which gets a
    // localized default.
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.message, "");
    EXPECT_EQ(d.positiveText, "Go to store");
    EXPECT_EQ(d.negativeText, "Later");
    EXPECT_TRUE(HasLine("캔슬 : Later"));
    EXPECT_TRUE(HasLine("취소"));  // the localized default is logged even when another text is given
    Answer(DialogPolicy::Cancel);
    EXPECT_EQ(calls, "cancel;");
}

TEST_F(NativePopupTest, EscapedLineBreaksBecomeLineBreaks) {
    // After C++ escapes, the text holds "first\nsecond\\n" with real backslashes. Only a backslash
    // directly followed by n is replaced, so the first of the two before the last n remains.
    OzNativePopupController::ShowPopup("t", "first\\nsecond\\\\n", "OK", "", "", nullptr, nullptr, nullptr);
    EXPECT_EQ(Top().message, "first\nsecond\\\n");
}

TEST_F(NativePopupTest, NormalDialogWithOkOnlyHasOneButtonAndLogsOkAfterTheCallback) {
    // This form takes localization keys for title and message, where ShowPopupCustom takes
    // finished texts.
    OzNativePopupController::ShowPopupNormal("", "network_not_connected", [this] {
        calls += "ok;";
        engine::Debug::Log("callback ran");
    }, nullptr);
    const auto& d = Top();
    EXPECT_FALSE(d.twoButtons);
    // An empty key is not looked up; the test localizer would have turned it into "<>".
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.message, "Check the network.");
    EXPECT_EQ(d.positiveText, "확인");
    EXPECT_TRUE(HasLine("[NativePopup] OpenDialog2"));
    // HasLine compares whole lines; a substring match would find "OpenDialog" inside
    // "OpenDialog2".
    EXPECT_FALSE(HasLine("[NativePopup] OpenDialog"));
    Answer(DialogPolicy::Ok);
    EXPECT_EQ(calls, "ok;");
    const auto log = engine::Debug::Captured();
    ASSERT_GE(log.size(), 2u);
    // The callback's own line comes directly before "OK", which shows that the controller logs
    // after running the callback.
    EXPECT_EQ(log[log.size() - 2].message, "callback ran");
    EXPECT_EQ(log.back().message, "OK");
}

TEST_F(NativePopupTest, NormalDialogTextsDependOnTheGivenCallbacks) {
    struct Case {
        bool ok, cancel;
        const char* okText;
        const char* cancelText;
        bool twoButtons;
    };
    // A button gets its text only if its callback is given, and a second button exists exactly
    // when there is a cancel callback, even with no OK callback.
    const Case cases[] = {
        {true, true, "확인", "취소", true},
        {true, false, "확인", "", false},
        {false, true, "", "취소", true},
        {false, false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ok) + std::to_string(c.cancel));
        // Dialogs are left unanswered in this loop, so the previous one is removed before Top
        // looks for the new one.
        NativeUI::Clear();
        // An empty std::function stands for a callback that was not given.
        OzNativePopupController::ShowPopupNormal("title_key", "", c.ok ? [] {} : std::function<void()>(),
                                                 c.cancel ? [] {} : std::function<void()>());
        const auto& d = Top();
        EXPECT_EQ(d.title, "<title_key>");
        EXPECT_EQ(d.message, "");
        EXPECT_EQ(d.positiveText, c.okText);
        EXPECT_EQ(d.negativeText, c.cancelText);
        EXPECT_EQ(d.twoButtons, c.twoButtons);
    }
}

TEST_F(NativePopupTest, OkWithoutCallbackStillLogsOk) {
    Tamsel::Util::OzNativePopupDesc desc;
    desc.title = "Notice";
    desc.msg = "hello";
    desc.btnOk = "OK";
    desc.btnNeutral = "never shown";
    // The neutral action must stay silent: a two-line check below wants the OK log line and an
    // empty calls string.
    desc.neutralAction = [this] { calls += "neutral;"; };
    OzNativePopupController::ShowPopup(desc);
    Answer(DialogPolicy::Ok);
    EXPECT_TRUE(HasLine("OK"));
    EXPECT_EQ(calls, "");
}

TEST_F(NativePopupTest, DefaultButtonTextsComeFromTheInterfaceTable) {
    // Without a localizer the controller turns to the engine's own table, in the language of the
    // device.
    OzNativePopupController::SetLocalizer(nullptr);
    engine::Localization::Reset();
    engine::Device::Reset();
    // Must follow Device::Reset, which would otherwise wipe the override.
    engine::Device::Override("locale.language", "es");
    OzNativePopupController::ShowPopupCustom("t", "m", std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(Top().positiveText, engine::Localization::GetText("alert_button_ok", "es"));
    EXPECT_EQ(Top().negativeText, engine::Localization::GetText("alert_button_cancel", "es"));
    // If the lookup merely handed the key back, both sides of the checks above would still agree,
    // so a real text is demanded too.
    EXPECT_NE(Top().positiveText, "alert_button_ok");
    // Clears the language override so that it does not reach later tests.
    engine::Device::Reset();
    engine::Localization::Reset();
}

TEST_F(NativePopupTest, Toasts) {
    OzNativePopupController::ShowToast("Press back again to quit.", true);
    // The toast must exist before the next lines dereference it.
    ASSERT_TRUE(NativeUI::CurrentToast());
    EXPECT_EQ(NativeUI::CurrentToast()->text, "Press back again to quit.");
    // The second argument of ShowToast selects the long display time.
    EXPECT_TRUE(NativeUI::CurrentToast()->isLong);
}

}  // namespace
