/*
 * Prepares the UI layer for use: it installs the factory, event methods and pointer source that UI
 * objects rely on, then enters the component types in the registry under their names. The work is
 * done on the first call only.
 */
#include "platform/ui/UIComponents.h"

#include "platform/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputPointerSource.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIScene.h"

namespace engine {

void RegisterUIComponents() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made during the registration returns at once.
    done = true;
    InstallRectTransformFactory();
    EventMethods::RegisterEngineMethods();
    // A pointer source that was set earlier is kept; the engine's input is only the default.
    if (!PointerSource::Current()) PointerSource::SetCurrent(&InputPointerSource::Instance());
    // The string is the key of a type in the registry and is independent of the C++ name, so
    // renaming a class need not change it.
    auto& r = ComponentRegistry::Instance();
    r.Register<CanvasScaler>("CanvasScaler");
    r.Register<GraphicRaycaster>("GraphicRaycaster");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<RectMask2D>("RectMask2D");
    r.Register<Mask>("Mask");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    r.Register<Toggle>("Toggle");
    r.Register<ToggleGroup>("ToggleGroup");
    r.Register<Slider>("Slider");
    r.Register<Dropdown>("Dropdown");
    r.Register<ScrollRect>("ScrollRect");
    r.Register<GridLayoutGroup>("GridLayoutGroup");
    r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    r.Register<LayoutElement>("LayoutElement");
    r.Register<ContentSizeFitter>("ContentSizeFitter");
    r.Register<EventSystem>("EventSystem");
    r.Register<StandaloneInputModule>("StandaloneInputModule");
}

}  // namespace engine
