/*
 * Shows the account popup in one of two states, signed in or signed out, and keeps it in step with
 * the account. SetUp finds the groups and binds the buttons to the account wrapper.
 * ChangeStatusLogin then picks what is visible, and runs again whenever the wrapper calls its
 * refreshAccountDisplays hook or the application resumes. That hook is a single shared slot, so it
 * is set once the popup is current and emptied when the popup closes or is destroyed.
 */
#include "shell/account/OzTIDInfoPopup.h"

#include "media/OzSoundManager.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/account/MembershipManager.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/OzTIDWrapper.h"
#include "shell/account/OzParentSettingsPopup.h"

namespace Tamsel::Dev {

using Tid::OzMembershipUtils;
using Tid::OzTIDWrapper;

namespace {

std::string L(const char* key) { return engine::Localization::GetText(key); }

}  // namespace

void OzTIDInfoPopup::OnBuilt() {
    engine::Ref<OzTIDInfoPopup> self(this);
    OzTIDWrapper::refreshAccountDisplays = [self] {
        if (auto* popup = self.get(); popup && popup->built()) popup->ChangeStatusLogin();
    };
}

// The base calls this only for the popup that is still current, so the late destruction of an
// older popup does not empty the hook a newer one has set.
void OzTIDInfoPopup::OnNoLongerCurrent() { OzTIDWrapper::refreshAccountDisplays = nullptr; }

void OzTIDInfoPopup::OnApplicationPause(bool paused) {
    // On resume the account state is read again, but only for a popup that was built whole and is
    // showing.
    if (!paused && built() && gameObject().activeInHierarchy()) ChangeStatusLogin();
}

void OzTIDInfoPopup::SetUp() {
    engine::Transform& root = transform();
    engine::Transform& panel = Need(root, "panel");
    groupLogin = &Need(panel, "group_login").gameObject();
    groupLogout = &Need(panel, "group_logout").gameObject();
    groupLabel = &Need(panel, "group_label").gameObject();
    groupWeblink = &Need(panel, "group_weblink").gameObject();
    // Both calls use the group references found just above, so they cannot move before them.
    SetLabels();
    SetLoginGroup();

    engine::Transform& logout = groupLogout->transform();
    Bind(logout, "btn_login", &OzTIDWrapper::OnLoginPage);
    NeedComponent<engine::Text>(logout, "btn_login/txt_login").text = L("sign_in");
    Bind(logout, "btn_signup", &OzTIDWrapper::OnSignupPage);
    NeedComponent<engine::Text>(logout, "btn_signup/txt_signup").text = L("create_account");

    engine::Transform& links = groupWeblink->transform();
    Bind(links, "btn_policy", &OzTIDWrapper::OpenPrivacyPolicy);
    NeedComponent<engine::Text>(links, "btn_policy/txt_policy").text = L("policy");
    Bind(links, "btn_license", &OzTIDWrapper::OpenOLS);
    NeedComponent<engine::Text>(links, "btn_license/txt_license").text = L("open_source_license");
    Bind(links, "btn_terms", &OzTIDWrapper::OpenTerms);
    NeedComponent<engine::Text>(links, "btn_terms/txt_terms").text = L("terms_service");
    Bind(links, "btn_logout", &OzTIDWrapper::OnLogout);
    NeedComponent<engine::Text>(links, "btn_logout/txt_logout").text = L("sign_out");

    engine::Ref<OzTIDInfoPopup> self(this);
    Bind(panel, "btn_close", [self] { if (auto* p = self.get()) p->OnCloseBtn(); });
    Bind(panel, "btn_settings", &OzParentSettingsPopup::OpenBehindGate);
    // Runs last, when every group is known, to show the state that fits the account at opening.
    ChangeStatusLogin();
}

void OzTIDInfoPopup::SetLabels() {
    // The title is optional: a template without it still builds. The two labels below are
    // required, and a missing one throws.
    if (engine::Transform* title = transform().Find("panel/popup_title")) {
        if (auto* text = title->gameObject().GetComponent<engine::Text>()) text->text = L("setting_popup");
    }
    engine::Transform& labels = groupLabel->transform();
    NeedComponent<engine::Text>(labels, "label_login").text = L(OzMembershipUtils::IsAuthorized() ? "my_account" : "desc_sign_in");
    NeedComponent<engine::Text>(labels, "label_language").text = L("desc_content_language");
}

void OzTIDInfoPopup::SetLoginGroup() {
    engine::Transform& login = groupLogin->transform();
    // This runs again on each refresh while signed in. Bind drops the earlier listener first, so
    // one tap still opens the profile once.
    Bind(login, "btn_myinfo", &OzTIDWrapper::OnShowProfilePage);
    NeedComponent<engine::Text>(login, "btn_myinfo/txt_id").text = Kestrano::Tid::MembershipManager::UserEmail();
}

void OzTIDInfoPopup::ChangeStatusLogin() {
    const bool authorized = OzMembershipUtils::IsAuthorized();
    engine::Debug::Log(std::string("isAuthorized : ") + (authorized ? "True" : "False"));
    // Each group is needed below, so the refresh gives up if any reference is empty.
    if (!groupLogin || !groupLogout || !groupWeblink || !groupLabel) return;
    groupLogin->SetActive(authorized);
    groupLogout->SetActive(!authorized);
    // Sign-out and the terms link take turns: signed in shows btn_logout and hides btn_terms,
    // signed out does the reverse. A missing button is skipped here.
    if (engine::Transform* logout = groupWeblink->transform().Find("btn_logout")) logout->gameObject().SetActive(authorized);
    if (engine::Transform* terms = groupWeblink->transform().Find("btn_terms")) terms->gameObject().SetActive(!authorized);
    // Refreshes come from the account hook and from resuming, outside BuildWhole, so a missing
    // part is logged here instead of throwing into those callers.
    try {
        if (authorized) SetLoginGroup();
        SetLabels();
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
    }
}

void OzTIDInfoPopup::OnCloseBtn() {
    // The base's close plays the common button sound at full volume.
    ClosePopup();
}

void OzTIDInfoPopup::ClosePopup() {
    // The hook is emptied at closing, without waiting for the destruction. The check matters
    // because Open makes a new popup when the current one is inactive, and closing the old one
    // must leave the new one's hook alone.
    if (Current() == this) OzTIDWrapper::refreshAccountDisplays = nullptr;
    GatedPopup::ClosePopup();
}

}  // namespace Tamsel::Dev
