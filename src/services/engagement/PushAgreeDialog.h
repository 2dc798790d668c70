#pragma once
// The consent to marketing notifications, asked once per installation where
// the law asks for it (the device's country is Korea), confirmed with a toast;
// then the remote switch, the local reminders and the registration with the
// push server. Placed in the main menu's scene; it survives scene changes
// until its flow has ended and then removes itself.
#include <memory>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "services/engagement/PushNotificationManager.h"

namespace Tamsel::Util {

class PushAgreeDialog : public engine::Behaviour {
public:
    /// Integer preference: 1 after the user agreed, 0 after a refusal; absent until answered.
    static constexpr const char* PushAgreeKey = "isPushAgree";
    static constexpr const char* DIALOG_TITLE = "마케팅 정보 수신 동의";
    static constexpr const char* DIALOG_LINE_1 = "서비스와 관련된 할인 이벤트 안내,";
    static constexpr const char* DIALOG_LINE_2 = "고객 혜택 정보를 받으시겠습니까?";
    static constexpr const char* DIALOG_OK = "동의함";
    static constexpr const char* DIALOG_CANCEL = "동의안함";
    static constexpr const char* TOAST_AGREED = "의 광고성 정보 알림 수신을 동의하셨습니다.";
    static constexpr const char* TOAST_REFUSED = "의 광고성 정보 알림 수신을 거부하셨습니다.";
    static constexpr const char* TOAST_SETTINGS = "(알림 수신은 설정 > 알림에서 변경 가능합니다.)";

    /// The live dialog, if any.
    static inline engine::Ref<PushAgreeDialog> Instance;

    std::unique_ptr<PushNotificationManager> m_pushManager;

    void Awake() override;
    void Start() override;

    void ShowPushAgreeDialog();
    void ClickAgreeDialogBtn(bool isAgree);
    void InitOnePush(bool isEnabled);

    /// The toast's text for an answer given today.
    static std::string ToastText(bool isAgree);
    /// Lets a new process's flow run again (tests).
    static void ResetForTests();

private:
    engine::Routine CorStart();
    static inline bool s_flowRan = false;
};

}  // namespace Tamsel::Util
