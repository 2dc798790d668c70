/*
 * Brings the component types of the separate game libraries into the engine's registry through one
 * call. It first gives the game frame a callback for playing ending clips, then runs the
 * libraries' own registration functions and adds the autoplayer itself.
 */
#include "app/GameRegistration.h"

#include "game/autoplay/AutoPlayer.h"
#include "game/core/BaseGameFramework.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/core/GameCoreComponents.h"
#include "media/OzSoundManager.h"
#include "media/video/VideoPlayInfo.h"
#include "platform/ComponentRegistry.h"
#include "platform/Resources.h"
#include "platform/audio/AudioClip.h"
#include "game/machine/GameMachineComponents.h"
#include "game/stages/GameStageComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "game/ui/GameUIComponents.h"
#include "services/device/DropdownContentsLanguage.h"
#include "shell/layout/ShellComponents.h"

namespace app {

void RegisterGameComponents() {
    // The ending screens of the game frame play their clip through the sound manager.
    Tamsel::Dev::SetEndingClipPlayer([](const std::string& clipPath, float volume) {
        // The sound manager and the clip are looked up when the callback runs, not when it is set,
        // so setting it loads no sound.
        Tamsel::Util::OzSoundManager::Instance()->PlaySound(engine::Resources::Load<engine::AudioClip>(clipPath), volume);
    });
    Tamsel::Dev::RegisterGameCoreComponents();
    Tamsel::Dev::RegisterGameTouchComponents();
    Tamsel::Dev::RegisterGameMachineComponents();
    Tamsel::Dev::RegisterGameStageComponents();
    Tamsel::Dev::RegisterCharacterEffectComponents();
    Tamsel::Dev::RegisterGameUIComponents();
    Tamsel::Dev::RegisterShellComponents();
    Tamsel::Util::RegisterLanguageComponents();
    Tamsel::Dev::RegisterVideoSceneComponents();
    // Registered directly, under this exact name.
    engine::ComponentRegistry::Instance().Register<Tamsel::Dev::AutoPlayer>("AutoPlayer");
}

}  // namespace app
