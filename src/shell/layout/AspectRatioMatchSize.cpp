/*
 * Picks the canvas scaler's blend of width and height from the screen's aspect ratio and lays the
 * canvas out again at once; without a scaler it does nothing.
 */
#include "shell/layout/AspectRatioMatchSize.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/ui/CanvasScaler.h"

namespace Tamsel::InteractiveCore::Utils {

void AspectRatioMatchSize::OnResolutionChanged() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    // With the default values a 21:9 screen gets 1 and a 4:3 screen 0.5. The margin makes a ratio
    // equal to MaxRatio count as over.
    scaler->matchWidthOrHeight = MaxRatio.x / MaxRatio.y < ScreenAspect() + kEpsilon ? OverMatch : DefaultMatch;
    // Applied now, so that layouts created with this canvas see the new size.
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->UpdateRootLayout();
}

void AspectRatioMatchSize::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    DefaultMatch = ctx.Get<float>(data, "DefaultMatch", DefaultMatch);
    OverMatch = ctx.Get<float>(data, "OverMatch", OverMatch);
    if (data.contains("MaxRatio")) MaxRatio = ctx.ReadVector2(data["MaxRatio"], MaxRatio);
}

}  // namespace Tamsel::InteractiveCore::Utils
