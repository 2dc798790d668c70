/*
 * On a resolution change, stretches the panel over its parent, measures it and then shrinks the
 * one axis that breaks a ratio limit.
 */
#include "shell/layout/AspectRatioClamper.h"

#include "platform/LoadContext.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::InteractiveCore::Utils {

void AspectRatioClamper::OnResolutionChanged() {
    auto* rt = dynamic_cast<engine::RectTransform*>(&transform());
    if (!rt) return;
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetLocalPosition({0, 0, 0});
    rt->SetSizeDelta({0, 0});
    // Measured after the reset, when the rectangle equals the parent's; the size delta is relative
    // to that. At 2400 x 1000 and 21:9 the width delta is 2333.3 - 2400 = -66.7.
    engine::Rect r = rt->rect();
    float aspect = ScreenAspect();
    if (aspect + kEpsilon > MaxRatio.x / MaxRatio.y) {
        rt->SetSizeDelta({r.height * MaxRatio.x / MaxRatio.y - r.width, 0});
    } else if (aspect - kEpsilon < MinRatio.x / MinRatio.y) {
        rt->SetSizeDelta({0, r.width * MinRatio.y / MinRatio.x - r.height});
    }
}

void AspectRatioClamper::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("MaxRatio")) MaxRatio = ctx.ReadVector2(data["MaxRatio"], MaxRatio);
    if (data.contains("MinRatio")) MinRatio = ctx.ReadVector2(data["MinRatio"], MinRatio);
}

}  // namespace Tamsel::InteractiveCore::Utils
