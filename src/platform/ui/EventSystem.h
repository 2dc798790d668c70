#pragma once
// Pointer events for the UI: the event system (current selection, drag
// threshold, pointer-over-UI test), the input module that turns pointers into
// events, the handler interfaces and the delivery rules.
//
// Sections: event data, handler interfaces, delivery, event system, input module.
//
// Delivery: a press goes to the topmost graphic hit and bubbles up its parents
// to the first object with a down handler; that object (or, without one, the
// first with a click handler) becomes the pressed object and gets the up
// event, and the click when the release happens over the same click handler.
// Drags go to the first object with a drag handler above the hit; a drag
// begins once the pointer moved `pixelDragThreshold` pixels from where it was
// pressed, and then the pressed object gets its up event without a click.
// Enter and exit go to every object on the way from the hit up to the first
// ancestor shared with the previous hit.
#include <map>
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/PointerSource.h"
#include "platform/ui/UIScene.h"

namespace engine {

class EventSystem;

// ---- event data --------------------------------------------------------------

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
};

enum class InputButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;
    InputButton button = InputButton::Left;
    /// Screen pixels, origin bottom-left.
    Vector2 position;
    /// Movement since the last frame.
    Vector2 delta;
    Vector2 pressPosition;

    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    /// The objects the pointer is inside of, from the hit upwards.
    std::vector<Ref<GameObject>> hovered;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;

    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.get(); }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

// ---- handler interfaces ------------------------------------------------------

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect(BaseEventData& e) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& e) = 0;
};

// ---- delivery ----------------------------------------------------------------

namespace ExecuteEvents {

/// The handlers of type H on one object (behaviours only when active and enabled).
template <class H>
std::vector<Ref<Component>> HandlersOn(const GameObject& go) {
    std::vector<Ref<Component>> out;
    if (!go.activeInHierarchy()) return out;
    for (Component* c : go.components()) {
        if (!dynamic_cast<H*>(c)) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        out.emplace_back(c);
    }
    return out;
}

template <class H>
bool CanHandle(const GameObject* go) {
    return go && !HandlersOn<H>(*go).empty();
}

/// The first object from `go` upwards that handles H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<H>(&t->gameObject())) return &t->gameObject();
    return nullptr;
}

/// Calls `fn(handler)` for each handler of type H on `go`; an exception from a
/// handler is logged and the others still run. False when `go` has none.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
    if (!go) return false;
    auto handlers = HandlersOn<H>(*go);
    for (auto& ref : handlers) {
        if (!ref) continue;
        H* h = dynamic_cast<H*>(ref.get());
        World::Guard([&] { fn(*h); });
    }
    return !handlers.empty();
}

/// Delivers to the first object from `go` upwards that handles H; returns it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, std::forward<F>(fn));
    return target;
}

}  // namespace ExecuteEvents

// ---- event system ------------------------------------------------------------

class BaseInputModule;

class EventSystem : public Behaviour {
public:
    /// The event system that processes input: the first enabled one.
    static EventSystem* current();

    /// Pixels a pointer must move from its press before a drag begins.
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    GameObject* currentSelectedGameObject() const { return m_selected.get(); }
    /// Deselects the old selection and selects `go` (null clears it).
    void SetSelectedGameObject(GameObject* go);
    bool alreadySelecting() const { return m_selecting; }

    /// True when the pointer (a finger id, or -1 for the mouse) is over a UI
    /// graphic that takes hits. A touch counts until the frame after it ended.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    /// Every UI graphic under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screen) const { return RaycastUI(screen); }

    /// Lets the input module deliver this frame's events (the UI system calls it).
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    Ref<GameObject> m_selected;
    bool m_selecting = false;
};

// ---- input module -----------------------------------------------------------

class BaseInputModule : public Behaviour {
public:
    virtual void Process() = 0;
    virtual bool IsPointerOverGameObject(int pointerId) const = 0;
    EventSystem* eventSystem() const { return GetComponent<EventSystem>(); }
};

/// Reads touches (or, without touches, the mouse) from the current pointer source.
class StandaloneInputModule : public BaseInputModule {
public:
    void Process() override;
    bool IsPointerOverGameObject(int pointerId) const override;
    /// The module's record of a pointer, or null.
    const PointerEventData* GetPointerData(int pointerId) const;

    void OnDisable() override;

private:
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        bool released = false;
    };
    PointerEventData& Data(int id, bool& created);
    void Raycast(PointerEventData& data);
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* currentOverGo);
    void ReleaseEverything();

    std::map<int, Pointer> m_pointers;
};

}  // namespace engine
