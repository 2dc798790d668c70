#pragma once
// The in-game interface of the game scene: the home button back to the main
// menu, the skip button the makeover machine shows during its intro, and an
// optional ending popup object.
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"

namespace Tamsel::Dev {

class CoreUI : public engine::Behaviour {
public:
    /// The home button; may be absent.
    engine::Ref<engine::Button> m_backBtn;
    /// The ending popup object; may be absent.
    engine::Ref<engine::GameObject> m_showPopup;
    /// The skip button, read and replaced by the makeover machine.
    engine::Ref<engine::Button> skipBtn;

    /// The skip button (read and write).
    engine::Ref<engine::Button>& Skip() { return skipBtn; }

    /// Back to the main menu through the scene controller.
    void LoadMain();
    /// Shows the ending popup object, if there is one.
    void ShowEndingPopup();

    /// Gives the home button its one listener: click sound, the home event, LoadMain.
    void Awake() override;
    /// Fields: "m_backBtn", "skipBtn" (button paths), "m_showPopup" (object path).
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
