#pragma once

namespace Tamsel::Dev {
/// Registers the makeover machine's components: MakeoverFramework, EmptyFramework, ToolObject and
/// TutorialTouch (idempotent).
void RegisterGameMachineComponents();
}  // namespace Tamsel::Dev
