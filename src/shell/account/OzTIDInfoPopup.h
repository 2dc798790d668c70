#pragma once
// The account information popup of the main menu: sign-in and sign-up when signed out; the
// e-mail, the profile and sign-out when signed in; the linked pages (each behind the grown-ups'
// gate), the contents language and the parents' settings. It follows every sign-in, sign-up and
// sign-out at once, and again when the application resumes while it is open.
#include <string>

#include "platform/Object.h"
#include "services/device/DropdownContentsLanguage.h"
#include "shell/BasePopup.h"

namespace engine {
class GameObject;
}

namespace Tamsel::Dev {

class OzTIDInfoPopup : public BasePopup, public Util::IDropdownArrowHolder {
public:
    engine::Ref<engine::GameObject> groupLogin;
    engine::Ref<engine::GameObject> groupLogout;
    engine::Ref<engine::GameObject> groupLabel;
    engine::Ref<engine::GameObject> groupWeblink;

    /// Instantiates the popup template; null (with an error line) when it cannot be built whole.
    static OzTIDInfoPopup* Open();
    /// What the menu's info button does: the gate first, then the popup.
    static void OpenBehindGate();
    /// The open popup, or null.
    static OzTIDInfoPopup* Current();

    void ChangeStatusLogin();
    void OnCloseBtn();
    void ClosePopup() override;
    void ChangeDropdownArrowStatus(bool state) override;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    /// False when the set-up failed (the popup then closes itself).
    bool built() const { return m_built; }

private:
    void SetUp();
    void SetLabels();
    void SetLoginGroup();
    bool m_built = false;
};

}  // namespace Tamsel::Dev
