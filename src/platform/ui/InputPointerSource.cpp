/*
 * Translates the engine's touches and left mouse button into the pointer samples the UI reads,
 * built afresh from the input state on each call.
 */
#include "platform/ui/InputPointerSource.h"

#include "platform/input/Input.h"

namespace engine {

std::vector<PointerSample> InputPointerSource::Touches() {
    std::vector<PointerSample> out;
    for (const Touch& t : Input::touches()) {
        PointerSample s;
        s.pointerId = t.fingerId;
        s.position = t.position;
        s.pressed = t.phase == TouchPhase::Began;
        // A cancelled touch also counts as released, so a press does not stay open.
        s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        out.push_back(s);
    }
    return out;
}

std::optional<PointerSample> InputPointerSource::Mouse() {
    if (!Input::mousePresent) return std::nullopt;
    Vector3 p = Input::mousePosition();
    PointerSample s;
    // The mouse goes by the pointer id -1.
    s.pointerId = -1;
    s.position = {p.x, p.y};
    s.pressed = Input::GetMouseButtonDown(0);
    s.released = Input::GetMouseButtonUp(0);
    return s;
}

InputPointerSource& InputPointerSource::Instance() {
    static InputPointerSource source;
    return source;
}

}  // namespace engine
