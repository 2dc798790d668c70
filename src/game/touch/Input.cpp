/*
 * Answers touch queries from the device or, without touch support, from the mouse simulation. Each
 * query chooses its source anew and converts device touches to TouchInfo, so callers needn't know
 * which one is active.
 */
#include "game/touch/Input.h"

#include <stdexcept>

#include "game/touch/SimulateTouchWithMouse.h"
#include "platform/input/Input.h"

namespace Tamsel::InteractiveCore::Utils {

bool Input::touchSupported() { return engine::Input::touchSupported(); }

std::optional<Dev::TouchInfo> Input::fakeTouch() { return SimulateTouchWithMouse::Instance().FakeTouch(); }

int Input::touchCount() {
    if (touchSupported()) return engine::Input::touchCount();
    return fakeTouch() ? 1 : 0;
}

std::vector<Dev::TouchInfo> Input::touches() {
    std::vector<Dev::TouchInfo> out;
    if (touchSupported()) {
        for (const engine::Touch& t : engine::Input::touches()) out.push_back(Dev::TouchInfo::From(t));
    } else if (auto t = fakeTouch()) {
        out.push_back(*t);
    }
    return out;
}

Dev::TouchInfo Input::GetTouch(int index) {
    if (touchSupported()) return Dev::TouchInfo::From(engine::Input::GetTouch(index));
    auto t = fakeTouch();
    // Without touch support, callers should see a touchCount of 1 before asking, as no finger
    // means an exception.
    if (!t) throw std::logic_error("[Exception] there is no simulated touch in this frame");
    return *t;
}

}  // namespace Tamsel::InteractiveCore::Utils
