#pragma once

namespace Tamsel::Util {

/// Registers the engagement components that scenes place (the consent dialog).
void RegisterEngagementComponents();

}  // namespace Tamsel::Util
