#pragma once
// Pointer events of one UI object offered as wireable events, for controls whose
// press, drag and release each mean something (a timeline slider: press pauses,
// drag seeks, release plays on). Put it after the control on the same object,
// so the control has reacted to the pointer before the wired calls run.
//   { "type": "EventTrigger", "onPointerDown": [...], "onDrag": [...], "onPointerUp": [...] }
#include "platform/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSystem.h"

namespace engine {

class EventTrigger : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    Event<> onPointerDown;
    Event<> onDrag;
    Event<> onPointerUp;

    void OnPointerDown(PointerEventData&) override { onPointerDown.Invoke(); }
    void OnDrag(PointerEventData&) override { onDrag.Invoke(); }
    void OnPointerUp(PointerEventData&) override { onPointerUp.Invoke(); }
    void Load(const Json& data, LoadContext& ctx) override {
        Behaviour::Load(data, ctx);
        onPointerDown.LoadField(data, "onPointerDown", ctx);
        onDrag.LoadField(data, "onDrag", ctx);
        onPointerUp.LoadField(data, "onPointerUp", ctx);
    }
};

/// Registers the component type "EventTrigger" (once).
void RegisterEventTrigger();

}  // namespace engine
