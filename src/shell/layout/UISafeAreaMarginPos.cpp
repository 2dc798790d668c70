/*
 * Shifts a control inward from its screen edge by the unsafe margin, taking a soft navigation bar
 * into account at the sides. Load picks the edge and Awake applies the shift. The shift is added
 * to the current position, so running Awake twice would move the control twice.
 */
#include "shell/layout/UISafeAreaMarginPos.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"
#include "platform/ui/RectTransform.h"
#include "services/device/OzAndroidApplication.h"

namespace Tamsel::InteractiveCore::Utils {

void UISafeAreaMarginPos::Awake() {
    // Only the Android application knows a soft navigation bar; elsewhere there is none.
    auto* android = dynamic_cast<Tamsel::Util::OzAndroidApplication*>(&Tamsel::Util::IOzApplication::Current());
    int naviHeight = android ? android->GetNaviHeight() / 2 : 0;
    engine::Debug::Log("UIInit nSoftNaviHeight : " + std::to_string(naviHeight));
    const engine::Rect& safe = engine::Screen::safeArea;
    // Half the missing width is taken for one side, with half the bar's height as the lower bound:
    // a 2400 wide screen with 2200 safe and a bar of 132 gives max(100, 66) = 100.
    float side = std::max((static_cast<float>(engine::Screen::width) - safe.width) * 0.5f, static_cast<float>(naviHeight));
    float bottom = (static_cast<float>(engine::Screen::height) - safe.height) * 0.5f;
    auto* rt = dynamic_cast<engine::RectTransform*>(&transform());
    if (!rt) return;
    engine::Vector2 p = rt->anchoredPosition();
    // Signs point inward, with y growing upward. Top and Bottom share one value, half of the
    // missing height.
    switch (m_uiAnchorePivot) {
        case UIAnchorePivot::Top: p.y -= bottom; break;
        case UIAnchorePivot::Bottom: p.y += bottom; break;
        case UIAnchorePivot::Right: p.x -= side; break;
        case UIAnchorePivot::Left: p.x += side; break;
    }
    rt->SetAnchoredPosition(p);
}

void UISafeAreaMarginPos::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    std::string pivot = ctx.Get<std::string>(data, "m_uiAnchorePivot", "");
    // A missing or empty name silently keeps the current edge; an unknown one keeps it too but is
    // reported.
    if (pivot == "Top") m_uiAnchorePivot = UIAnchorePivot::Top;
    else if (pivot == "Bottom") m_uiAnchorePivot = UIAnchorePivot::Bottom;
    else if (pivot == "Right") m_uiAnchorePivot = UIAnchorePivot::Right;
    else if (pivot == "Left") m_uiAnchorePivot = UIAnchorePivot::Left;
    else if (!pivot.empty()) ctx.Error("unknown anchor edge '" + pivot + "'");
}

}  // namespace Tamsel::InteractiveCore::Utils
