/*
 * Listens to its own begin and end events to keep the flag that TouchEventSystem checks before it
 * delivers a drag or an end.
 */
#include "game/touch/TouchReciever.h"

#include "platform/LoadContext.h"

namespace Tamsel::Dev {

// The internal listeners exist from the start, so game listeners added later run after them.
TouchReciever::TouchReciever() { AddInternalListeners(); }

// Has to run again after every removal of the listeners. Without this pair the flag would no
// longer follow the touches: if it was false it would stay false, and drags and ends would be
// withheld.
void TouchReciever::AddInternalListeners() {
    onTouchBegin.AddListener([this](TouchInfo) { m_isTouchBegan = true; });
    onTouchEnd.AddListener([this](TouchInfo) { m_isTouchBegan = false; });
}

TouchReciever& TouchReciever::SetOnTouchBegin(std::function<void(TouchInfo)> listener) {
    onTouchBegin.AddListener(std::move(listener));
    return *this;
}

TouchReciever& TouchReciever::SetOnTouchDrag(std::function<void(TouchInfo)> listener) {
    onTouchDrag.AddListener(std::move(listener));
    return *this;
}

TouchReciever& TouchReciever::SetOnTouchEnd(std::function<void(TouchInfo)> listener) {
    onTouchEnd.AddListener(std::move(listener));
    return *this;
}

// Leaves m_isTouchBegan as it is, so a touch in progress still gets its drags and its end, heard
// by listeners added afterwards.
void TouchReciever::ClearAllEvents() {
    onTouchBegin.RemoveAllListeners();
    onTouchDrag.RemoveAllListeners();
    onTouchEnd.RemoveAllListeners();
    AddInternalListeners();
}

void TouchReciever::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    isActive = ctx.Get<bool>(data, "isActive", isActive);
    if (data.contains("onTouchBegin")) onTouchBegin.Load(data["onTouchBegin"], ctx);
    if (data.contains("onTouchDrag")) onTouchDrag.Load(data["onTouchDrag"], ctx);
    if (data.contains("onTouchEnd")) onTouchEnd.Load(data["onTouchEnd"], ctx);
}

}  // namespace Tamsel::Dev
