#pragma once
// The frame's input phase: takes the SDL input events waiting in SDL's queue
// (when SDL's event system is running), turns them into input events, then
// applies every queued event to engine::Input.
//   mouse buttons and motion -> the mouse (touch-made mouse events are skipped
//                               while the device reports touches itself)
//   finger events            -> touches, only when Input::touchSupported(); the
//                               mouse's left button then also makes touches
//   Escape and the Android back key -> KeyCode::Escape; other keys by their code
//   window focus gained/lost -> Engine::SetFocus
// Window coordinates are mapped to screen pixels (origin bottom-left) through
// the window mapper; the default fits Screen::width x Screen::height into the
// window with letterbox bars, as the presenter draws it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/Math.h"
#include "platform/World.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

namespace detail {
struct InputState;
}

class InputSystem : public WorldSystem {
public:
    /// Window point (SDL window coordinates, origin top-left) to screen pixels.
    using WindowMapper = std::function<Vector2(SDL_Window* window, float wx, float wy)>;

    InputSystem();
    ~InputSystem() override;

    /// This engine's input state (what engine::Input reads and queues into).
    detail::InputState& state() { return *m_state; }

    void OnInput() override;

    /// Replaces the window-to-screen mapping (the presenter knows the real one).
    void SetWindowMapper(WindowMapper mapper) { m_mapper = std::move(mapper); }
    /// Translates one SDL event into queued input; false when it is not an input event.
    bool Translate(const SDL_Event& ev);

    /// The default mapping: the screen letterboxed into a window of this size.
    static Vector2 LetterboxMap(int windowW, int windowH, float wx, float wy);

private:
    Vector2 Map(uint32_t windowId, float wx, float wy) const;
    int FingerSlot(int64_t touchId, int64_t fingerId, bool create);

    std::unique_ptr<detail::InputState> m_state;
    WindowMapper m_mapper;
    std::map<std::pair<int64_t, int64_t>, int> m_fingers;
    bool m_mouseTouches = false;
};

}  // namespace engine
