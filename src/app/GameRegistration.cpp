#include "app/GameRegistration.h"

#include "game/core/GameCoreComponents.h"

namespace app {

void RegisterGameComponents() { Tamsel::Dev::RegisterGameCoreComponents(); }

}  // namespace app
