// The choice stages: paint locations and colours (stage 3), item pages and
// items (stage 4).
#include "game/machine/MakeoverFramework.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DataManager.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "shell/scroll/InfiniteScrollRect.h"

namespace Tamsel::Dev {

namespace {

// Null when no object of that name is found, so callers test the result before using it.
engine::GameObject* Named(const char* name) { return engine::GameObject::Find(name); }

engine::Image* ImageOf(const char* name) {
    engine::GameObject* go = Named(name);
    return go ? go->GetComponent<engine::Image>() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

/// Any movement of a list ends the tutorial that points at it.
void SkipTutorialOnScroll(MakeoverFramework& f) {
    // The listeners hold a Ref and test it when they fire, because a scroll event can arrive after
    // the framework object has gone.
    engine::Ref<MakeoverFramework> self(&f);
    for (InfiniteScrollRect* scroller : engine::FindObjectsOfType<InfiniteScrollRect>())
        scroller->onValueChanged.AddListener([self](engine::Vector2) {
            // With neither tutorial handle set a scroll does nothing here, so ordinary browsing
            // does not call TutorialSkip on each movement.
            if (self && (IsSet(self->m_tutorialCor) || IsSet(self->m_tutorialCor_2))) self->TutorialSkip();
        });
}

/// Numbers the buttons under `parent` into list `page` and sends their clicks to `press`.
void WireButtons(MakeoverFramework& f, engine::GameObject* parent, int childIndex, int page, const std::string& listName,
                 void (MakeoverFramework::*press)(ButtonInfo&), bool setPage) {
    // A position past the end of the list is ignored, which lets AwakeStage04 run one loop over
    // two lists even if the second is shorter.
    if (!parent || childIndex >= parent->transform().childCount()) return;
    engine::GameObject& child = parent->transform().GetChild(childIndex)->gameObject();
    auto* info = child.GetComponent<ButtonInfo>();
    auto* button = child.GetComponent<engine::Button>();
    if (!info) return;
    // The child's position in the list becomes the choice itself: the press handlers pass it to
    // DataUpdate, and OnColorButton also uses it to pick the sprite and the tint. Reordering the
    // children in the scene therefore changes what a button means.
    info->index = childIndex;
    // Colour buttons skip this because their page is the chosen paint location, which
    // ChoicePaintLocation writes later. Item buttons keep one page from the start.
    if (setPage) info->page = page;
    info->listName = listName;
    if (!button) return;
    engine::Ref<MakeoverFramework> self(&f);
    engine::Ref<ButtonInfo> btn(info);
    button->onClick.AddListener([self, btn, press] {
        if (self && btn) ((*self).*press)(*btn);
    });
}

}  // namespace

// ---- stage 3 ------------------------------------------------------------------------------

void MakeoverFramework::AwakeStage03() {
    switch (m_makeoverCharacterType) {
        case MakeoverCharacterType::Miro: listName_01 = "miro_hair_select"; break;
        case MakeoverCharacterType::Tuvi: listName_01 = "tuvi_bathbomb_select"; break;
        case MakeoverCharacterType::Zebb: listName_01 = "zebbo_color_select"; break;
        default: break;
    }
    ShowBackgroundOf(MakeoverStage::Stage03);
    // Holds back UpdateStage03, which would otherwise start BlinkMotion while the tutorial is
    // using the lines. Step03Tutorial releases it when it ends.
    m_nowMotion = true;
    m_lineState = false;
    m_objectPrt = Named("HairContent");

    // The last two entries of DataArr belong to the item pages of stage 4, and those before them
    // are paint locations: 8 entries give locations 0 to 5. The cast comes before the subtraction
    // so that a short array goes negative and is raised to 0 instead of wrapping round as an
    // unsigned size.
    const int locations = std::max<int>(0, static_cast<int>(DataManager::NowData.DataArr.size()) - 2);
    m_isChanged.assign(locations, false);
    m_lines.assign(locations, nullptr);

    SkipTutorialOnScroll(*this);
    if (m_objectPrt)
        for (int i = 0; i < m_objectPrt->transform().childCount(); ++i)
            WireButtons(*this, m_objectPrt.get(), i, 0, listName_01, &MakeoverFramework::OnColorButton, false);

    if (m_mainCharater) m_anim_1 = m_mainCharater->GetComponentInChildren<engine::Animator>(true);
    // One empty slot for each touch receiver. Readers must allow for null, as OnColorButton and
    // PaintRenderer do.
    m_sprites.assign(m_touchRecievers ? m_touchRecievers->size() : 0, nullptr);
    ReportScreen();
}

// Makes `num` the target of the colour buttons by writing it into their page, which OnColorButton
// later reads back as the location to paint. It then pulses the location and decides which
// outlines stay visible.
void MakeoverFramework::ChoicePaintLocation(int num) {
    TutorialSkip();
    PlayEffect("ItemButton", 0.5f);
    int firstPage = -1;
    if (m_objectPrt) {
        engine::Transform& parent = m_objectPrt->transform();
        for (engine::Transform* c : parent.children()) {
            if (c->gameObject().name == "Blank") continue;
            if (auto* info = c->gameObject().GetComponent<ButtonInfo>()) info->page = num;
        }
        // A "Blank" first button has kept its old page, and the rule below compares with that.
        if (parent.childCount() > 0)
            if (auto* first = parent.GetChild(0)->gameObject().GetComponent<ButtonInfo>()) firstPage = first->page;
    }
    StartRoutine(ChoiceEffect(num));
    // While the stage 3 tutorial runs it controls the outlines itself. Step03Tutorial hides them
    // all at its end and shows the chosen one, so nothing is lost by leaving here.
    if (InduceMotion) return;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (!m_lines[i]) continue;
        const bool coloured = i < static_cast<int>(m_isChanged.size()) && m_isChanged[i];
        const bool show = i == num || (m_lineState && !coloured && i != firstPage);
        m_lines[i]->SetActive(show);
    }
}

engine::Routine MakeoverFramework::ChoiceEffect(int num) {
    const float s = num < 3 ? 1.0f : -1.0f;
    engine::Ref<engine::GameObject> line =
        num >= 0 && num < static_cast<int>(m_lines.size()) ? m_lines[num] : engine::Ref<engine::GameObject>();
    engine::Ref<engine::GameObject> location;
    if (m_touchRecievers && num >= 0 && num < static_cast<int>(m_touchRecievers->size()) && (*m_touchRecievers)[num])
        location = &(*m_touchRecievers)[num]->gameObject();
    if (line) engine::Tween::Scale(line->transform(), engine::Vector3{1.1f * s, 1.1f, 1}, 0.2f);
    if (location) engine::Tween::Scale(location->transform(), engine::Vector3{1.1f, 1.1f, 1}, 0.2f);
    // The wait equals the length of the growing tween, so the shrinking one starts when the first
    // has finished and the two do not pull against each other.
    co_await engine::Seconds{0.2f};
    if (line) engine::Tween::Scale(line->transform(), engine::Vector3{s, 1, 1}, 0.2f);
    if (location) engine::Tween::Scale(location->transform(), engine::Vector3{1, 1, 1}, 0.2f);
    co_await engine::Seconds{0.2f};
}

// Applies colour `index` to location `page`. The choice is stored first, then the sprite is
// changed, and last the effect is restarted and tinted, so a missing effect or colour costs only
// the visuals.
void MakeoverFramework::OnColorButton(ButtonInfo& btn) {
    const int p = btn.page;
    const int k = btn.index;
    auto& arr = DataManager::NowData.DataArr;
    TutorialSkip();
    // The stored value is read before DataUpdate is called, so the log receives the choice that
    // held before this press. A page outside the array is logged as NONE.
    btn.LogChoice(p >= 0 && p < static_cast<int>(arr.size()) ? arr[p] : DataStructure::NONE);
    PlayEffect("ItemButton", 0.5f);
    PlayEffect("ColorChange", 0.5f);
    DataManager::DataUpdate(k, p);

    // There are six sprite sets, one for each location from 0 to 5, and this test keeps the
    // indexing of `sets` and m_colorFirebase in range. Adding a location means extending the sets
    // and the limit together.
    if (p >= 0 && p <= 5) {
        const SpriteList* sets[] = {&Sprite_Set_1, &Sprite_Set_2, &Sprite_Set_3,
                                    &Sprite_Set_4, &Sprite_Set_5, &Sprite_Set_6};
        const SpriteList& set = *sets[p];
        if (p < static_cast<int>(m_sprites.size()) && m_sprites[p] && k >= 0 && k < static_cast<int>(set.size()))
            m_sprites[p]->sprite = set[k];
        m_colorFirebase[p] = btn.gameObject().name;
        // From now on BlinkMotion leaves this outline out, and the tutorials no longer put the old
        // sprite back if this is the location they check.
        if (p < static_cast<int>(m_isChanged.size())) m_isChanged[p] = true;
    }

    // The location's first child holds its colour effect; switching it off and on restarts it.
    engine::Transform* effect = nullptr;
    if (m_touchRecievers && p >= 0 && p < static_cast<int>(m_touchRecievers->size()) && (*m_touchRecievers)[p]) {
        engine::Transform& location = (*m_touchRecievers)[p]->transform();
        if (location.childCount() > 0) effect = location.GetChild(0);
    }
    if (effect) {
        effect->gameObject().SetActive(false);
        effect->gameObject().SetActive(true);
    }

    engine::Color tint;
    // An index outside colorhex or a string that does not parse ends the method here, with the
    // effect restarted but keeping its former colours.
    if (k < 0 || k >= static_cast<int>(colorhex.size()) || !engine::TryParseHtmlString(colorhex[k], tint)) return;
    if (!effect) return;
    for (engine::Transform* c : effect->children())
        if (auto* sprite = c->gameObject().GetComponent<engine::SpriteRenderer>()) sprite->color = tint;
}

// ---- stage 4 ------------------------------------------------------------------------------

void MakeoverFramework::AwakeStage04() {
    switch (m_makeoverCharacterType) {
        case MakeoverCharacterType::Miro:
            listName_01 = "miro_acc_select";
            listName_02 = "miro_clothes_select";
            break;
        case MakeoverCharacterType::Tuvi:
            listName_01 = "tuvi_acc_select";
            listName_02 = "tuvi_facepainting_select";
            break;
        case MakeoverCharacterType::Zebb:
            listName_01 = "zebbo_acc_select";
            listName_02 = "zebbo_nailart_select";
            break;
        default: break;
    }
    // Slot 0 is for the accessories page and slot 1 for the clothes page, in the order that
    // OnItemBtn works out from the page number.
    m_itemFirebase = {"basic", "basic"};
    ShowBackgroundOf(MakeoverStage::Stage04);
    // False means the clothes panel is the one showing, so the stage opens on page two.
    itemPageDis = false;
    m_nowMotion = false;

    m_pageOneButtonImage = ImageOf("Page1Image");
    m_pageTwoButtonImage = ImageOf("Page2Image");
    engine::Ref<MakeoverFramework> self(this);
    for (auto [name, page] : {std::pair{"Page1Btn", 0}, std::pair{"Page2Btn", 1}}) {
        engine::GameObject* go = Named(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        if (button)
            button->onClick.AddListener([self, page] {
                if (self) self->OnPageButton(page);
            });
    }

    m_itemPanel = Named("ItemPanel");
    m_acsrBntParents = Named("AcsrContent");
    m_clothesPanel = Named("ClothesPanel");
    m_clothesBntParents = Named("ClothesContent");

    SkipTutorialOnScroll(*this);
    const int length = static_cast<int>(DataManager::NowData.DataArr.size());
    const int count = m_acsrBntParents ? m_acsrBntParents->transform().childCount() : 0;
    for (int i = 0; i < count; ++i) {
        // Accessories write to the last entry of DataArr and clothes to the one before it. With 8
        // entries the pages are 7 and 6, just above the paint locations 0 to 5.
        WireButtons(*this, m_acsrBntParents.get(), i, length - 1, listName_01, &MakeoverFramework::OnItemBtn, true);
        WireButtons(*this, m_clothesBntParents.get(), i, length - 2, listName_02, &MakeoverFramework::OnItemBtn, true);
    }

    UpdatePage();
    // Held where TutorialSkip finds it: a choice ends the demonstration's page turns too.
    m_tutorialCor_2 = StartRoutine(Stage04Tutorial());
    PlaySpeechOrder("Stage04Tutorial0", 1, 1.f);
    ReportScreen();
}

void MakeoverFramework::OnPageButton(int page) {
    TutorialSkip();
    PlayEffect("ItemButton", 1.f);
    // Page 0 is the accessories panel; the other button passes 1 and gives the clothes panel.
    itemPageDis = page == 0;
    UpdatePage();
}

void MakeoverFramework::UpdatePage() {
    // An index past the end of m_pageSprite gives a null sprite instead of an out-of-range read.
    auto sprite = [this](size_t i) { return i < m_pageSprite.size() ? m_pageSprite[i] : nullptr; };
    SetActive(m_itemPanel, itemPageDis);
    SetActive(m_clothesPanel, !itemPageDis);
    // Sprites 0 and 1 belong to the first button, 2 and 3 to the second. The accessories page uses
    // 1 and 2, the clothes page 0 and 3, so both buttons change at each turn.
    if (m_pageOneButtonImage) m_pageOneButtonImage->sprite = sprite(itemPageDis ? 1 : 0);
    if (m_pageTwoButtonImage) m_pageTwoButtonImage->sprite = sprite(itemPageDis ? 2 : 3);
}

void MakeoverFramework::OnItemBtn(ButtonInfo& btn) {
    const int p = btn.page;
    const int k = btn.index;
    auto& arr = DataManager::NowData.DataArr;
    const int length = static_cast<int>(arr.size());
    TutorialSkip();
    const int c = p >= 0 && p < length ? arr[p] : DataStructure::NONE;
    btn.LogChoice(c);
    // Turns the page back into a slot by counting from the end of the array: with 8 entries, page
    // 7 gives slot 0 and page 6 gives slot 1. The slot's old text is handed to Stage04Firebase
    // together with the old choice, which is why this comes before DataUpdate.
    const int j = length - 1 - p;
    if (j >= 0 && j < static_cast<int>(m_itemFirebase.size())) m_itemFirebase[j] = btn.Stage04Firebase(c, m_itemFirebase[j]);
    PlayEffect("ItemButton", 1.f);
    PlayEffect("ItemChange", 1.f);
    DataManager::DataUpdate(k, p);
    ItemBtnAction(btn);
}

}  // namespace Tamsel::Dev
