#include "shell/account/OzTIDInfoPopup.h"

#include <stdexcept>

#include "media/OzSoundManager.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/account/MembershipManager.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/OzTIDWrapper.h"
#include "shell/PopupManager.h"
#include "shell/PopupType.h"
#include "shell/account/OzParentSettingsPopup.h"

namespace Tamsel::Dev {

using Tid::OzMembershipUtils;
using Tid::OzTIDWrapper;

namespace {

engine::Ref<OzTIDInfoPopup>& CurrentRef() {
    static engine::Ref<OzTIDInfoPopup> current;
    return current;
}

engine::Transform& Need(engine::Transform& parent, const std::string& path) {
    return PopupManager::NeedChild(parent, path, "account popup");
}

engine::Text& NeedText(engine::Transform& parent, const std::string& path) {
    auto* text = Need(parent, path).gameObject().GetComponent<engine::Text>();
    if (!text) throw std::runtime_error("\"" + path + "\" of the account popup has no text");
    return *text;
}

// The button's earlier listeners go first, so a second set-up never doubles an action.
void Bind(engine::Transform& parent, const std::string& path, std::function<void()> action) {
    auto* button = Need(parent, path).gameObject().GetComponent<engine::Button>();
    if (!button) throw std::runtime_error("\"" + path + "\" of the account popup is not a button");
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

std::string L(const char* key) { return engine::Localization::GetText(key); }

}  // namespace

OzTIDInfoPopup* OzTIDInfoPopup::Current() { return CurrentRef().get(); }

OzTIDInfoPopup* OzTIDInfoPopup::Open() {
    if (OzTIDInfoPopup* open = Current(); open && open->gameObject().activeInHierarchy()) return open;
    return PopupManager::InstantiatePopup<OzTIDInfoPopup>(PopupType::infoPopup);
}

void OzTIDInfoPopup::OpenBehindGate() {
    OzTIDWrapper::BehindGate([] { Open(); });
}

void OzTIDInfoPopup::Awake() {
    try {
        SetUp();
        m_built = true;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
        // A popup missing some of its parts would offer buttons that do nothing: it is not shown.
        gameObject().SetActive(false);
        engine::Destroy(&gameObject());
        return;
    }
    CurrentRef() = this;
    engine::Ref<OzTIDInfoPopup> self(this);
    OzTIDWrapper::refreshAccountDisplays = [self] {
        if (auto* popup = self.get(); popup && popup->built()) popup->ChangeStatusLogin();
    };
}

void OzTIDInfoPopup::OnDestroy() {
    if (CurrentRef().get() == this) {
        CurrentRef() = engine::Ref<OzTIDInfoPopup>{};
        OzTIDWrapper::refreshAccountDisplays = nullptr;
    }
}

void OzTIDInfoPopup::OnApplicationPause(bool paused) {
    if (!paused && m_built && gameObject().activeInHierarchy()) ChangeStatusLogin();
}

void OzTIDInfoPopup::SetUp() {
    engine::Transform& root = transform();
    engine::Transform& panel = Need(root, "panel");
    groupLogin = &Need(panel, "group_login").gameObject();
    groupLogout = &Need(panel, "group_logout").gameObject();
    groupLabel = &Need(panel, "group_label").gameObject();
    groupWeblink = &Need(panel, "group_weblink").gameObject();
    SetLabels();
    SetLoginGroup();

    engine::Transform& logout = groupLogout->transform();
    Bind(logout, "btn_login", &OzTIDWrapper::OnLoginPage);
    NeedText(logout, "btn_login/txt_login").text = L("sign_in");
    Bind(logout, "btn_signup", &OzTIDWrapper::OnSignupPage);
    NeedText(logout, "btn_signup/txt_signup").text = L("create_account");

    engine::Transform& links = groupWeblink->transform();
    Bind(links, "btn_policy", &OzTIDWrapper::OpenPrivacyPolicy);
    NeedText(links, "btn_policy/txt_policy").text = L("policy");
    Bind(links, "btn_license", &OzTIDWrapper::OpenOLS);
    NeedText(links, "btn_license/txt_license").text = L("open_source_license");
    Bind(links, "btn_terms", &OzTIDWrapper::OpenTerms);
    NeedText(links, "btn_terms/txt_terms").text = L("terms_service");
    Bind(links, "btn_logout", &OzTIDWrapper::OnLogout);
    NeedText(links, "btn_logout/txt_logout").text = L("sign_out");

    engine::Ref<OzTIDInfoPopup> self(this);
    Bind(panel, "btn_close", [self] { if (auto* p = self.get()) p->OnCloseBtn(); });
    Bind(panel, "btn_settings", &OzParentSettingsPopup::OpenBehindGate);
    ChangeStatusLogin();
}

void OzTIDInfoPopup::SetLabels() {
    if (engine::Transform* title = transform().Find("panel/popup_title")) {
        if (auto* text = title->gameObject().GetComponent<engine::Text>()) text->text = L("setting_popup");
    }
    engine::Transform& labels = groupLabel->transform();
    NeedText(labels, "label_login").text = L(OzMembershipUtils::IsAuthorized() ? "my_account" : "desc_sign_in");
    NeedText(labels, "label_language").text = L("desc_content_language");
}

void OzTIDInfoPopup::SetLoginGroup() {
    engine::Transform& login = groupLogin->transform();
    Bind(login, "btn_myinfo", &OzTIDWrapper::OnShowProfilePage);
    NeedText(login, "btn_myinfo/txt_id").text = Kestrano::Tid::MembershipManager::UserEmail();
}

void OzTIDInfoPopup::ChangeStatusLogin() {
    const bool authorized = OzMembershipUtils::IsAuthorized();
    engine::Debug::Log(std::string("isAuthorized : ") + (authorized ? "True" : "False"));
    if (!groupLogin || !groupLogout || !groupWeblink || !groupLabel) return;
    groupLogin->SetActive(authorized);
    groupLogout->SetActive(!authorized);
    if (engine::Transform* logout = groupWeblink->transform().Find("btn_logout")) logout->gameObject().SetActive(authorized);
    if (engine::Transform* terms = groupWeblink->transform().Find("btn_terms")) terms->gameObject().SetActive(!authorized);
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
    if (CurrentRef().get() == this) OzTIDWrapper::refreshAccountDisplays = nullptr;
    std::erase_if(PopupManager::lstPopups, [this](const engine::Ref<BasePopup>& p) { return p.get() == this; });
    BasePopup::ClosePopup();
}

void OzTIDInfoPopup::ChangeDropdownArrowStatus(bool state) {
    engine::Transform* arrow = transform().Find("panel/language_dropdown/Arrow");
    if (!arrow) return;
    arrow->SetLocalEulerAngles(state ? engine::Vector3{180, 0, 0} : engine::Vector3{0, 0, 0});
}

}  // namespace Tamsel::Dev
