#pragma once

namespace Tamsel::Dev {
/// Registers the game's UI widgets (idempotent).
void RegisterGameUIComponents();
}  // namespace Tamsel::Dev
