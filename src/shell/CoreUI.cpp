/*
 * Connects the home button of the game scene to the scene controller and reads the object
 * references from the scene data; m_backBtn must be set by the time Awake runs, or the button gets
 * no listener.
 */
#include "shell/CoreUI.h"

#include "game/core/RunGameDis.h"
#include "media/OzSoundManager.h"
#include "platform/LoadContext.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/PopupManager.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

void CoreUI::Awake() {
    if (!m_backBtn) return;
    m_backBtn->onClick.RemoveAllListeners();
    // The listener holds a Ref, not a bare pointer, so the test before LoadMain can tell that this
    // component has been destroyed.
    engine::Ref<CoreUI> self(this);
    m_backBtn->onClick.AddListener([self] {
        Util::OzSoundManager::Instance()->PlaySound(PopupManager::CLICK_SOUND, 1.0f);
        MakeOverLogSender::SendOnBtn(true, false, RunGameDis::GameLabel, static_cast<int32_t>(RunGameDis::Stage));
        if (self) self->LoadMain();
    });
}

void CoreUI::LoadMain() { SceneController::LoadingMainScene(); }

void CoreUI::ShowEndingPopup() {
    if (m_showPopup) m_showPopup->SetActive(true);
}

void CoreUI::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // A missing key leaves its reference untouched, so scene data may omit it.
    if (data.contains("m_backBtn")) ctx.Reference(data["m_backBtn"], m_backBtn);
    if (data.contains("m_showPopup")) ctx.Reference(data["m_showPopup"], m_showPopup);
    if (data.contains("skipBtn")) ctx.Reference(data["skipBtn"], skipBtn);
}

}  // namespace Tamsel::Dev
