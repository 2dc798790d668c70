#include "app/GameRegistration.h"

#include "game/core/GameCoreComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "game/ui/GameUIComponents.h"
#include "services/device/DropdownContentsLanguage.h"
#include "shell/layout/ShellComponents.h"

namespace app {

void RegisterGameComponents() {
    Tamsel::Dev::RegisterGameCoreComponents();
    Tamsel::Dev::RegisterGameTouchComponents();
    Tamsel::Dev::RegisterGameUIComponents();
    Tamsel::Dev::RegisterShellComponents();
    Tamsel::Util::RegisterLanguageComponents();
}

}  // namespace app
