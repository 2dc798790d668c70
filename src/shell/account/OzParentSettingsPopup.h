#pragma once
// The parents' settings, opened from the account popup through the grown-ups' gate: the volumes
// of the music, the sound effects and the voices, the switch for the guide's voice and the
// contents language. A change is heard at once (the sound manager's mixer groups follow the
// settings) and is stored when the page closes or the application goes to the background.
#include "platform/Object.h"
#include "shell/account/GatedPopup.h"

namespace engine {
class Slider;
class Toggle;
}  // namespace engine

namespace Tamsel::Dev {

class OzParentSettingsPopup : public GatedPopup<OzParentSettingsPopup> {
public:
    static constexpr const char* TEMPLATE = "PopupParentSettings";
    static constexpr const char* SCREEN = "parents' settings";
    static constexpr const char* ARROW = "panel/row_language/language_dropdown/Arrow";

    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::Slider> voiceSlider;
    engine::Ref<engine::Toggle> guideVoiceToggle;

    void ClosePopup() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void SetUp() override;
    /// Writes what changed since the last store.
    void Store();
    bool m_changed = false;
};

}  // namespace Tamsel::Dev
