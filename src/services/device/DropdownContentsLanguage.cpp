/*
 * Drives the contents-language list and two helpers around it. Start fills the dropdown from
 * OzLanguageManager; after that a selection comes back through the listener to OnValueChanged,
 * which passes a language to the manager. A click collects the opened list's items into lstItem,
 * which SendMessageChangeValue animates. DropdownTriggerActive reports the opening and the
 * destruction of the list to a popup, while CustomTextUnderline fits a row of underscores to its
 * text. RegisterLanguageComponents makes the three types available by name.
 */
#include "services/device/DropdownContentsLanguage.h"

#include <algorithm>
#include <cmath>

#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/render/SpriteAssets.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/device/LanguageCode.h"
#include "services/device/OzLanguageManager.h"

namespace Tamsel::Util {

using engine::SystemLanguage;

// ---- DropdownContentsLanguage ----------------------------------------------

void DropdownContentsLanguage::ShowSprite(const std::shared_ptr<const engine::Sprite>& sprite) {
    // Looked up on demand, so a call made before Start has set the image, for instance from
    // OnEnable, can still find it.
    if (!image) image = GetComponent<engine::Image>();
    if (image) image->sprite = sprite;
}

void DropdownContentsLanguage::OnEnable() { ShowSprite(offImage); }

void DropdownContentsLanguage::Start() {
    image = GetComponent<engine::Image>();
    languageDropDown = GetComponent<engine::Dropdown>();
    if (!languageDropDown) {
        engine::Debug::LogError("[Exception] " + gameObject().name + " has no dropdown");
        return;
    }

    // A copy, so the erase leaves the manager's list untouched. Option positions are indexes into
    // this filtered copy, not into the manager's list.
    std::vector<SystemLanguage> languages = OzLanguageManager::usableLanguages;
    std::erase_if(languages, [](SystemLanguage l) {
        return l == SystemLanguage::ChineseSimplified || l == SystemLanguage::ChineseTraditional;
    });
    std::vector<std::string> texts;
    for (size_t i = 0; i < languages.size(); ++i) {
        dicLanguageInfo[static_cast<int32_t>(i)] = languages[i];
        texts.emplace_back(LanguageCode::GetLanguageName(languages[i]));
    }
    // The empty option goes behind the languages so that it shifts no position; OnPointerClick
    // relies on this when it leaves out the last item.
    texts.emplace_back();
    languageDropDown->ClearOptions();
    languageDropDown->AddOptions(texts);
    languageDropDown->RefreshShownValue();

    const SystemLanguage current = OzLanguageManager::ContentsLanguage();
    const auto found = std::find(languages.begin(), languages.end(), current);
    // -1 marks a current language that the list does not offer; OnPointerClick then highlights
    // nothing.
    nSelectValue = found == languages.end() ? -1 : static_cast<int32_t>(found - languages.begin());
    // Done before the listener is added below, so this first selection does not go through
    // OnValueChanged.
    languageDropDown->SetValue(nSelectValue);
    engine::Debug::Log("langCode" + LanguageCode::EnumName(current));
    engine::Debug::Log("nSelectValue : " + std::to_string(nSelectValue));

    // The lambda keeps a Ref instead of a bare this and tests it, so a change reported after this
    // component is gone is ignored.
    engine::Ref<DropdownContentsLanguage> self(this);
    m_listener = languageDropDown->onValueChanged.AddListener([self](int id) {
        if (self) self->OnValueChanged(id);
    });
}

void DropdownContentsLanguage::OnDestroy() {
    if (languageDropDown) languageDropDown->onValueChanged.RemoveListener(m_listener);
}

void DropdownContentsLanguage::OnValueChanged(int id) {
    ShowSprite(offImage);
    nSelectValue = id;
    // Positions are matched by number here and not through dicLanguageInfo, so a change to the
    // order of usableLanguages has to be carried over to these cases. An id outside them is stored
    // in nSelectValue but sets no language.
    switch (id) {
        case 0:
            OzLanguageManager::SetContentsLanguage(SystemLanguage::Korean);
            break;
        case 1:
            OzLanguageManager::SetContentsLanguage(SystemLanguage::English);
            break;
        case 2:
            OzLanguageManager::SetContentsLanguage(SystemLanguage::Spanish);
            break;
        case 3:
            OzLanguageManager::SetContentsLanguage(SystemLanguage::Japanese);
            break;
        case 4:
            OzLanguageManager::SetContentsLanguage(SystemLanguage::English);
            break;
        default:
            break;
    }
}

void DropdownContentsLanguage::OnPointerClick(engine::PointerEventData&) {
    ShowSprite(onImage);
    lstItem.clear();
    engine::GameObject* list = languageDropDown ? languageDropDown->list() : nullptr;
    engine::Transform* content = list ? list->transform().Find("Viewport/Content") : nullptr;
    if (!content) return;
    // The first child is the item template, the last the empty option.
    for (int i = 1; i < content->childCount() - 1; ++i) lstItem.emplace_back(content->GetChild(i));
    // With three languages the content has five children and those at 1 to 3 are collected, so
    // option position 1 is lstItem[1], the child at index 2. The range test stops both -1 and the
    // empty option, whose position 3 equals the size.
    if (nSelectValue < 0 || nSelectValue >= static_cast<int32_t>(lstItem.size())) return;
    if (auto* animator = lstItem[static_cast<size_t>(nSelectValue)]->gameObject().GetComponent<engine::Animator>())
        animator->Play("Highlighted");
}

void DropdownContentsLanguage::SendMessageChangeValue(const std::string& aniName) {
    for (const auto& item : lstItem)
        if (item)
            if (auto* animator = item->gameObject().GetComponent<engine::Animator>()) animator->Play(aniName);
}

void DropdownContentsLanguage::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    auto sprite = [&](const char* key) -> std::shared_ptr<const engine::Sprite> {
        auto it = data.find(key);
        if (it == data.end()) return nullptr;
        return engine::ResolveSpriteReference(*it, [&](const std::string& message) { ctx.Error(message); });
    };
    onImage = sprite("onImage");
    offImage = sprite("offImage");
    if (auto it = data.find("togle"); it != data.end()) ctx.Reference(*it, togle);
    if (auto it = data.find("image"); it != data.end()) ctx.Reference(*it, image);
}

// ---- DropdownTriggerActive -------------------------------------------------

void DropdownTriggerActive::Awake() {
    try {
        // The popup the list opened in (the list is made inside it); with two popups open, the
        // other one's arrow must not turn. Any holder in the scene otherwise.
        for (engine::Transform* t = transform().parent(); t && !m_popup; t = t->parent())
            for (auto* b : t->gameObject().GetComponents<engine::Behaviour>())
                if (auto* holder = dynamic_cast<IDropdownArrowHolder*>(b)) {
                    infoPopup = holder;
                    m_popup = b;
                    break;
                }
        // Matters only when no ancestor was a holder: with m_popup already set, the first pass
        // breaks out. Otherwise the first holder found is kept and the next pass ends the search.
        for (auto* b : engine::FindObjectsOfType<engine::Behaviour>()) {
            if (m_popup) break;
            if (auto* holder = dynamic_cast<IDropdownArrowHolder*>(b)) {
                infoPopup = holder;
                m_popup = b;
            }
        }
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
    }
}

// infoPopup is a bare pointer that would dangle once the popup is destroyed, so it is handed out
// only while m_popup still refers to a live object. Callers have to test for null.
IDropdownArrowHolder* DropdownTriggerActive::Popup() const { return m_popup ? infoPopup : nullptr; }

void DropdownTriggerActive::OnEnable() {
    if (auto* popup = Popup()) popup->ChangeDropdownArrowStatus(true);
}

void DropdownTriggerActive::OnDestroy() {
    if (auto* popup = Popup()) popup->ChangeDropdownArrowStatus(false);
}

// ---- CustomTextUnderline ---------------------------------------------------

void CustomTextUnderline::Awake() {
    engine::Transform* child = transform().Find("underline");
    if (!child) return;
    linkText = child->gameObject().GetComponent<engine::Text>();
    child->SetParent(&transform(), true);
}

void CustomTextUnderline::Start() { CreateUnderLine(linkText.get()); }

void CustomTextUnderline::CreateUnderLine(engine::Text* underline) {
    if (!underline) return;
    underline->text.assign(1, '_');  // not = "_": g++ 12 -O3 reports a false -Wrestrict overlap there
    const auto* own = GetComponent<engine::Text>();
    // Measured while the text is a single '_', so this is the width of one underscore. A text 100
    // wide over a unit of 8 gives 12.5, rounded to 12, and eleven more are appended; below 2 the
    // single one stays.
    const float unit = underline->preferredWidth();
    if (!own || unit <= 0) return;
    const int n = static_cast<int>(std::nearbyint(own->preferredWidth() / unit));  // halves to even
    if (n >= 2) underline->text.append(static_cast<size_t>(n - 1), '_');
}

void RegisterLanguageComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<DropdownContentsLanguage>("DropdownContentsLanguage");
    r.Register<DropdownTriggerActive>("DropdownTriggerActive");
    r.Register<CustomTextUnderline>("CustomTextUnderline");
}

}  // namespace Tamsel::Util
