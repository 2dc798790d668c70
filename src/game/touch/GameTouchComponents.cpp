#include "game/touch/GameTouchComponents.h"

#include "game/touch/EventMethods.h"
#include "game/touch/Physics2DEventSender.h"
#include "game/touch/TouchEventSystem.h"
#include "game/touch/TouchReciever.h"
#include "platform/ComponentRegistry.h"

namespace Tamsel::Dev {

void RegisterGameTouchComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<TouchEventSystem>("TouchEventSystem");
    r.Register<TouchReciever>("TouchReciever");
    r.Register<Physics2DEventSender>("Physics2DEventSender");

    EventMethods::RegisterEngineMethods();
    EventMethods::Register<TouchEventSystem>("ClearTouches", [](TouchEventSystem& s) { s.ClearTouches(); });
    EventMethods::Register<TouchReciever>("ClearAllEvents", [](TouchReciever& t) { t.ClearAllEvents(); });
    EventMethods::Register<Physics2DEventSender>("ResetEvents", [](Physics2DEventSender& s) { s.ResetEvents(); });
}

}  // namespace Tamsel::Dev
