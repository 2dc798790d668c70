#include "game/machine/GameMachineComponents.h"

#include "game/machine/EmptyFramework.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/photo/MakeoverPhoto.h"
#include "platform/ComponentRegistry.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

void RegisterGameMachineComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    // A game's opening builds ahead only the art its object shows at once; its stages build theirs.
    SceneController::SetGameOpeningPolicy(&MakeoverFramework::OpeningPrewarmPolicy);
    r.Register<MakeoverFramework>("MakeoverFramework");
    r.Register<EmptyFramework>("EmptyFramework");
    r.Register<ToolObject>("ToolObject");
    r.Register<TutorialTouch>("TutorialTouch");
    r.Register<MakeoverPhoto>("MakeoverPhoto");
}

}  // namespace Tamsel::Dev
