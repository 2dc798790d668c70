#pragma once
// The game's view of the fingers: the device's touches where the device
// reports them, otherwise the mouse as one simulated finger.
#include <optional>
#include <vector>

#include "game/touch/TouchInfo.h"

namespace Tamsel::InteractiveCore::Utils {

class Input {
public:
    /// Whether the device reports touches.
    static bool touchSupported();
    /// The simulated touch of this frame (may be empty).
    static std::optional<Dev::TouchInfo> fakeTouch();
    /// The device's touch count, or 1 while the simulated touch is present, else 0.
    static int touchCount();
    static std::vector<Dev::TouchInfo> touches();
    /// The device's touch at `index`; without touch support, the simulated touch
    /// whatever the index. Throws when there is none.
    static Dev::TouchInfo GetTouch(int index);
};

}  // namespace Tamsel::InteractiveCore::Utils
