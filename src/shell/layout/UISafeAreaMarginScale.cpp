/*
 * Stretches a panel over its parent and narrows it by a side margin computed from the screen's
 * safe area. The margin is measured in screen pixels, then scaled to canvas units before it is
 * applied.
 */
#include "shell/layout/UISafeAreaMarginScale.h"

#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"

namespace Tamsel::InteractiveCore::Utils {

void UISafeAreaMarginScale::OnResolutionChanged() {
    engine::RectTransform* target = m_targetRectTransform ? m_targetRectTransform.get()
                                                          : dynamic_cast<engine::RectTransform*>(&transform());
    if (!target) return;
    float W = static_cast<float>(engine::Screen::width);
    float S = engine::Screen::safeArea.width;
    float margin = m_defaultSafeMargin;
    // A difference of 5 pixels or less counts as no unsafe area and keeps m_defaultSafeMargin.
    if (W - S > 5) {
        engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
        engine::RectTransform* canvasRect = canvas ? canvas->rectTransform() : nullptr;
        float C = canvasRect ? canvasRect->rect().width : W;
        // A safe area pushed to one side (a cut-out on one edge) gives the
        // whole unsafe width to that side.
        if (engine::Screen::safeArea.center().x - W * 0.5f > (W - S) / 2.1f) {
            // A safe area flush with the right edge is off centre by half the gap; dividing by 2.1
            // leaves some tolerance. With W = 2400 and S = 2200 the offset is 100, above 95.2.
            engine::Debug::Log("Not Center");
            margin = C / W * (W - S);
        } else {
            engine::Debug::Log("Center");
            // C / W converts pixels to canvas units: a gap of 200 on a 2400 wide screen with a
            // 1200 wide canvas gives 50.
            margin = (W - S) * 0.5f * C / W;
        }
    }
    target->SetAnchors({0, 0}, {1, 1});
    target->SetPivot({0.5f, 0.5f});
    target->SetLocalPosition({0, 0, 0});
    // With the anchors stretched, the size is relative to the parent: a margin of 50 makes the
    // panel 100 narrower, 50 on each side of the centred pivot.
    target->SetSizeDelta({-2 * margin, 0});
}

void UISafeAreaMarginScale::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    m_defaultSafeMargin = ctx.Get<float>(data, "m_defaultSafeMargin", m_defaultSafeMargin);
    if (data.contains("m_targetRectTransform")) ctx.Reference(data["m_targetRectTransform"], m_targetRectTransform);
}

}  // namespace Tamsel::InteractiveCore::Utils
