#pragma once
// Touches, mouse and keys as the game reads them once per frame. The state
// changes only in the frame's input phase (Engine::Tick runs it first): the
// SDL backend and the injection API both queue events that the next input
// phase applies, so a frame always sees one consistent set of phases.
//
// Phases follow what a touch screen reports: a finger shows Began in the
// first frame, then Moved (it moved since the last frame) or Stationary, and
// Ended or Canceled in its last frame; it is gone the frame after. A finger
// changes phase at most once per frame: a begin and an end queued for the same
// frame show as Began in one frame and Ended in the next. Mouse buttons and
// keys likewise change at most once per frame, so a click queued between two
// frames is seen as Down in one frame and Up in the next.
//
// Positions are screen pixels with the origin at the bottom-left; positions
// outside Screen::width x Screen::height are clamped to the nearest pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
enum class TouchType { Direct = 0, Indirect = 1, Stylus = 2 };

/// One finger in the current frame.
struct Touch {
    int fingerId = 0;
    Vector2 position{};
    /// The position as the device first reported it for this finger.
    Vector2 rawPosition{};
    /// Movement since the previous frame, pixels.
    Vector2 deltaPosition{};
    /// Seconds (real time) since this touch last changed.
    float deltaTime = 0;
    /// Quick taps at about the same place count up: 1, 2, 3, ...
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float pressure = 1;
    float maximumPossiblePressure = 1;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;
};

/// Key codes; Escape is also the Android back key.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

class Input {
public:
    // ---- device facts (the device profile sets them) -----------------------
    /// Whether the device reports touches: the device profile's "touchSupported".
    static bool touchSupported();
    /// False: only the first finger down is reported, later ones are ignored until all lift.
    static inline bool multiTouchEnabled = true;
    static inline bool mousePresent = true;

    // ---- touches -----------------------------------------------------------
    static int touchCount();
    /// The touch at `index` in this frame's list (fingers in the order they began).
    /// Throws std::out_of_range outside [0, touchCount).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // ---- mouse (buttons 0 left, 1 right, 2 middle) -------------------------
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Pixels, origin bottom-left, z = 0.
    static Vector3 mousePosition();

    // ---- keys --------------------------------------------------------------
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// Takes this frame's release of a key away from everyone else (an
    /// overlay that handled the back key itself).
    static void ConsumeKeyUp(KeyCode key);
    static bool anyKey();
    /// The characters typed in this frame (UTF-8), as the keyboard's text input reports them; in a
    /// window Backspace, Tab and Return appear in it too ('\b', '\t', '\r'), in typing order.
    static const std::string& inputString();

    // ---- injection (tests, autoplay, the SDL backend) -----------------------
    /// Queues a finger event for the next input phase. Began for a finger that is
    /// down cancels the old touch first; Moved/Ended/Canceled for a finger that is
    /// not down are dropped, as a device never sends them; Stationary is no event.
    static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position, float pressure = 1.f);
    /// Queues a button change (or, with the button's current state, a move) at `position`.
    static void InjectMouse(int button, bool down, Vector2 position);
    static void InjectMouseMove(Vector2 position);
    static void InjectKey(KeyCode key, bool down);
    /// Queues typed text for the next frame's inputString.
    static void InjectText(std::string text);
    /// Applies the queued events: the frame's input phase (the InputSystem calls it).
    static void Update();
    /// Events still queued (for the ones a frame could not apply yet).
    static size_t pendingEventCount();

    static constexpr int kMouseButtons = 3;
};

}  // namespace engine
