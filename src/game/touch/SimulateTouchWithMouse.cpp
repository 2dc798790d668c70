/*
 * Builds a one-finger touch record from the mouse. FakeTouch compares the mouse position with that
 * of the last refresh, GetPhase picks a phase from the button state and that delta, and
 * CreateTouch fills the record. The result is cached in the single instance, so repeated calls at
 * the same game time return the same touch.
 */
#include "game/touch/SimulateTouchWithMouse.h"

#include <memory>

#include "platform/Time.h"
#include "platform/input/Input.h"

namespace Tamsel::InteractiveCore::Utils {

namespace {
std::unique_ptr<SimulateTouchWithMouse>& Slot() {
    static std::unique_ptr<SimulateTouchWithMouse> instance;
    return instance;
}
}  // namespace

SimulateTouchWithMouse& SimulateTouchWithMouse::Instance() {
    if (!Slot()) Slot() = std::make_unique<SimulateTouchWithMouse>();
    return *Slot();
}

void SimulateTouchWithMouse::ResetInstance() { Slot().reset(); }

std::optional<Dev::TouchInfo> SimulateTouchWithMouse::FakeTouch() {
    const float now = static_cast<float>(engine::Time::time);
    // A second refresh in the same frame would measure a zero delta and turn Moved into
    // Stationary.
    if (now != lastUpdateTime) {
        lastUpdateTime = now;
        engine::Vector3 position = engine::Input::mousePosition();
        engine::Vector3 delta = position - preMousePosition;
        preMousePosition = position;
        fakeTouch = CreateTouch(GetPhase(delta), delta);
    }
    return fakeTouch;
}

std::optional<Dev::TouchPhase> SimulateTouchWithMouse::GetPhase(engine::Vector3 delta) {
    // Tested before the held button, so a frame that reports both counts as Began.
    if (engine::Input::GetMouseButtonDown(0)) return Dev::TouchPhase::Began;
    if (engine::Input::GetMouseButton(0)) {
        // The squared length is compared with 0.01: a delta of (0.05, 0.05) gives 0.005 and rests,
        // (1, 0) gives 1 and moves.
        float sq = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
        return sq < 0.01f ? Dev::TouchPhase::Stationary : Dev::TouchPhase::Moved;
    }
    if (engine::Input::GetMouseButtonUp(0)) return Dev::TouchPhase::Ended;
    return std::nullopt;
}

std::optional<Dev::TouchInfo> SimulateTouchWithMouse::CreateTouch(std::optional<Dev::TouchPhase> phase,
                                                                  engine::Vector3 delta) {
    if (!phase) return std::nullopt;
    engine::Vector3 mouse = engine::Input::mousePosition();
    Dev::TouchInfo t;
    t.phase = *phase;
    t.type = 1;  // indirect
    t.position = {mouse.x, mouse.y};
    t.rawPosition = {mouse.x, mouse.y};
    t.fingerId = 0;
    t.tapCount = 1;
    t.deltaTime = engine::Time::deltaTime;
    t.deltaPosition = {delta.x, delta.y};
    return t;
}

}  // namespace Tamsel::InteractiveCore::Utils
