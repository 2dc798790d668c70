/*
 * Ties a popup's life to the popup stack: enabling pushes it, and a close signal pops the topmost
 * one, whose ClosePopup then hides and destroys it.
 */
#include "shell/BasePopup.h"

#include "media/OzSoundManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "shell/PopupManager.h"

namespace Tamsel::Dev {

void BasePopup::OnEnable() { PopupManager::AddPopup(this); }

void BasePopup::SendSignalClosePopup() { PopupManager::RemovePopup(); }

void BasePopup::ClosePopup() {
    Util::OzSoundManager::Instance()->PlaySound(PopupManager::CLICK_SOUND, 1.0f);
    gameObject().SetActive(false);
    engine::Destroy(gameObject(), DESTROY_DELAY);
}

}  // namespace Tamsel::Dev
