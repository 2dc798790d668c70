#pragma once
// The per-finger record every touch listener gets: a plain value, copied on
// every call, so a listener that changes its copy changes nothing for others.
#include <cstdint>

#include "game/touch/TouchPhase.h"
#include "platform/Math.h"
#include "platform/input/Input.h"

namespace Tamsel::Dev {

struct TouchInfo {
    int32_t fingerId = 0;
    /// Screen pixels, origin bottom-left.
    engine::Vector2 position{};
    engine::Vector2 rawPosition{};
    engine::Vector2 deltaPosition{};
    float deltaTime = 0;
    int32_t tapCount = 0;
    TouchPhase phase = TouchPhase::Began;
    /// 0 direct touch, 1 indirect (mouse), 2 stylus.
    int32_t type = 0;
    float pressure = 0;
    float maximumPossiblePressure = 0;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;

    /// The record of an engine touch, field by field.
    static TouchInfo From(const engine::Touch& t) {
        TouchInfo i;
        i.fingerId = t.fingerId;
        i.position = t.position;
        i.rawPosition = t.rawPosition;
        i.deltaPosition = t.deltaPosition;
        i.deltaTime = t.deltaTime;
        i.tapCount = t.tapCount;
        i.phase = static_cast<TouchPhase>(static_cast<int>(t.phase));
        i.type = static_cast<int32_t>(t.type);
        i.pressure = t.pressure;
        i.maximumPossiblePressure = t.maximumPossiblePressure;
        i.radius = t.radius;
        i.radiusVariance = t.radiusVariance;
        i.altitudeAngle = t.altitudeAngle;
        i.azimuthAngle = t.azimuthAngle;
        return i;
    }
};

}  // namespace Tamsel::Dev
