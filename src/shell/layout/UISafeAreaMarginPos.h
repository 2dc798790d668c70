#pragma once
#include <cstdint>

#include "platform/Behaviour.h"

namespace Tamsel::InteractiveCore::Utils {

/// The screen edge a control is anchored to.
enum class UIAnchorePivot : int32_t { Top = 0, Bottom = 1, Right = 2, Left = 3 };

/// Moves one control away from the unsafe edge it is anchored to (once, when created).
class UISafeAreaMarginPos : public engine::Behaviour {
public:
    UIAnchorePivot m_uiAnchorePivot = UIAnchorePivot::Left;
    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::InteractiveCore::Utils
