#pragma once

namespace Tamsel::Dev {
/// Registers ActionInAnimation (with its animation-event methods), ActionInAnimationPool and
/// ParticleSystemPlayer (idempotent).
void RegisterCharacterEffectComponents();
}  // namespace Tamsel::Dev
