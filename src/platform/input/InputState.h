#pragma once
// What engine::Input knows between frames: queued events, the fingers down, the
// mouse and keys. Each engine's input system holds one, so a new engine starts
// with no finger down and nothing queued. Internal to src/platform/input.
#include <map>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace engine::detail {

enum class InputEventKind { Touch, MouseButton, MouseMove, Key };

struct InputEvent {
    InputEventKind kind;
    int id = 0;  // finger, button or key code
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    Vector2 position{};
    float pressure = 1;
};

struct TouchTrack {
    Touch touch;
    double lastChange = 0;
};

struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
};

struct LastTap {
    bool valid = false;
    Vector2 position{};
    double endTime = 0;
    int count = 0;
};

struct InputState {
    std::vector<InputEvent> pending;
    std::vector<TouchTrack> tracks;  // in the order the fingers began
    std::vector<Touch> touches;      // this frame's view of `tracks`
    ButtonState buttons[Input::kMouseButtons];
    Vector2 mouse{};
    std::map<int, ButtonState> keys;
    LastTap lastTap;
    std::string pendingText;
    std::string inputString;
};

}  // namespace engine::detail
