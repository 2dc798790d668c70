/*
 * Turns touches or the mouse state into hover, press, click, drag, drop and selection events on UI
 * objects. EventSystem::Process acts only for the system that current() picks, and hands over to
 * the first active input module on the same object. The module raycasts at the pointer's position,
 * then handles press and release, then hover, then dragging; this order matters because a drag
 * needs the target recorded at the press. State that must last between frames sits in one record
 * per pointer id, while the selection belongs to the event system.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Time.h"

namespace engine {

namespace {
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// Walks up from a, itself included, and returns the first object that is also b or an ancestor of
// b. Null means separate hierarchies, so callers then walk all the way to the top.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t1 = &a->transform(); t1; t1 = t1->parent())
        for (Transform* t2 = &b->transform(); t2; t2 = t2->parent())
            if (t1 == t2) return &t1->gameObject();
    return nullptr;
}

// A release passes null, which moves the pressed object into lastPress, where the next press looks
// for it to count repeated clicks.
void SetPointerPress(PointerEventData& d, GameObject* go) {
    if (d.pointerPress.get() == go) return;
    d.lastPress = d.pointerPress;
    d.pointerPress = go;
}
}  // namespace

// ---- event system ------------------------------------------------------------

EventSystem* EventSystem::current() {
    auto& list = Systems();
    // Destroyed systems leave null refs behind; they are dropped here before the loop dereferences
    // the entries.
    std::erase_if(list, [](const Ref<EventSystem>& r) { return !r; });
    for (auto& r : list)
        if (r->isActiveAndEnabled()) return r.get();
    return nullptr;
}

void EventSystem::OnEnable() {
    auto& list = Systems();
    if (std::find(list.begin(), list.end(), Ref<EventSystem>(this)) == list.end()) list.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // Refuses a nested call from an OnDeselect or OnSelect handler, which would otherwise change
    // the selection halfway through the switch.
    if (m_selecting) {
        Debug::LogError("[Exception] Attempting to select " + (go ? go->name : std::string("nothing")) +
                        " while already selecting an object.");
        return;
    }
    if (go == m_selected.get()) return;
    m_selecting = true;
    BaseEventData e;
    ExecuteEvents::Execute<IDeselectHandler>(m_selected.get(), [&](IDeselectHandler& h) { h.OnDeselect(e); });
    // OnDeselect handlers still see the old object as selected, and OnSelect handlers already see
    // the new one.
    m_selected = go;
    ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
    m_selecting = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (BaseInputModule* m : gameObject().GetComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) return m->IsPointerOverGameObject(pointerId);
    return false;
}

void EventSystem::Process() {
    // With several enabled systems, only the first delivers input, so a pointer is not handled
    // twice.
    if (current() != this) return;
    for (BaseInputModule* m : gameObject().GetComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) {
            m->Process();
            return;
        }
}

void EventSystem::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    pixelDragThreshold = ctx.Get<int>(data, "pixelDragThreshold", pixelDragThreshold);
    sendNavigationEvents = ctx.Get<bool>(data, "sendNavigationEvents", sendNavigationEvents);
}

// ---- input module -----------------------------------------------------------

PointerEventData& StandaloneInputModule::Data(int id, bool& created) {
    auto it = m_pointers.find(id);
    created = it == m_pointers.end();
    // The flag tells Process that there is no earlier position to measure a movement from.
    if (created) {
        it = m_pointers.emplace(id, Pointer{std::make_unique<PointerEventData>(), false}).first;
        it->second.data->pointerId = id;
    }
    return *it->second.data;
}

const PointerEventData* StandaloneInputModule::GetPointerData(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : it->second.data.get();
}

bool StandaloneInputModule::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = GetPointerData(pointerId);
    return d && d->pointerCurrentRaycast.gameObject;
}

void StandaloneInputModule::Raycast(PointerEventData& d) {
    auto hits = RaycastUI(d.position);
    // No hit stores an empty result, so the previous frame's object does not linger as the current
    // one.
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void StandaloneInputModule::Process() {
    // A touch that ended stays known for the frame of its end, so that game
    // code running after the UI still sees it over the UI.
    std::erase_if(m_pointers, [](const auto& kv) { return kv.second.released; });
    PointerSource* src = PointerSource::Current();
    // Without a source the list is empty, so fingers still held are ended by the loop over
    // vanished ones below.
    std::vector<PointerSample> touches = src ? src->Touches() : std::vector<PointerSample>{};
    std::set<int> seen;
    for (const PointerSample& s : touches) {
        // Negative ids are kept for the mouse, whose record uses -1.
        if (s.pointerId < 0) continue;
        bool created = false;
        PointerEventData& d = Data(s.pointerId, created);
        // A finger seen for the first time counts as pressed even if its sample does not say so;
        // otherwise it would have no press target.
        bool pressed = s.pressed || created;
        d.delta = pressed ? Vector2{} : s.position - d.position;
        d.position = s.position;
        Raycast(d);
        ProcessPress(d, pressed, s.released, true);
        // The release in ProcessPress has already sent the exits, and ProcessMove would enter the
        // object again.
        if (!s.released) {
            ProcessMove(d);
            ProcessDrag(d);
        } else {
            m_pointers[s.pointerId].released = true;
        }
        seen.insert(s.pointerId);
    }
    // Fingers that vanished without an end end where they were last seen.
    for (auto& [id, p] : m_pointers) {
        // Skips the mouse record, touches that ended this frame and those already handled above.
        if (id < 0 || p.released || seen.count(id)) continue;
        // There is no new raycast, so the last known hit decides whether this release still counts
        // as a click.
        ProcessPress(*p.data, false, true, true);
        p.released = true;
    }
    // The mouse is read only in frames without touch samples, and a touch that just ended still
    // counts as one.
    if (!touches.empty() || !src) return;
    if (auto m = src->Mouse()) {
        bool created = false;
        PointerEventData& d = Data(-1, created);
        d.delta = created ? Vector2{} : m->position - d.position;
        d.position = m->position;
        Raycast(d);
        ProcessPress(d, m->pressed, m->released, false);
        ProcessMove(d);
        ProcessDrag(d);
    }
}

// Clears the selection when the press lands outside the selected object's select handler. It never
// selects the new object; that is left to the handlers.
void StandaloneInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo) {
    EventSystem* es = eventSystem();
    if (!es) return;
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr);
}

void StandaloneInputModule::ProcessPress(PointerEventData& d, bool pressed, bool released, bool isTouch) {
    GameObject* currentOverGo = d.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = {};
        d.dragging = false;
        // Reset before OnInitializePotentialDrag runs below, so a handler there can switch the
        // threshold off for this press.
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOverGo);
        // A finger does not hover before it touches, so the enter events are sent here, ahead of
        // the down event.
        if (isTouch && d.pointerEnter.get() != currentOverGo) HandlePointerExitAndEnter(d, currentOverGo);
        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            currentOverGo, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        double now = Time::unscaledTime;
        // Must come before SetPointerPress, which overwrites lastPress. Mouse presses on one
        // object at 1.0 s and 1.2 s are 0.2 s apart and give a count of 2; a third at 1.6 s starts
        // again at 1.
        if (newPressed && newPressed == d.lastPress.get())
            d.clickCount = now - d.clickTime < 0.3 ? d.clickCount + 1 : 1;
        else
            d.clickCount = 1;
        d.clickTime = now;
        SetPointerPress(d, newPressed);
        d.rawPointerPress = currentOverGo;
        d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (d.pointerDrag)
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                d.pointerDrag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    }
    // Not an else branch: a tap that starts and ends within one sample runs both halves. The order
    // is up, then click or drop, then end of drag, and the press fields are cleared only after the
    // handlers that need them.
    if (released) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // The click needs the release to resolve to the same handler as the press, so sliding off
        // a button before letting go cancels it.
        if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick) {
            ExecuteEvents::Execute<IPointerClickHandler>(d.pointerPress.get(),
                                                         [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        } else if (d.pointerDrag && d.dragging) {
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, [&](IDropHandler& h) { h.OnDrop(d); });
        }
        d.eligibleForClick = false;
        SetPointerPress(d, nullptr);
        d.rawPointerPress = nullptr;
        if (d.pointerDrag && d.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        d.dragging = false;
        d.pointerDrag = nullptr;
        if (isTouch) {
            HandlePointerExitAndEnter(d, nullptr);
        } else if (currentOverGo != d.pointerEnter.get()) {
            // Leaving everything first empties the hovered list, so the whole parent chain of the
            // new object is entered afresh.
            HandlePointerExitAndEnter(d, nullptr);
            HandlePointerExitAndEnter(d, currentOverGo);
        }
    }
}

void StandaloneInputModule::ProcessMove(PointerEventData& d) {
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.get());
}

void StandaloneInputModule::ProcessDrag(PointerEventData& d) {
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging) {
        EventSystem* es = eventSystem();
        float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.f;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64
        // = 100 and starts the drag.
        if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.get(),
                                                      [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // Dragging a list by a button inside it takes the press away from the button, so letting go
    // does not click it. Later frames find pointerPress null and send no second up event. An
    // object that is both pressed and dragged keeps its press.
    if (d.pointerPress != d.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        SetPointerPress(d, nullptr);
        d.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void StandaloneInputModule::HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
    // Also taken when the entered object has been destroyed: the survivors in hovered get their
    // exit here, and the new chain is then entered from scratch.
    if (!newEnter || !d.pointerEnter) {
        for (auto& h : std::vector<Ref<GameObject>>(d.hovered))
            ExecuteEvents::Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        d.hovered.clear();
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == newEnter) return;
    // Moving from Panel/A/Label to Panel/B finds Panel as the shared ancestor: Label and A get
    // exits, B gets an enter, and Panel gets neither because the pointer never left it.
    GameObject* commonRoot = FindCommonRoot(d.pointerEnter.get(), newEnter);
    if (GameObject* old = d.pointerEnter.get()) {
        for (Transform* t = &old->transform(); t; t = t->parent()) {
            if (commonRoot && &commonRoot->transform() == t) break;
            GameObject* g = &t->gameObject();
            ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
            std::erase_if(d.hovered, [g](const Ref<GameObject>& r) { return r.get() == g || !r; });
        }
    }
    d.pointerEnter = newEnter;
    for (Transform* t = &newEnter->transform(); t; t = t->parent()) {
        GameObject* g = &t->gameObject();
        if (g == commonRoot) break;
        ExecuteEvents::Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
        d.hovered.emplace_back(g);
    }
}

void StandaloneInputModule::ReleaseEverything() {
    // Exits go out before the records are cleared, since those hold the lists of hovered objects.
    for (auto& [id, p] : m_pointers) HandlePointerExitAndEnter(*p.data, nullptr);
    m_pointers.clear();
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr);
}

void StandaloneInputModule::OnDisable() { ReleaseEverything(); }

}  // namespace engine
