#pragma once

namespace Tamsel::Dev {
/// Registers the shell's scroll views and screen-layout helpers, and their
/// wireable methods (idempotent).
void RegisterShellComponents();
}  // namespace Tamsel::Dev
