/*
 * Converts between screen pixels and world units for an orthographic view and keeps the list from
 * which main() picks a camera. OnEnable and OnDisable maintain that list, and both conversions
 * share UnitsPerPixel.
 */
#include "platform/Camera.h"

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"
#include "platform/Transform.h"

namespace engine {

// The lowest depth wins; the strict comparison leaves a tie to the camera enabled first.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : s_enabled)
        if (c->gameObject().CompareTag("MainCamera") && (!best || c->depth < best->depth)) best = c;
    return best;
}

void Camera::OnEnable() { s_enabled.push_back(this); }

void Camera::OnDisable() { std::erase(s_enabled, this); }

// orthographicSize is half the visible height: 5.4 on a screen 1080 pixels high gives 10.8 / 1080
// = 0.01 units per pixel.
float Camera::UnitsPerPixel() const { return 2.f * orthographicSize / static_cast<float>(Screen::height); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float upp = UnitsPerPixel();
    Vector3 c = transform().position();
    return {c.x + (screen.x - Screen::width / 2.f) * upp, c.y + (screen.y - Screen::height / 2.f) * upp,
            c.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    float upp = UnitsPerPixel();
    Vector3 c = transform().position();
    return {(world.x - c.x) / upp + Screen::width / 2.f, (world.y - c.y) / upp + Screen::height / 2.f, world.z - c.z};
}

void Camera::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    orthographicSize = ctx.Get<float>(data, "orthographicSize", orthographicSize);
    depth = ctx.Get<int>(data, "depth", depth);
    cullingMask = ctx.Get<int>(data, "cullingMask", cullingMask);
    if (data.contains("backgroundColor")) backgroundColor = ctx.ReadColor(data["backgroundColor"], backgroundColor);
}

}  // namespace engine
