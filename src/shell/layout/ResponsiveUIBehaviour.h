#pragma once
// Layout helpers that adapt the UI to the screen's shape. Each computes its
// layout when its object is created and again when it first becomes active;
// later changes of the screen size are not followed.
#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace Tamsel::InteractiveCore::Utils {

class ResponsiveUIBehaviour : public engine::Behaviour {
public:
    void Awake() override { OnResolutionChanged(); }
    void Start() override { OnResolutionChanged(); }

protected:
    /// Lays out for the screen as it is now.
    virtual void OnResolutionChanged() = 0;

    /// Screen width over height, in single precision.
    static float ScreenAspect();
    /// The smallest positive float: comparisons with it are effectively strict.
    static constexpr float kEpsilon = 1.401298464e-45f;
};

}  // namespace Tamsel::InteractiveCore::Utils
