/*
 * Registers GamePlayer under its name, so that the component registry knows it.
 */
#include "game/core/GameCoreComponents.h"

#include "game/core/GamePlayer.h"
#include "platform/ComponentRegistry.h"

namespace Tamsel::Dev {

void RegisterGameCoreComponents() { engine::ComponentRegistry::Instance().Register<GamePlayer>("GamePlayer"); }

}  // namespace Tamsel::Dev
