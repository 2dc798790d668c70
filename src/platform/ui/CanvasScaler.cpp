/*
 * Works out one scale factor from the screen size or dpi and writes it to the canvas on the same
 * object. ComputeScaleFactor is pure arithmetic on the fields; Handle feeds it the current Screen
 * values and stores the result. Enabling the component or loading new fields asks the canvas to
 * update its root layout.
 */
#include "platform/ui/CanvasScaler.h"

#include <cmath>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of zero or less counts as unknown. For example, 192 dpi against a sprite dpi
            // of 96 gives a factor of 2.
            float d = dpi > 0 ? dpi : fallbackScreenDPI;
            return d / defaultSpriteDPI;
        }
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Keeps zero out of the divisions and the logarithms below; the neutral factor 1 is returned
    // instead.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    // With a reference of 800x600, a 1600x900 screen gives ratios 2 and 1.5: Expand picks 1.5,
    // Shrink picks 2, and a half-and-half match gives about 1.73.
    float rw = screenWidth / referenceResolution.x;
    float rh = screenHeight / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // A blend in log space: a screen twice as wide and half as high as the
    // reference, matched half and half, keeps the scale at 1.
    float logW = std::log2(rw);
    float logH = std::log2(rh);
    float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::pow(2.f, logW + (logH - logW) * t);
}

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    // Nested and world-space canvases keep whatever scale they have.
    if (!canvas || !canvas->isRootCanvas() || canvas->renderMode == RenderMode::WorldSpace) return;
    canvas->scaleFactor = ComputeScaleFactor(static_cast<float>(Screen::width), static_cast<float>(Screen::height),
                                             Screen::dpi);
    canvas->referencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::OnEnable() {
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->UpdateRootLayout();
}

void CanvasScaler::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    std::string mode = ctx.Get<std::string>(data, "uiScaleMode", "ConstantPixelSize");
    // An unknown mode name falls back to ConstantPixelSize without an error; the match mode below
    // falls back likewise.
    uiScaleMode = mode == "ScaleWithScreenSize"    ? ScaleMode::ScaleWithScreenSize
                  : mode == "ConstantPhysicalSize" ? ScaleMode::ConstantPhysicalSize
                                                   : ScaleMode::ConstantPixelSize;
    std::string match = ctx.Get<std::string>(data, "screenMatchMode", "MatchWidthOrHeight");
    screenMatchMode = match == "Expand"   ? ScreenMatchMode::Expand
                      : match == "Shrink" ? ScreenMatchMode::Shrink
                                          : ScreenMatchMode::MatchWidthOrHeight;
    scaleFactor = ctx.Get<float>(data, "scaleFactor", scaleFactor);
    if (data.contains("referenceResolution"))
        referenceResolution = ctx.ReadVector2(data["referenceResolution"], referenceResolution);
    matchWidthOrHeight = ctx.Get<float>(data, "matchWidthOrHeight", matchWidthOrHeight);
    defaultSpriteDPI = ctx.Get<float>(data, "defaultSpriteDPI", defaultSpriteDPI);
    fallbackScreenDPI = ctx.Get<float>(data, "fallbackScreenDPI", fallbackScreenDPI);
    referencePixelsPerUnit = ctx.Get<float>(data, "referencePixelsPerUnit", referencePixelsPerUnit);
    // Comes last so that the layout update can see every field read above.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->UpdateRootLayout();
}

}  // namespace engine
