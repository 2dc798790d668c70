#pragma once
// Connects the menu's first opening to the event popups of the version file, and the popups' own
// links to the account screens.

namespace Tamsel::Dev {

/// Sets MainScene::s_showEventPopups and the event popups' link action.
void InstallEventPopupHooks();

}  // namespace Tamsel::Dev
