#pragma once
#include "shell/layout/ResponsiveUIBehaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// Keeps a panel filling its parent, but never wider than MaxRatio nor taller than MinRatio.
class AspectRatioClamper : public ResponsiveUIBehaviour {
public:
    engine::Vector2 MaxRatio{21, 9};
    engine::Vector2 MinRatio{4, 3};
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void OnResolutionChanged() override;
};

}  // namespace Tamsel::InteractiveCore::Utils
