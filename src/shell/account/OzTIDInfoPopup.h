#pragma once
// The account information popup of the main menu: sign-in and sign-up when signed out; the
// e-mail, the profile and sign-out when signed in; the linked pages (each behind the grown-ups'
// gate), the contents language and the parents' settings. It follows every sign-in, sign-up and
// sign-out at once, and again when the application resumes while it is open.
#include <string>

#include "platform/Object.h"
#include "shell/PopupType.h"
#include "shell/account/GatedPopup.h"

namespace engine {
class GameObject;
}

namespace Tamsel::Dev {

class OzTIDInfoPopup : public GatedPopup<OzTIDInfoPopup> {
public:
    static constexpr const char* TEMPLATE = PopupType::infoPopup;
    static constexpr const char* SCREEN = "account popup";
    static constexpr const char* ARROW = "panel/language_dropdown/Arrow";

    engine::Ref<engine::GameObject> groupLogin;
    engine::Ref<engine::GameObject> groupLogout;
    engine::Ref<engine::GameObject> groupLabel;
    engine::Ref<engine::GameObject> groupWeblink;

    void ChangeStatusLogin();
    void OnCloseBtn();
    void ClosePopup() override;
    void OnApplicationPause(bool paused) override;

private:
    void SetUp() override;
    void OnBuilt() override;
    void OnNoLongerCurrent() override;
    void SetLabels();
    void SetLoginGroup();
};

}  // namespace Tamsel::Dev
