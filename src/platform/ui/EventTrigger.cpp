/*
 * Makes the "EventTrigger" component type known to the registry, however often registration is
 * asked for.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/ComponentRegistry.h"

namespace engine {

void RegisterEventTrigger() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<EventTrigger>("EventTrigger");
}

}  // namespace engine
