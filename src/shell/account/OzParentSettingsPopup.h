#pragma once
// The parents' settings, opened from the account popup through the grown-ups' gate: the volumes
// of the music, the sound effects and the voices, the switch for the guide's voice and the
// contents language. A change is heard at once (the sound manager's mixer groups follow the
// settings) and is stored when the page closes or the application goes to the background.
#include "platform/Object.h"
#include "services/device/DropdownContentsLanguage.h"
#include "shell/BasePopup.h"

namespace engine {
class Slider;
class Toggle;
}  // namespace engine

namespace Tamsel::Dev {

class OzParentSettingsPopup : public BasePopup, public Util::IDropdownArrowHolder {
public:
    /// Template name under "UI/Popup/".
    static constexpr const char* TEMPLATE = "PopupParentSettings";

    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::Slider> voiceSlider;
    engine::Ref<engine::Toggle> guideVoiceToggle;

    /// Instantiates the page; null (with an error line) when it cannot be built whole.
    static OzParentSettingsPopup* Open();
    /// What the account popup's settings button does: the gate first, then the page.
    static void OpenBehindGate();
    /// The open page, or null.
    static OzParentSettingsPopup* Current();

    void ClosePopup() override;
    void ChangeDropdownArrowStatus(bool state) override;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    bool built() const { return m_built; }

private:
    void SetUp();
    /// Writes what changed since the last store.
    void Store();
    bool m_built = false;
    bool m_changed = false;
};

}  // namespace Tamsel::Dev
