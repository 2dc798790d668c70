#include "game/machine/GameMachineComponents.h"

#include "game/machine/EmptyFramework.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/photo/MakeoverPhoto.h"
#include "platform/ComponentRegistry.h"

namespace Tamsel::Dev {

void RegisterGameMachineComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<MakeoverFramework>("MakeoverFramework");
    r.Register<EmptyFramework>("EmptyFramework");
    r.Register<ToolObject>("ToolObject");
    r.Register<TutorialTouch>("TutorialTouch");
    r.Register<MakeoverPhoto>("MakeoverPhoto");
}

}  // namespace Tamsel::Dev
