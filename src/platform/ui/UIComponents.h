#pragma once

namespace engine {

/// Registers the UI component types, makes UI objects get a RectTransform and
/// points the UI at the engine's pointer input (idempotent).
void RegisterUIComponents();

}  // namespace engine
