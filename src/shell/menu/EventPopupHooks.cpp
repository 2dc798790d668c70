#include "shell/menu/EventPopupHooks.h"

#include "content/OzPatchDataContainer.h"
#include "services/account/OzTIDWrapper.h"
#include "services/engagement/OzEventPopupModule.h"
#include "shell/menu/MainScene.h"

namespace Tamsel::Dev {

void InstallEventPopupHooks() {
    using Util::EventPopup::OzEventPopupAction;
    using Util::EventPopup::OzEventPopupModule;
    using Util::Patcher::OzPatchDataContainer;
    MainScene::s_showEventPopups = [] {
        // No version file this run (first start offline): nothing to offer.
        if (!OzPatchDataContainer::joEventListData) return;
        OzEventPopupModule::Create()->ShowPopup(*OzPatchDataContainer::joEventListData,
                                                OzPatchDataContainer::strVersionFileURL);
    };
    // The account side installs its action when its SDK is set up; look it up at the time of the
    // answer, not now.
    OzEventPopupAction::selfURLSchemeAction = [](const std::string& url) {
        if (Tid::OzTIDEventPopupAction::selfURLSchemeAction) Tid::OzTIDEventPopupAction::selfURLSchemeAction(url);
    };
}

}  // namespace Tamsel::Dev
