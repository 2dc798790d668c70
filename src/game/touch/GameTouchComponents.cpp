/*
 * Makes the touch and contact components known to the registry, then registers the methods that
 * templates can wire to events.
 */
#include "game/touch/GameTouchComponents.h"

#include "game/touch/Physics2DEventSender.h"
#include "game/touch/TouchEventSystem.h"
#include "game/touch/TouchReciever.h"
#include "platform/ComponentRegistry.h"
#include "platform/ui/Event.h"

namespace Tamsel::Dev {

void RegisterGameTouchComponents() {
    // Without this flag a repeated call would register everything again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<TouchEventSystem>("TouchEventSystem");
    r.Register<TouchReciever>("TouchReciever");
    r.Register<Physics2DEventSender>("Physics2DEventSender");

    using engine::EventMethods;
    // This is the engine's registry, whose Register takes the type name first, unlike the class of
    // the same name in Tamsel::Dev.
    EventMethods::RegisterEngineMethods();
    EventMethods::Register<TouchEventSystem>("TouchEventSystem", "ClearTouches", &TouchEventSystem::ClearTouches);
    EventMethods::Register<TouchReciever>("TouchReciever", "ClearAllEvents", &TouchReciever::ClearAllEvents);
    EventMethods::Register<Physics2DEventSender>("Physics2DEventSender", "ResetEvents", &Physics2DEventSender::ResetEvents);
}

}  // namespace Tamsel::Dev
