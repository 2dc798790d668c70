/*
 * Makes the shell's components and their event handlers known to the engine under fixed names. One
 * function does it in a single pass: it registers types and methods here, then calls the boot,
 * account, intro and engagement registrations and connects the menu's event popups. A static flag
 * turns later calls into no-ops.
 */
#include "shell/layout/ShellComponents.h"

#include "media/IntroScript.h"
#include "platform/ComponentRegistry.h"
#include "platform/ui/Event.h"
#include "services/engagement/EngagementComponents.h"
#include "shell/BasePopup.h"
#include "shell/account/AccountComponents.h"
#include "shell/boot/BootComponents.h"
#include "shell/menu/EventPopupHooks.h"
#include "shell/CoreUI.h"
#include "shell/layout/AspectRatioClamper.h"
#include "shell/layout/AspectRatioMatchSize.h"
#include "shell/layout/CameraCanvasSync.h"
#include "shell/layout/GridLayoutGroupWidthScaler.h"
#include "shell/layout/UISafeAreaMarginPos.h"
#include "shell/layout/UISafeAreaMarginScale.h"
#include "shell/scroll/CustomScrollRect.h"
#include "shell/scroll/InfiniteScrollRect.h"

namespace Tamsel::Dev {

void RegisterShellComponents() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call from one of the functions below would return at
    // once.
    done = true;
    namespace U = Tamsel::InteractiveCore::Utils;
    auto& r = engine::ComponentRegistry::Instance();
    // The string is the lookup name and is independent of the C++ name: the types under U are
    // registered without their namespace. Renaming a class must leave its string alone wherever
    // data refers to it.
    r.Register<CustomScrollRect>("CustomScrollRect");
    r.Register<InfiniteScrollRect>("InfiniteScrollRect");
    r.Register<U::AspectRatioClamper>("AspectRatioClamper");
    r.Register<U::AspectRatioMatchSize>("AspectRatioMatchSize");
    r.Register<U::CameraCanvasSync>("CameraCanvasSync");
    r.Register<U::GridLayoutGroupWidthScaler>("GridLayoutGroupWidthScaler");
    r.Register<U::UISafeAreaMarginScale>("UISafeAreaMarginScale");
    r.Register<U::UISafeAreaMarginPos>("UISafeAreaMarginPos");
    // Methods are registered separately from their class, as a name paired with a member pointer;
    // registering the component alone does not cover them.
    engine::EventMethods::Register<CustomScrollRect>("OnChangeScrollValue", &CustomScrollRect::OnChangeScrollValue);
    engine::EventMethods::Register<InfiniteScrollRect>("OnValueChanged", &InfiniteScrollRect::OnValueChanged);
    // Popups and the in-game interface.
    r.Register<BasePopup>("BasePopup");
    r.Register<CoreUI>("CoreUI");
    engine::EventMethods::Register<BasePopup>("SendSignalClosePopup", &BasePopup::SendSignalClosePopup);
    engine::EventMethods::Register<CoreUI>("LoadMain", &CoreUI::LoadMain);
    engine::EventMethods::Register<CoreUI>("ShowEndingPopup", &CoreUI::ShowEndingPopup);
    RegisterBootComponents();
    RegisterAccountComponents();
    // Registers no component: it fills static callbacks, including the one the main menu calls on
    // its first opening.
    InstallEventPopupHooks();
    Util::RegisterIntroComponents();
    Util::RegisterEngagementComponents();
}

}  // namespace Tamsel::Dev
