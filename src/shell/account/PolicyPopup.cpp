/*
 * Shows the agreement screen and reports the outcome to whoever asked for it. Open builds the
 * screen from its template and keeps the caller's callback; each box change recounts the ticked
 * boxes and enables or disables the confirm button. Confirming stores the agreement, removes the
 * screen and then answers true to the first caller and to those who asked while it was open. A
 * screen that cannot be built answers false at once.
 */
#include "shell/account/PolicyPopup.h"

#include <algorithm>
#include <stdexcept>

#include "content/OzResourceLoader.h"
#include "media/OzSoundManager.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/account/OzTIDWrapper.h"
#include "services/account/TIDUi.h"
#include "shell/PopupManager.h"

namespace {

constexpr float kClickVolume = 0.7f;

// Throws instead of returning null, so a template that lacks a part stops the set-up, and Open
// turns that into a false answer.
engine::Transform& Need(engine::Transform& parent, const std::string& path) {
    engine::Transform* t = parent.Find(path);
    if (!t) throw std::runtime_error("the agreement screen has no \"" + path + "\"");
    return *t;
}

template <class T>
T& NeedComponent(engine::Transform& parent, const std::string& path) {
    T* component = Need(parent, path).gameObject().GetComponent<T>();
    if (!component) throw std::runtime_error("\"" + path + "\" of the agreement screen lacks a component");
    return *component;
}

void Click() { Tamsel::Util::OzSoundManager::Instance()->PlaySound(Tamsel::Dev::PopupManager::CLICK_SOUND, kClickVolume); }

}  // namespace

void PolicyPopup::Open(std::function<void(bool)> callback) {
    // While a screen still waits for its confirmation, another caller is queued on it and no
    // second screen appears. Once confirmed, a screen no longer takes callers, and a new one is
    // built.
    if (PolicyPopup* open = Instacne.get(); open && !open->m_confirmed) {
        if (callback) open->m_waiting.push_back(std::move(callback));
        return;
    }
    Kestrano::Tid::ui::EnsureEventSystem();
    auto screen = Tamsel::Util::OzResourceLoader::Load<engine::Template>(TEMPLATE_PATH);
    engine::GameObject* go = screen ? screen->Instantiate() : nullptr;
    PolicyPopup* popup = go ? go->GetComponent<PolicyPopup>() : nullptr;
    // Reached when the template does not load, makes no object or has no PolicyPopup on it. The
    // callback still gets an answer, so the caller is not left waiting.
    if (!popup) {
        engine::Debug::LogError(std::string("[Exception] the agreement screen ") + TEMPLATE_PATH + " cannot be shown");
        if (go) engine::Destroy(go);
        if (callback) callback(false);
        return;
    }
    // Keeps the screen alive through a scene change while it waits for an answer.
    engine::DontDestroyOnLoad(*go);
    try {
        popup->SetPopup();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("[Exception] ") + e.what());
        go->SetActive(false);
        engine::Destroy(go);
        if (callback) callback(false);
        return;
    }
    // Set only after the whole set-up succeeded, so later callers are never queued on a screen
    // that is being destroyed.
    Instacne = popup;
    popup->result = std::move(callback);
}

void PolicyPopup::SetPopup() {
    rootPopup = &Need(transform(), "root").gameObject();
    engine::Button& confirm = NeedComponent<engine::Button>(rootPopup->transform(), "ok_btn");
    confirmButton = &confirm;
    // The boxes start unticked, so the button starts disabled; OnClickCheck enables it later.
    confirm.SetInteractable(false);
    engine::Ref<PolicyPopup> self(this);
    confirm.onClick.RemoveAllListeners();
    confirm.onClick.AddListener([self] { if (auto* p = self.get()) p->OnClickConfirm(); });
    SetChild();
}

void PolicyPopup::SetChild() {
    NeedComponent<engine::Text>(rootPopup->transform(), "txt_title").text = engine::Localization::GetText("terms_and_policy");
    SetCheckList();
    NeedComponent<engine::Text>(confirmButton->transform(), "txt_ok").text = engine::Localization::GetText("check");
}

void PolicyPopup::SetCheckList() {
    engine::Transform& list = Need(rootPopup->transform(), "checklist");
    struct Row {
        const char* name;
        const char* key;
        void (*open)();
    };
    // Each row gives the child's name under the checklist, the text key of its message and the
    // page its link opens.
    const Row rows[] = {{"privacy", "agree_policy", &Tamsel::Tid::OzTIDWrapper::OpenPrivacyPolicy},
                        {"terms", "agree_terms", &Tamsel::Tid::OzTIDWrapper::OpenTerms},
                        {"terms_app", "agree_terms_app", &Tamsel::Tid::OzTIDWrapper::OpenTermsApp}};
    // Emptied before the rows are bound again, since leftover boxes from an earlier set-up would
    // be counted twice.
    m_toggles.clear();
    for (const Row& row : rows) {
        engine::Transform& t = Need(list, row.name);
        NeedComponent<engine::Text>(t, "message").text = engine::Localization::GetText(row.key);
        BindBtnCallback(t.gameObject(), row.open);
    }
    nCheckCount = 0;
}

void PolicyPopup::BindBtnCallback(engine::GameObject& btn, std::function<void()> btnCallback) {
    engine::Button& link = NeedComponent<engine::Button>(btn.transform(), "link_btn");
    link.onClick.RemoveAllListeners();
    link.onClick.AddListener(std::move(btnCallback));
    NeedComponent<engine::Text>(link.transform(), "txt").text = engine::Localization::GetText("read_more");
    engine::Toggle& check = NeedComponent<engine::Toggle>(btn.transform(), "check_btn");
    // Unticked without notifying, so the set-up neither plays the click nor triggers a count.
    check.SetIsOnWithoutNotify(false);
    check.onValueChanged.RemoveAllListeners();
    engine::Ref<PolicyPopup> self(this);
    check.onValueChanged.AddListener([self](bool on) { if (auto* p = self.get()) p->OnClickCheck(on); });
    m_toggles.emplace_back(&check);
}

void PolicyPopup::OnClickCheck(bool /*isCheck*/) {
    Click();
    // Counted from the boxes themselves, not by adding and taking away, so that a change reported
    // twice or a box set from outside can never make the count drift from what the screen shows.
    nCheckCount = static_cast<int>(std::count_if(m_toggles.begin(), m_toggles.end(),
                                                 [](const engine::Ref<engine::Toggle>& t) { return t && t->isOn(); }));
    // Unticking a box can disable the button again: ticking privacy and terms, then unticking
    // terms, gives counts of 1, 2 and 1.
    if (auto* confirm = confirmButton.get()) confirm->SetInteractable(nCheckCount >= nMaxCheckCount);
}

void PolicyPopup::OnClickConfirm() {
    // The count is tested here as well as on the button, so a call that arrives another way cannot
    // confirm too early. The flag makes a second tap do nothing, so each callback is answered
    // once.
    if (m_confirmed || nCheckCount < nMaxCheckCount) return;
    m_confirmed = true;
    Click();
    // Stored and saved at once: a crash right after the confirm must not ask again.
    engine::PlayerPrefs::SetInt(AGREE_KEY, 1);
    engine::PlayerPrefs::Save();
    // The callbacks are moved into locals because they run after the object holding them has been
    // given up for destruction.
    auto callback = std::move(result);
    auto waiting = std::move(m_waiting);
    gameObject().SetActive(false);
    engine::Destroy(&gameObject());
    // Cleared before the callbacks run, so one that calls Open again gets a new screen. The
    // comparison leaves a different, newer screen in place.
    if (Instacne.get() == this) Instacne = engine::Ref<PolicyPopup>{};
    if (callback) callback(true);
    // Queued callers are answered after the one who opened the screen, in the order they asked.
    for (auto& w : waiting) w(true);
}
