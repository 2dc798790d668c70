/*
 * Ties the component classes of the play stages to the names the component registry knows them by.
 * A name here has to match the one used in the data, so renaming a class doesn't require changing
 * its string.
 */
#include "game/stages/GameStageComponents.h"

#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DataManager.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/DryTrigger.h"
#include "game/stages/NailFlag.h"
#include "game/stages/Shampoo.h"
#include "game/stages/TwoDimensionalContainer.h"
#include "game/stages/WashTrigger.h"
#include "platform/ComponentRegistry.h"

namespace Tamsel::Dev {

void RegisterGameStageComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<Shampoo>("Shampoo");
    r.Register<WashTrigger>("WashTrigger");
    r.Register<DryTrigger>("DryTrigger");
    r.Register<DrilTrigger>("DrilTrigger");
    // NailFlag is declared outside Tamsel::Dev, hence the leading colons.
    r.Register<::NailFlag>("NailFlag");
    r.Register<DataManager>("DataManager");
    r.Register<ButtonInfo>("ButtonInfo");
    r.Register<Container>("Container");
    r.Register<TwoDimensionalContainer>("TwoDimensionalContainer");
}

}  // namespace Tamsel::Dev
