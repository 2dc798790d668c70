/*
 * Makes UICustomButton known to the component registry by type name and its OnEventTriggerCallback
 * to events by method name; the static flag turns later calls into no-ops.
 */
#include "game/ui/GameUIComponents.h"

#include "game/ui/UICustomButton.h"
#include "platform/ComponentRegistry.h"
#include "platform/ui/Event.h"

namespace Tamsel::Dev {

void RegisterGameUIComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::Instance().Register<UICustomButton>("UICustomButton");
    engine::EventMethods::Register<UICustomButton>("OnEventTriggerCallback", &UICustomButton::OnEventTriggerCallback);
}

}  // namespace Tamsel::Dev
