#pragma once
#include "platform/ui/RectTransform.h"
#include "shell/layout/ResponsiveUIBehaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// Insets a full-width panel from the sides by the unsafe screen margin.
class UISafeAreaMarginScale : public ResponsiveUIBehaviour {
public:
    float m_defaultSafeMargin = 50;
    /// The object's own rectangle when unset.
    engine::Ref<engine::RectTransform> m_targetRectTransform;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void OnResolutionChanged() override;
};

}  // namespace Tamsel::InteractiveCore::Utils
