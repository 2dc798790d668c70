#pragma once
// An orthographic camera: what the game world looks like on screen.
#include "platform/Behaviour.h"
#include "platform/Math.h"

#include <vector>

namespace engine {

class Camera : public Behaviour {
public:
    /// The first enabled camera tagged "MainCamera", or null.
    static Camera* main();

    float orthographicSize = 5.4f;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    int depth = 0;
    /// Layers it draws (bit mask).
    int cullingMask = -1;

    /// Screen pixels (origin bottom-left) to world units at the camera's depth.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// World units per screen pixel.
    float UnitsPerPixel() const;

    void Load(const Json& data, LoadContext& ctx) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Active and enabled cameras in the order they became so: main() is asked
    // several times a frame and must not walk every object for it.
    static inline std::vector<Camera*> s_enabled;
};

}  // namespace engine
