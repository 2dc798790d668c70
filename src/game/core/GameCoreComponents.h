#pragma once

namespace Tamsel::Dev {
/// Registers the game player (idempotent).
void RegisterGameCoreComponents();
}  // namespace Tamsel::Dev
