#pragma once
// Where a UI object is on the screen, for tests that press it through the input system.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace machine_test {

/// The screen point of a UI object's centre: an overlay canvas lives in screen pixels, a camera
/// canvas in its camera's world. Fails the test (and returns false) when it is not a UI object.
inline bool CentreOnScreen(engine::GameObject& target, engine::Vector2& at) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&target.transform());
    engine::Canvas* canvas = target.GetComponentInParent<engine::Canvas>();
    EXPECT_TRUE(rect && canvas) << target.name << " is not on a canvas";
    if (!rect || !canvas) return false;
    auto corners = rect->GetWorldCorners();
    const engine::Vector3 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
    engine::Camera* camera = canvas->rootCanvas()->eventCamera();
    const engine::Vector3 screen = camera ? camera->WorldToScreenPoint(centre) : centre;
    at = {screen.x, screen.y};
    return true;
}

}  // namespace machine_test
