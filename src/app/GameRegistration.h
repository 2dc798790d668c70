#pragma once

namespace app {
/// Registers the component types of every system library (idempotent).
void RegisterGameComponents();
}  // namespace app
