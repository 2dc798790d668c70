/*
 * Enters the component types of the start in the registry under fixed names and fills the hook
 * through which the permission notice opens the main menu.
 */
#include "shell/boot/BootComponents.h"

#include "platform/ComponentRegistry.h"
#include "services/device/OzNativePopupController.h"
#include "shell/SceneController.h"
#include "shell/boot/OzPermissionNotice.h"
#include "shell/boot/TitleScene.h"
#include "shell/menu/DownloadIcon.h"
#include "shell/menu/MainIconAnimationPlayer.h"
#include "shell/menu/MainScene.h"

namespace Tamsel::Dev {

void RegisterBootComponents() {
    static bool done = false;
    // The flag is set before the work, so a repeated call registers nothing twice.
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<TitleScene>("TitleScene");
    r.Register<Util::OzPermissionNotice>("OzPermissionNotice");
    r.Register<MainScene>("MainScene");
    r.Register<DownloadIcon>("DownloadIcon");
    r.Register<MainIconAnimationPlayer>("MainIconAnimationPlayer");
    r.Register<MoreAppsIcon>("MoreAppsIcon");
    // OzPermissionNotice::OnClickConfirm calls this hook and opens no menu while it is empty.
    Util::OzNativePopupController::s_loadMainMenu = [] { SceneController::LoadingMainScene(); };
}

}  // namespace Tamsel::Dev
