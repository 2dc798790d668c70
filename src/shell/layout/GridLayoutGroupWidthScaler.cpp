/*
 * Derives a sideways-growing grid's layout from the screen's shape and the parent's height. The
 * steps feed one another in order: spacing decides how many rows fit, the rows decide the cell
 * height, and the resulting columns give the total width. Nothing changes unless the object has a
 * grid and both it and its parent are rectangles. The limits are read in Load, where an absent key
 * keeps the current value.
 */
#include "shell/layout/GridLayoutGroupWidthScaler.h"

#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::InteractiveCore::Utils {

void GridLayoutGroupWidthScaler::OnResolutionChanged() {
    auto* grid = GetComponent<engine::GridLayoutGroup>();
    auto* rt = dynamic_cast<engine::RectTransform*>(&transform());
    auto* parent = rt ? dynamic_cast<engine::RectTransform*>(rt->parent()) : nullptr;
    if (!grid || !rt || !parent) return;

    // Landscape screens narrower than 2:1 (q = 1) space the cells less.
    float s = m_maxSpace;
    // q is cut to a whole number: 1920x1080 gives 1 and a blend of 1 / 1.7777778 = 0.5625, while a
    // portrait screen gives 0 and so m_minSpace.
    int q = engine::Screen::width / engine::Screen::height;
    if (q <= 1) s = engine::Mathf::Lerp(m_minSpace, m_maxSpace, static_cast<float>(q) / 1.7777778f);
    grid->spacing = {s, s};

    float h = parent->rect().height - static_cast<float>(grid->padding.top) - static_cast<float>(grid->padding.bottom);
    int r = 1;
    switch (grid->constraint) {
        case engine::GridLayoutGroup::Constraint::Flexible:
            // r rows have r - 1 gaps, hence the extra s on both sides: h = 500, s = 10 and a
            // minimum of 100 give 510 / 110 = 4.6, so 4 rows.
            r = static_cast<int>(std::floor((h + s) / (m_minCellSize.y + s)));
            break;
        case engine::GridLayoutGroup::Constraint::FixedRowCount:
            r = grid->constraintCount;
            break;
        case engine::GridLayoutGroup::Constraint::FixedColumnCount:
            engine::Debug::LogWarning("GridLayoutGroupWidthScaler는 세로를 지원하지 않습니다.");
            r = 1;
            break;
    }
    // A parent too low for even one minimum cell still gets one row, not a
    // division by zero.
    r = std::max(1, r);

    // Shares the height out after removing the gaps: 510 / 4 - 10 = 117.5. std::clamp requires the
    // minimum not to exceed the maximum.
    float c = std::clamp((h + s) / static_cast<float>(r) - s, m_minCellSize.y, m_maxCellSize.y);
    // The width keeps the minimum cell's proportions, so m_maxCellSize.x has no effect.
    float w = m_minCellSize.y != 0 ? c * m_minCellSize.x / m_minCellSize.y : 0;
    grid->cellSize = {w, c};

    int n = 0;
    for (engine::Transform* child : rt->children())
        if (!m_checkOnlyActive || child->gameObject().activeSelf()) ++n;
    // Dividing as floats keeps a part-filled last column: 7 children in 4 rows give 1.75, so 2
    // columns.
    int k = static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(r)));
    float width = (w + s) * static_cast<float>(k) - s + static_cast<float>(grid->padding.left) +
                  static_cast<float>(grid->padding.right);
    rt->SetSizeDelta({width, rt->sizeDelta().y});
}

void GridLayoutGroupWidthScaler::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_maxCellSize")) m_maxCellSize = ctx.ReadVector2(data["m_maxCellSize"], m_maxCellSize);
    if (data.contains("m_minCellSize")) m_minCellSize = ctx.ReadVector2(data["m_minCellSize"], m_minCellSize);
    m_checkOnlyActive = ctx.Get<bool>(data, "m_checkOnlyActive", m_checkOnlyActive);
    m_maxSpace = ctx.Get<float>(data, "m_maxSpace", m_maxSpace);
    m_minSpace = ctx.Get<float>(data, "m_minSpace", m_minSpace);
}

}  // namespace Tamsel::InteractiveCore::Utils
