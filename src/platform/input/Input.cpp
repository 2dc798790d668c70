/*
 * Turns queued input events into one consistent picture per frame. The Inject functions only
 * append to a pending queue; Update applies it, puts back what would be a second change in the
 * same frame, and rebuilds the touch list that the getters read. All of them reach the current
 * world's state through S(), without any locking. Update has to run once per frame before the
 * getters are read, as it also clears the previous frame's down and up flags.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/device/Device.h"
#include "platform/input/InputState.h"
#include "platform/input/InputSystem.h"

namespace engine {

namespace {

// Two taps count as one series when the second begins this soon after the
// first ended and this close to it.
constexpr double kMultiTapSeconds = 0.5;
// Both limits are inclusive.
constexpr float kMultiTapPixels = 50.f;

using State = detail::InputState;
using Event = detail::InputEvent;
using EventKind = detail::InputEventKind;
using detail::ButtonState;
using detail::LastTap;
using detail::TouchTrack;

// The current engine's input. Without one (no world, or a world made without the
// input system) reads see nothing and what is injected is dropped: there is no
// frame that would ever apply it.
State& S() {
    if (World* world = World::CurrentOrNull())
        if (auto* system = world->GetSystem<InputSystem>()) return system->state();
    // Wiped at each call, so nothing injected into it is kept.
    static State none;
    none = State{};
    return none;
}

// On a 1920 pixel wide screen x ends at 1919. The inner max keeps the upper bound from going below
// zero for an empty screen, which std::clamp does not allow.
Vector2 ClampToScreen(Vector2 p) {
    float maxX = std::max(0.f, static_cast<float>(Screen::width - 1));
    float maxY = std::max(0.f, static_cast<float>(Screen::height - 1));
    return {std::clamp(p.x, 0.f, maxX), std::clamp(p.y, 0.f, maxY)};
}

TouchTrack* FindTrack(int fingerId) {
    for (auto& t : S().tracks)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

bool IsOver(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// A tap that ended at 10.0 s with count 1, followed by a touch 30 pixels away at 10.3 s, gives 2;
// at 10.6 s the count starts again at 1. The times are those of the frames that applied the
// events.
int NextTapCount(Vector2 at, double now) {
    const LastTap& last = S().lastTap;
    if (last.valid && now - last.endTime <= kMultiTapSeconds && Vector2::Distance(at, last.position) <= kMultiTapPixels)
        return last.count + 1;
    return 1;
}

// Applies one finger event; false when it must wait for the next frame.
bool ApplyTouch(const Event& e, std::set<int>& changed, double now) {
    State& s = S();
    if (e.phase == TouchPhase::Stationary) return true;
    // `changed` holds the fingers that already began or ended in this frame. Their later events
    // all wait, which keeps each finger's events in order.
    if (changed.count(e.id)) return false;
    TouchTrack* tr = FindTrack(e.id);
    Vector2 pos = ClampToScreen(e.position);
    if (e.phase == TouchPhase::Began) {
        if (tr) {
            // A finger cannot begin twice: the old contact is lost first.
            tr->touch.phase = TouchPhase::Canceled;
            // The event returns to the queue: this frame shows Canceled, and the next one starts
            // the new contact.
            changed.insert(e.id);
            return false;
        }
        // A refused finger gets no track, so its later moves and its end find nothing and are
        // dropped as well. A finger that ended earlier in this same frame does not block a new
        // one.
        if (!Input::multiTouchEnabled) {
            for (auto& other : s.tracks)
                if (!IsOver(other.touch)) return true;  // ignored for its whole life
        }
        TouchTrack nt;
        nt.touch.fingerId = e.id;
        nt.touch.position = pos;
        nt.touch.rawPosition = pos;
        nt.touch.phase = TouchPhase::Began;
        nt.touch.pressure = e.pressure;
        nt.touch.tapCount = NextTapCount(pos, now);
        nt.lastChange = now;
        s.tracks.push_back(nt);
        changed.insert(e.id);
        return true;
    }
    if (!tr || IsOver(tr->touch)) return true;  // nothing is down under this id
    Touch& t = tr->touch;
    if (e.phase == TouchPhase::Moved) {
        // A change of pressure alone counts as Moved, with no movement added. An event that
        // changes nothing leaves the finger Stationary.
        if (pos == t.position && t.pressure == e.pressure) return true;
        // Deltas add up over the frame: moves of 3 and 4 pixels to the right report 7. Moves do
        // not enter `changed`, so an end can still follow in the same frame.
        t.deltaPosition += pos - t.position;
        t.position = pos;
        t.pressure = e.pressure;
        t.phase = TouchPhase::Moved;
        return true;
    }
    // Ended or Canceled, possibly at a new position.
    t.deltaPosition += pos - t.position;
    t.position = pos;
    t.phase = e.phase;
    changed.insert(e.id);
    // Only a proper end can continue a tap series; a canceled touch leaves the previous record in
    // place.
    if (e.phase == TouchPhase::Ended) s.lastTap = {true, pos, now, t.tapCount};
    return true;
}

}  // namespace

bool Input::touchSupported() { return Device::Current().touchSupported; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    // Indexes this frame's snapshot, so the same index can mean another finger in the next frame;
    // follow a finger by its fingerId.
    const auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size()))
        throw std::out_of_range("[Exception] Index out of bounds: no touch " + std::to_string(index));
    return t[index];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

// The range test comes first and guards the array access; an unknown button simply reads as false.
bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && S().buttons[b].held; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && S().buttons[b].down; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && S().buttons[b].up; }
Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }

bool Input::GetKey(KeyCode key) {
    // Looked up with find, so asking about a key that had no event adds no entry.
    auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && it->second.held;
}
bool Input::GetKeyDown(KeyCode key) {
    auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && it->second.down;
}
bool Input::GetKeyUp(KeyCode key) {
    auto it = S().keys.find(static_cast<int>(key));
    return it != S().keys.end() && it->second.up;
}
void Input::ConsumeKeyUp(KeyCode key) {
    auto it = S().keys.find(static_cast<int>(key));
    // Only the release flag is cleared; the held state stays, and readers that ran earlier in the
    // frame have already seen the release.
    if (it != S().keys.end()) it->second.up = false;
}
// Counts what is held, mouse buttons included; touches do not count.
bool Input::anyKey() {
    for (auto& [k, st] : S().keys)
        if (st.held) return true;
    for (auto& b : S().buttons)
        if (b.held) return true;
    return false;
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position, float pressure) {
    Event e{EventKind::Touch};
    e.id = fingerId;
    e.phase = phase;
    e.position = position;
    e.pressure = pressure;
    S().pending.push_back(e);
}

void Input::InjectMouse(int button, bool down, Vector2 position) {
    // An unknown button still moves the pointer. Turning it into a move here also means Update can
    // index the button array without a check.
    if (button < 0 || button >= kMouseButtons) {
        InjectMouseMove(position);
        return;
    }
    Event e{EventKind::MouseButton};
    e.id = button;
    e.down = down;
    e.position = position;
    S().pending.push_back(e);
}

void Input::InjectMouseMove(Vector2 position) {
    Event e{EventKind::MouseMove};
    e.position = position;
    S().pending.push_back(e);
}

void Input::InjectKey(KeyCode key, bool down) {
    Event e{EventKind::Key};
    e.id = static_cast<int>(key);
    e.down = down;
    S().pending.push_back(e);
}

// Text has its own buffer, and several calls within a frame join up in call order.
void Input::InjectText(std::string text) { S().pendingText += text; }

const std::string& Input::inputString() { return S().inputString; }

size_t Input::pendingEventCount() { return S().pending.size(); }

void Input::Update() {
    State& s = S();
    // One time for the whole frame, so tap counts and touch durations do not depend on when an
    // event was queued. It is unscaled, so the game's time scale does not affect them.
    const double now = Time::unscaledTime;

    // Last frame's ended fingers are gone; the rest rest until an event moves them.
    std::erase_if(s.tracks, [](const TouchTrack& t) { return IsOver(t.touch); });
    for (auto& t : s.tracks) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
    }
    // The down and up flags last one frame; `held` carries over.
    for (auto& b : s.buttons) b.down = b.up = false;
    for (auto& [k, st] : s.keys) st.down = st.up = false;
    s.inputString = std::move(s.pendingText);
    // A moved-from string has no guaranteed content, so it is emptied explicitly, as is the
    // pending queue below.
    s.pendingText.clear();

    std::set<int> fingersChanged, buttonsChanged, keysChanged;
    bool mouseDeferred = false;
    std::vector<Event> later;
    std::vector<Event> events = std::move(s.pending);
    s.pending.clear();
    for (const Event& e : events) {
        switch (e.kind) {
            case EventKind::Touch:
                if (!ApplyTouch(e, fingersChanged, now)) later.push_back(e);
                break;
            case EventKind::MouseMove:
                // Once a button change waits, moves wait too; otherwise the pointer would run
                // ahead of the click that came before it.
                if (mouseDeferred) {
                    later.push_back(e);
                } else {
                    s.mouse = ClampToScreen(e.position);
                }
                break;
            case EventKind::MouseButton: {
                ButtonState& b = s.buttons[e.id];
                // Press, release and move queued together: the press applies now, the release
                // waits, and the move waits behind it. The next frame applies both.
                if (mouseDeferred || (buttonsChanged.count(e.id) && b.held != e.down)) {
                    // Keep the mouse stream in order: everything after waits too.
                    mouseDeferred = true;
                    later.push_back(e);
                    break;
                }
                s.mouse = ClampToScreen(e.position);
                // A button event that repeats the current state only moves the pointer and raises
                // no flag.
                if (b.held != e.down) {
                    b.held = e.down;
                    (e.down ? b.down : b.up) = true;
                    buttonsChanged.insert(e.id);
                }
                break;
            }
            case EventKind::Key: {
                ButtonState& k = s.keys[e.id];
                // Only this key is held back; a change of another key still applies in this frame.
                if (keysChanged.count(e.id) && k.held != e.down) {
                    later.push_back(e);
                    break;
                }
                // A repeated press of a held key does not report down again.
                if (k.held != e.down) {
                    k.held = e.down;
                    (e.down ? k.down : k.up) = true;
                    keysChanged.insert(e.id);
                }
                break;
            }
        }
    }
    // Events that arrived while applying (none today) stay behind the deferred ones.
    later.insert(later.end(), s.pending.begin(), s.pending.end());
    // Deferred events lead the queue, ahead of what is injected before the next Update.
    s.pending = std::move(later);

    // Fingers that ended in this frame are still in the tracks, so the game sees their last phase
    // once before the next Update erases them.
    s.touches.clear();
    for (auto& t : s.tracks) {
        bool changedNow = t.touch.phase != TouchPhase::Stationary;
        if (t.touch.phase == TouchPhase::Began) {
            t.touch.deltaTime = 0;
        } else {
            // A touch that began at 5.0 s and rests reports 0.1 at 5.1 s and 0.2 at 5.2 s. A move
            // at 5.3 s reports 0.3, and counting restarts from there.
            t.touch.deltaTime = static_cast<float>(now - t.lastChange);
            if (changedNow) t.lastChange = now;
        }
        s.touches.push_back(t.touch);
    }
}

}  // namespace engine
