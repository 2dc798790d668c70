#pragma once
#include "shell/layout/ResponsiveUIBehaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// Sizes a grid that fills rows top to bottom and grows sideways: spacing by
/// the screen's shape, cells as tall as the rows allow, the width for all columns.
class GridLayoutGroupWidthScaler : public ResponsiveUIBehaviour {
public:
    engine::Vector2 m_maxCellSize;
    engine::Vector2 m_minCellSize;
    bool m_checkOnlyActive = false;
    float m_maxSpace = 0;
    float m_minSpace = 0;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void OnResolutionChanged() override;
};

}  // namespace Tamsel::InteractiveCore::Utils
