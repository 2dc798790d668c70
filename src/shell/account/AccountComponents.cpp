/*
 * Joins the account code to the rest of the application by filling in static hooks. The popup
 * classes are registered by name so that templates can create them, and the start-up, title, menu
 * and intro then reach the account code only through the function pointers set here. It has to run
 * before those hooks are called.
 */
#include "shell/account/AccountComponents.h"

#include "media/IntroScript.h"
#include "platform/ComponentRegistry.h"
#include "services/account/MembershipManager.h"
#include "services/account/OzTIDWrapper.h"
#include "services/device/OzSettingAppInfomation.h"
#include "shell/account/OzParentSettingsPopup.h"
#include "shell/account/OzTIDInfoPopup.h"
#include "shell/account/PolicyPopup.h"
#include "shell/boot/OzApplication.h"
#include "shell/boot/TitleScene.h"
#include "shell/menu/MainScene.h"

namespace Tamsel::Dev {

void RegisterAccountComponents() {
    // A second call returns early, so a hook that was replaced after the first call is not put
    // back.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<OzTIDInfoPopup>("OzTIDInfoPopup");
    r.Register<PolicyPopup>("PolicyPopup");
    r.Register<OzParentSettingsPopup>("OzParentSettingsPopup");

    // The store and the server address are read when the start-up calls this hook, not at
    // registration. A platform other than Amazon gets the Google store.
    Util::OzApplication::s_setupSDK = [](bool isTest) {
        using Util::EngineEditor::OzSettingAppInfomation;
        Kestrano::Tid::TIDConfiguration config;
        config.store = OzSettingAppInfomation::GetCurrentAndroidPlatform() == Util::EngineEditor::AndroidPlatform::Amazon
                           ? Kestrano::Tid::TIDStore::Amazon
                           : Kestrano::Tid::TIDStore::Google;
        config.testMode = isTest;
        config.testServerURL = OzSettingAppInfomation::Instance().AccountServerUrl;
        Kestrano::Tid::MembershipManager::SetupSDK(config);
        Tid::OzTIDEventPopupAction::RegistAction();
    };
    TitleScene::s_refreshToken = &Tid::OzTIDWrapper::OnGetRefreshToken;
    TitleScene::s_writeStatus = &Tid::OzTIDWrapper::OnStatus;
    MainScene::s_openInfo = &OzTIDInfoPopup::OpenBehindGate;
    MoreAppsIcon::s_moveMoreApps = &Kestrano::Tid::MembershipManager::MoveMoreApps;
    Util::IntroScript::policyOpener = &PolicyPopup::Open;
}

}  // namespace Tamsel::Dev
