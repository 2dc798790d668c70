#pragma once
#include "shell/layout/ResponsiveUIBehaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// Switches its canvas scaler to match the height on screens wider than MaxRatio.
class AspectRatioMatchSize : public ResponsiveUIBehaviour {
public:
    float DefaultMatch = 0.5f;
    float OverMatch = 1.0f;
    engine::Vector2 MaxRatio{16, 9};
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void OnResolutionChanged() override;
};

}  // namespace Tamsel::InteractiveCore::Utils
