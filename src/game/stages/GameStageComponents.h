#pragma once

namespace Tamsel::Dev {

/// Registers the tool, contact and choice components of the play stages (idempotent).
void RegisterGameStageComponents();

}  // namespace Tamsel::Dev
