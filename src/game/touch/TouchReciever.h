#pragma once
// Makes an object touchable: the touch system delivers the fingers that begin
// on its 2D collider through these three events. Template fields: "isActive",
// "onTouchBegin", "onTouchDrag", "onTouchEnd" (wired calls, see PersistentEvent.h).
#include <functional>

#include "game/touch/EventTouch.h"
#include "platform/Behaviour.h"

namespace Tamsel::Dev {

class TouchReciever final : public engine::Behaviour {
public:
    TouchReciever();

    /// While false the receiver still captures fingers but gets no callbacks.
    bool isActive = true;
    EventTouch onTouchBegin;
    EventTouch onTouchDrag;
    EventTouch onTouchEnd;

    /// True between a delivered begin and the matching end.
    bool isTouchBegan() const { return m_isTouchBegan; }

    /// Adds a listener; returns this receiver so calls can be chained.
    TouchReciever& SetOnTouchBegin(std::function<void(TouchInfo)> listener);
    TouchReciever& SetOnTouchDrag(std::function<void(TouchInfo)> listener);
    TouchReciever& SetOnTouchEnd(std::function<void(TouchInfo)> listener);
    /// Drops every run-time listener, then puts back the two that keep isTouchBegan.
    void ClearAllEvents();

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void AddInternalListeners();
    bool m_isTouchBegan = false;
};

}  // namespace Tamsel::Dev
