/*
 * Registers the consent dialog with the component registry under its class name; repeated calls
 * after the first do nothing.
 */
#include "services/engagement/EngagementComponents.h"

#include "platform/ComponentRegistry.h"
#include "services/engagement/PushAgreeDialog.h"

namespace Tamsel::Util {

void RegisterEngagementComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::Instance().Register<PushAgreeDialog>("PushAgreeDialog");
}

}  // namespace Tamsel::Util
