#pragma once
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "shell/layout/ResponsiveUIBehaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// Sizes an orthographic camera so that it shows its canvas, optionally widened
/// or narrowed for screens outside an aspect range.
class CameraCanvasSync : public ResponsiveUIBehaviour {
public:
    engine::Ref<engine::Canvas> m_targetCanvas;
    bool ClampRatioMode = false;
    engine::Vector2 MinRatio{4, 3};
    engine::Vector2 MaxRatio{21, 9};
    engine::Ref<engine::Camera> m_targetCamera;

    /// Takes the camera on this object (orthographic size 8 when it has none yet).
    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void OnResolutionChanged() override;
};

}  // namespace Tamsel::InteractiveCore::Utils
