#pragma once
// Components of the start: the title, the permission notice, the main menu.
namespace Tamsel::Dev {
/// Registers them (idempotent) and lets the device services open the main menu.
void RegisterBootComponents();
}  // namespace Tamsel::Dev
