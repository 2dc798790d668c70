#include "services/engagement/PushAgreeDialog.h"

#include <exception>

#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/World.h"
#include "platform/device/Device.h"
#include "platform/localization/Localization.h"
#include "platform/native/LocalNotifications.h"
#include "platform/render/Screenshots.h"
#include "services/device/DateTimeUtils.h"
#include "services/device/LanguageCode.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzNativePopupController.h"
#include "services/device/StringUtils.h"
#include "services/engagement/OzFCMTopicsRegister.h"

namespace Tamsel::Util {

void PushAgreeDialog::Awake() {
    // One flow per process: a menu opened again, or a second dialog placed by hand, stays out.
    if ((Instance && Instance.get() != this) || s_flowRan) {
        engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
    s_flowRan = true;
    engine::DontDestroyOnLoad(gameObject());
}

void PushAgreeDialog::Start() {
    if (Instance.get() != this) return;
    StartRoutine(CorStart());
}

engine::Routine PushAgreeDialog::CorStart() {
    // Reminders that came due while the desktop had no way to show them are shown now.
    engine::LocalNotifications::ShowDue(engine::DateTime::Now());
    if (!m_pushManager) m_pushManager = std::make_unique<PushNotificationManager>();
    co_await m_pushManager->CorCheckPushNotificationPermission();
    ShowPushAgreeDialog();
}

void PushAgreeDialog::ShowPushAgreeDialog() {
    if (OzNativeManager::GetCountryCodeFromNative() != "KR" || engine::PlayerPrefs::HasKey(PushAgreeKey)) {
        const bool enabled = !engine::PlayerPrefs::HasKey(PushAgreeKey) || engine::PlayerPrefs::GetInt(PushAgreeKey) == 1;
        InitOnePush(enabled);
        return;
    }
    engine::Ref<PushAgreeDialog> self(this);
    OzNativePopupController::ShowPopupCustom(
        std::string(DIALOG_TITLE), StringUtils::CombinStringWithNewline(DIALOG_LINE_1, DIALOG_LINE_2),
        std::string(DIALOG_OK), std::string(DIALOG_CANCEL),
        [self] {
            if (self) self->ClickAgreeDialogBtn(true);
        },
        [self] {
            if (self) self->ClickAgreeDialogBtn(false);
        });
    // A recorded run shows the question as the user saw it.
    if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("push_agree_dialog");
}

std::string PushAgreeDialog::ToastText(bool isAgree) {
    const auto code = LanguageCode::GetCode(engine::Device::Current().systemLanguage);
    const std::string appName = engine::Localization::ApplicationName(code.value_or("en"));
    const std::string first = DateTimeUtils::ConvertDateTimeToText(engine::DateTime::Now(), "yyyy.MM.dd") + " " + appName;
    return StringUtils::CombinStringWithNewline(first, isAgree ? TOAST_AGREED : TOAST_REFUSED, TOAST_SETTINGS);
}

void PushAgreeDialog::ClickAgreeDialogBtn(bool isAgree) {
    OzNativePopupController::ShowToast(ToastText(isAgree), true);
    if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("push_agree_toast");
    engine::PlayerPrefs::SetInt(PushAgreeKey, isAgree ? 1 : 0);
    engine::PlayerPrefs::Save();
    InitOnePush(isAgree);
}

void PushAgreeDialog::InitOnePush(bool isEnabled) {
    if (m_pushManager) {
        m_pushManager->InitRemotePushNotification(isEnabled);
        try {
            m_pushManager->SettingBaseLocalNotification();
        } catch (const std::exception& e) {
            // Nothing was marked as scheduled, so the next start tries again; the flow ends anyway.
            engine::Debug::LogError(std::string("[PushAgree] ") + e.what());
        }
        // The push server only learns of the device once the user did not refuse.
        if (isEnabled) OzFCMTopicsRegister::InitUserInfoFCM();
    } else {
        engine::Debug::Log("[NullException] push manager is null");
    }
    engine::Debug::Log("[PushAgree] init push");
    if (Instance) {
        engine::Debug::Log("[PushAgree] del push");
        engine::Destroy(&Instance->gameObject());
        Instance.reset();
    }
}

void PushAgreeDialog::ResetForTests() {
    Instance.reset();
    s_flowRan = false;
}

}  // namespace Tamsel::Util
