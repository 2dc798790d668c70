#pragma once

namespace Tamsel::Dev {

/// Registers the account popup and the agreement screen for templates, and plugs the account SDK
/// into the start-up, the title, the menu's info and more-apps buttons and the intro (idempotent).
void RegisterAccountComponents();

}  // namespace Tamsel::Dev
