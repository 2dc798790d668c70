#pragma once
// Registration of the touch and contact components and their wireable operations.

namespace Tamsel::Dev {

/// Registers TouchEventSystem, TouchReciever and Physics2DEventSender (idempotent).
void RegisterGameTouchComponents();

}  // namespace Tamsel::Dev
