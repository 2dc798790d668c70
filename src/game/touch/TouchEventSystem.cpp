/*
 * Delivers touch callbacks by finger id. Update picks the touches to route, Dispatch sorts them by
 * phase, and Begin stores the receiver it hits in fingerIdMap, where Drag and End look it up. A
 * finger without an entry is ignored until it begins on a receiver.
 */
#include "game/touch/TouchEventSystem.h"

#include "game/touch/Input.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/EventSystem.h"

namespace Tamsel::Dev {

using Tamsel::InteractiveCore::Utils::Input;

namespace {
bool PointerOverUI(int pointerId) {
    engine::EventSystem* es = engine::EventSystem::current();
    return es && es->IsPointerOverGameObject(pointerId);
}
}  // namespace

void TouchEventSystem::Update() {
    if (isActive && Input::touchCount() > 0) {
        if (enableMultiTouch) {
            const int count = Input::touchCount();
            for (int i = 0; i < count; ++i) {
                TouchInfo touch = Input::GetTouch(i);
                if (PointerOverUI(i)) continue;
                Dispatch(touch);
            }
        } else {
            Dispatch(Input::GetTouch(0));
        }
    } else if (!fingerIdMap.empty()) {
        fingerIdMap.clear();
    }
}

void TouchEventSystem::Dispatch(const TouchInfo& touch) {
    switch (touch.phase) {
        case TouchPhase::Began: Begin(touch); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: Drag(touch); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: End(touch); break;
    }
}

void TouchEventSystem::Begin(const TouchInfo& touch) {
    engine::Ref<engine::Camera> cam(engine::Camera::main());
    engine::Vector3 world = cam->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
    engine::Ref<TouchReciever> hit;
    // The zero direction makes the ray a point test at the finger's world position. Hits without a
    // receiver are passed over, so an object lacking one does not block a receiver later in the
    // list.
    for (const engine::RaycastHit2D& h : engine::Physics2D::RaycastAll({world.x, world.y}, {0, 0})) {
        if (!h.collider) continue;
        if (auto* r = h.collider->GetComponent<TouchReciever>()) {
            hit = r;
            break;
        }
    }
    if (!hit) return;
    // Stored before the isActive test, so an inactive receiver still owns the finger. Drag and End
    // also need isTouchBegan, so a receiver switched on mid-touch gets no drag before a begin was
    // delivered to it.
    fingerIdMap[touch.fingerId] = hit;
    if (hit->isActive) hit->onTouchBegin.Invoke(touch);
}

void TouchEventSystem::Drag(const TouchInfo& touch) {
    auto it = fingerIdMap.find(touch.fingerId);
    if (it == fingerIdMap.end()) return;
    // A receiver destroyed while its finger is down simply gets nothing more.
    TouchReciever* r = it->second.get();
    if (r && r->isActive && r->isTouchBegan()) r->onTouchDrag.Invoke(touch);
}

void TouchEventSystem::End(const TouchInfo& touch) {
    auto it = fingerIdMap.find(touch.fingerId);
    if (it == fingerIdMap.end()) return;
    // A copy of the map's reference, which stays usable if a listener empties the map during the
    // call.
    engine::Ref<TouchReciever> receiver = it->second;
    if (receiver && receiver->isActive && receiver->isTouchBegan()) receiver->onTouchEnd.Invoke(touch);
    // Erased by key and not through the iterator, because an onTouchEnd listener may call
    // ClearTouches and leave the iterator invalid.
    fingerIdMap.erase(touch.fingerId);
}

void TouchEventSystem::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    isActive = ctx.Get<bool>(data, "isActive", isActive);
    enableMultiTouch = ctx.Get<bool>(data, "enableMultiTouch", enableMultiTouch);
}

}  // namespace Tamsel::Dev
