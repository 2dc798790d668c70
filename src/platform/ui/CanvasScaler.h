#pragma once
// Sets its canvas's scale factor from the screen size, so that a layout made
// for one reference resolution fits every screen. The UI system applies it
// every frame; it follows screen changes.
#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace engine {

class Canvas;

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// Used with ConstantPixelSize.
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height, in between a logarithmic blend.
    float matchWidthOrHeight = 0;
    /// Used with ConstantPhysicalSize: the dpi a layout unit was made for.
    float defaultSpriteDPI = 96;
    float fallbackScreenDPI = 96;
    float referencePixelsPerUnit = 100;

    /// The scale factor this scaler gives for a screen of that size and dpi.
    float ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const;
    /// Applies the scale factor to the canvas on this object (and its layout).
    void Handle();

    void OnEnable() override;
    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine
