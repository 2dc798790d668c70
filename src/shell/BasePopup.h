#pragma once
// The base of every popup the back key can close. A popup joins the popup
// stack each time it becomes active and leaves it only through
// PopupManager::RemovePopup.
#include "platform/Behaviour.h"

namespace Tamsel::Dev {

class BasePopup : public engine::Behaviour {
public:
    /// Seconds between hiding a closed popup and destroying it.
    static constexpr float DESTROY_DELAY = 0.5f;

    /// Fills in the popup's pictures and sounds; empty here.
    virtual void SettingPopupRes() {}
    /// Fills in the popup's texts; empty here.
    virtual void SettingPopupInfo() {}
    /// Plays the click sound, hides the popup at once and destroys it 0.5 s later.
    virtual void ClosePopup();

    /// Closes the topmost popup, as the back key does (for close buttons).
    void SendSignalClosePopup();

    void OnEnable() override;
};

}  // namespace Tamsel::Dev
