#pragma once
// Makes the mouse's primary button behave like one finger (id 0) on devices
// without touch support. The fake touch is brought up to date at most once per
// frame (whenever the game time has moved on) and read through Input.
#include <optional>

#include "game/touch/TouchInfo.h"
#include "platform/Math.h"

namespace Tamsel::InteractiveCore::Utils {

class SimulateTouchWithMouse {
public:
    static SimulateTouchWithMouse& Instance();
    /// Forgets the single instance (a new engine run starts with a fresh one).
    static void ResetInstance();

    /// The simulated touch of this frame; empty while the button does nothing.
    std::optional<Dev::TouchInfo> FakeTouch();

    std::optional<Dev::TouchInfo> fakeTouch;
    float lastUpdateTime = 0;
    engine::Vector3 preMousePosition{};

private:
    static std::optional<Dev::TouchPhase> GetPhase(engine::Vector3 delta);
    static std::optional<Dev::TouchInfo> CreateTouch(std::optional<Dev::TouchPhase> phase, engine::Vector3 delta);
};

}  // namespace Tamsel::InteractiveCore::Utils
