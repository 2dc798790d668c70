#pragma once

namespace Tamsel::Dev {
/// Registers the shell's scroll views, screen-layout helpers, popups and in-game interface, and their
/// wireable methods (idempotent).
void RegisterShellComponents();
}  // namespace Tamsel::Dev
