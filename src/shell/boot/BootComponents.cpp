#include "shell/boot/BootComponents.h"

#include "platform/ComponentRegistry.h"
#include "services/device/OzNativePopupController.h"
#include "shell/SceneController.h"
#include "shell/boot/OzPermissionNotice.h"
#include "shell/boot/TitleScene.h"

namespace Tamsel::Dev {

void RegisterBootComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<TitleScene>("TitleScene");
    r.Register<IntroHandOff>("IntroHandOff");
    r.Register<Util::OzPermissionNotice>("OzPermissionNotice");
    Util::OzNativePopupController::s_loadMainMenu = [] { SceneController::LoadingMainScene(); };
}

}  // namespace Tamsel::Dev
