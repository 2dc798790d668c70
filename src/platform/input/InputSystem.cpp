/*
 * Drains the input and window events from SDL's queue once a frame, turns them into injected input
 * and has Input::Update apply the result at the end of OnInput. Positions go through Map, which
 * uses the installed mapper or else LetterboxMap. Finger numbers live in m_fingers between frames,
 * so the down, motion and up of one finger must reach Translate in that order. Touch support is
 * asked anew for each frame and event, and it decides whether a contact counts as mouse or as
 * touch.
 */
#include "platform/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"

namespace engine {

namespace {

// A key without a match gives KeyCode::None, which Translate drops.
KeyCode ToKeyCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        default: break;
    }
    // Each run of keys is converted by its distance from the first one: SDLK_c is SDLK_a + 2 and
    // gives KeyCode::A + 2. This needs KeyCode to keep digits, letters and F1 to F12 consecutive
    // and in the same order.
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    return KeyCode::None;
}

// SDL numbers the middle button 2 and the right one 3, so the order is swapped here. Other
// buttons, such as side buttons, give -1 and Translate swallows them.
int ToButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

InputSystem::InputSystem() : m_state(std::make_unique<detail::InputState>()) {}

InputSystem::~InputSystem() = default;

Vector2 InputSystem::LetterboxMap(int windowW, int windowH, float wx, float wy) {
    const float sw = static_cast<float>(Screen::width), sh = static_cast<float>(Screen::height);
    // Map passes 0 x 0 when the window is unknown. The point is then taken as screen pixels and
    // only flipped, which also avoids dividing by a zero scale.
    if (windowW <= 0 || windowH <= 0) return {wx, sh - wy};
    // The smaller ratio lets the whole screen fit. A 400 x 300 screen in a 1000 x 600 window has
    // ratios 2.5 and 2, so the scale is 2 with side bars of 100; window point 300, 150 becomes
    // 100, 75 and, flipped, 100, 225. Points on the bars fall outside the screen and are not
    // clamped.
    float scale = std::min(windowW / sw, windowH / sh);
    float ox = (windowW - sw * scale) / 2.f, oy = (windowH - sh * scale) / 2.f;
    float fx = (wx - ox) / scale;
    float fy = (wy - oy) / scale;
    return {fx, sh - fy};
}

Vector2 InputSystem::Map(uint32_t windowId, float wx, float wy) const {
    SDL_Window* win = SDL_GetWindowFromID(windowId);
    // An unknown id makes win null, and the mapper is called with that null too.
    if (m_mapper) return m_mapper(win, wx, wy);
    int w = 0, h = 0;
    if (win) SDL_GetWindowSize(win, &w, &h);
    return LetterboxMap(w, h, wx, wy);
}

int InputSystem::FingerSlot(int64_t touchId, int64_t fingerId, bool create) {
    // The key is a pair because a finger id tells fingers apart only within one touch device.
    auto key = std::make_pair(touchId, fingerId);
    if (auto it = m_fingers.find(key); it != m_fingers.end()) return it->second;
    if (!create) return -1;
    // Finger ids are small and reused, lowest free first, as a phone numbers its pointers.
    int id = 0;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& kv) { return kv.second == id; })) ++id;
    // With slots 0 and 2 taken, the search above stops at 1.
    m_fingers[key] = id;
    return id;
}

// True also covers events that are recognised but dropped, such as an unmapped button or the
// motion of an unknown finger.
bool InputSystem::Translate(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The same contact also arrives as a finger event, so taking its mouse copy would
            // report it twice.
            if (ev.button.which == SDL_TOUCH_MOUSEID && Input::touchSupported()) return true;
            int b = ToButton(ev.button.button);
            if (b < 0) return true;
            Input::InjectMouse(b, ev.type == SDL_MOUSEBUTTONDOWN,
                               Map(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID && Input::touchSupported()) return true;
            Input::InjectMouseMove(Map(ev.motion.windowID, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!Input::touchSupported()) return true;
            const auto& f = ev.tfinger;
            // Only a down may open a slot; motion or up of a finger whose down was not seen gets
            // -1 and is dropped.
            int id = FingerSlot(f.touchId, f.fingerId, ev.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            // Finger coordinates are fractions of the window.
            SDL_Window* win = SDL_GetWindowFromID(f.windowID);
            // Without a window the fraction is scaled by the screen size and the default mapping
            // only flips it: 0.5, 0.25 on a 400 x 300 screen gives 200, 225.
            int w = Screen::width, h = Screen::height;
            if (win) SDL_GetWindowSize(win, &w, &h);
            Vector2 p = Map(f.windowID, f.x * static_cast<float>(w), f.y * static_cast<float>(h));
            TouchPhase phase = ev.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : ev.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                           : TouchPhase::Moved;
            Input::InjectTouch(id, phase, p, f.pressure);
            // Freed only after the Ended touch has been queued, since that touch still needs the
            // number.
            if (ev.type == SDL_FINGERUP) m_fingers.erase({f.touchId, f.fingerId});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Editing keys also join the typed text, so that a reader of inputString sees them in
            // the order they were typed even when several keys fall into one slow frame.
            if (ev.type == SDL_KEYDOWN) {
                const SDL_Keycode sym = ev.key.keysym.sym;
                // Backspace follows key repeat, so holding it keeps deleting; Tab and Return count
                // once per press.
                if (sym == SDLK_BACKSPACE) Input::InjectText("\b");
                if (!ev.key.repeat && sym == SDLK_TAB) Input::InjectText("\t");
                if (!ev.key.repeat && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) Input::InjectText("\r");
            }
            if (ev.key.repeat) return true;
            KeyCode k = ToKeyCode(ev.key.keysym.sym);
            if (k != KeyCode::None) Input::InjectKey(k, ev.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_TEXTINPUT:
            Input::InjectText(ev.text.text);
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (Engine* e = Engine::Current()) e->SetFocus(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            }
            return true;
        default:
            return false;
    }
}

void InputSystem::OnInput() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Only input and window events are taken; the rest (quit, audio, ...) stay queued for their owners.
        static const std::pair<Uint32, Uint32> kRanges[] = {
            {SDL_WINDOWEVENT, SDL_WINDOWEVENT},
            {SDL_KEYDOWN, SDL_TEXTINPUT},
            {SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP},
            {SDL_FINGERDOWN, SDL_FINGERMOTION},
        };
        // On a phone profile the desktop mouse also stands in for a finger, as an emulator's does.
        const bool touch = Input::touchSupported();
        // Set before the pump so that the events gathered there already follow the hint.
        // m_mouseTouches starts false, so SDL's own setting stays until touch support first
        // appears.
        if (touch != m_mouseTouches) {
            SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, touch ? "1" : "0");
            m_mouseTouches = touch;
        }
        // SDL_PeepEvents does not gather new events itself, so without this call the loop would
        // see only what is already queued.
        SDL_PumpEvents();
        SDL_Event batch[64];
        // One range is emptied before the next, so events of different ranges are handled in the
        // order of kRanges and not of arrival.
        for (auto [first, last] : kRanges) {
            int n;
            // A full batch may leave more behind: 150 waiting events come as 64, 64 and 22, then 0
            // ends the loop, as a negative error result would.
            while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, first, last)) > 0)
                for (int i = 0; i < n; ++i) Translate(batch[i]);
        }
    }
    // Runs even when SDL's event system is off, so input injected directly is still applied.
    Input::Update();
}

}  // namespace engine
