/*
 * Runs the language dropdown inside a small UI scene and follows a choice both ways: the stored or
 * device language picks the selected option, and a picked option sets the contents language.
 * Opening the list builds its items from a JSON template, highlights the chosen one and tells a
 * popup to turn its arrow. The language is held in static state, so the fixture clears it around
 * each test. A last test covers the separate component that draws underlines beneath link texts.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Transform.h"
#include "platform/animation/Animator.h"
#include "platform/device/Device.h"
#include <nlohmann/json.hpp>

#include "platform/render/ShapeSprite.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/device/DropdownContentsLanguage.h"
#include "services/device/OzLanguageManager.h"

using namespace engine;
using Tamsel::Util::CustomTextUnderline;
using Tamsel::Util::DropdownContentsLanguage;
using Tamsel::Util::IDropdownArrowHolder;
using Tamsel::Util::OzLanguageManager;

namespace {

/// The account popup's part in the exchange: it counts how the arrow is told to turn.
class ArrowPopup : public Behaviour, public IDropdownArrowHolder {
public:
    // One entry per call in the order received, so a test can detect a repeated or missing notice
    // as well as a wrong one.
    std::vector<bool> calls;
    void ChangeDropdownArrowStatus(bool state) override { calls.push_back(state); }
};

// The opened list: items with a toggle and an animator that knows "Highlighted".
const char* kListTemplate = R"({
  "name": "Template",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 150]},
  "components": [{"type": "Image"}, {"type": "DropdownTriggerActive"}],
  "children": [{
    "name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    "children": [{
      "name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 28]},
      "children": [{
        "name": "Item", "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 20]},
        "components": [{"type": "Toggle"},
                       {"type": "Animator", "states": [{"name": "Normal", "length": 1, "loop": true},
                                                       {"name": "Highlighted", "length": 1, "loop": true},
                                                       {"name": "Pressed", "length": 1}]}],
        "children": [{"name": "Item Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                      "components": [{"type": "Text"}]}]
      }]
    }]
  }]
})";

class LanguageList : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Util::RegisterLanguageComponents();
        // This value is static and outlives a test; without the reset a language chosen earlier
        // would hide the first-start path.
        OzLanguageManager::contentslLanguage.reset();
        // With no language chosen yet, the device's language decides, so it is fixed to keep
        // results independent of the machine.
        Device::Override("systemLanguage", "Korean");
        canvasObject = GameObject::CreateUI("Canvas");
        canvasObject->AddComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
        // No test passes this popup to the list, yet it receives the arrow calls, so the list has
        // to find it in the scene by itself.
        popup = GameObject::Create("PopupLoginInfo_landscape")->AddComponent<ArrowPopup>();
    }
    void TearDown() override {
        OzLanguageManager::contentslLanguage.reset();
        Device::Reset();
        // The base is torn down last, after the static language and the device overrides are
        // cleared.
        TestWorld::TearDown();
    }
    /// The dropdown as the popup's template lays it out: image, dropdown, then the language list.
    DropdownContentsLanguage* MakeList() {
        auto* go = GameObject::CreateUI("language_dropdown");
        go->transform().SetParent(&canvasObject->transform(), false);
        go->AddComponent<Image>();
        auto* dropdown = go->AddComponent<Dropdown>();
        dropdown->SetTemplate(Json::parse(kListTemplate));
        // Added after the Image and the Dropdown on the same object, so both are already there
        // when this component is first enabled.
        auto* list = go->AddComponent<DropdownContentsLanguage>();
        list->onImage = ShapeSprite::FromJson(nlohmann::json::parse(R"({"size": [4, 4], "layers": []})"), "on");
        list->offImage = ShapeSprite::FromJson(nlohmann::json::parse(R"({"size": [4, 4], "layers": []})"), "off");
        list->OnEnable();  // the sprites arrive after the component was enabled
        RunFrames(1);
        return list;
    }
    // Calls the click handlers on the object directly, without a hit test, so layout and pointer
    // position play no part.
    static void Click(GameObject& go) {
        PointerEventData e;
        ExecuteEvents::Execute<IPointerClickHandler>(&go, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }

    GameObject* canvasObject = nullptr;
    ArrowPopup* popup = nullptr;
};

TEST_F(LanguageList, AKoreanFirstStartShowsKoreanSelected) {
    auto* list = MakeList();
    auto* dropdown = list->languageDropDown.get();
    // Stops here on a null dropdown, since the lines below dereference it.
    ASSERT_NE(dropdown, nullptr);
    std::vector<std::string> texts;
    for (const auto& o : dropdown->options) texts.push_back(o.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"한국어", "English", "Español", ""}));
    EXPECT_EQ(list->nSelectValue, 0);
    EXPECT_EQ(dropdown->value(), 0);
    // The map goes from option index to language, so its keys must stay in step with the order of
    // the options.
    EXPECT_EQ(list->dicLanguageInfo.at(2), SystemLanguage::Spanish);
    EXPECT_TRUE(HasLine("langCodeKorean")) << LogText();
    EXPECT_TRUE(HasLine("nSelectValue : 0")) << LogText();
    // A closed list shows the off image; the test that opens it expects the on image.
    EXPECT_EQ(list->image->sprite, list->offImage);
    EXPECT_EQ(PlayerPrefs::GetInt("contentsLanguage"), 23);
}

TEST_F(LanguageList, ChoosingAnOptionSetsTheContentsLanguage) {
    auto* list = MakeList();
    auto* dropdown = list->languageDropDown.get();
    // Nothing calls OnValueChanged here: setting the dropdown's value has to reach the list
    // through the dropdown's own notification.
    dropdown->SetValue(2);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Spanish);
    EXPECT_EQ(list->nSelectValue, 2);
    dropdown->SetValue(1);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::English);

    // The empty fourth option asks for Japanese, which cannot be set.
    dropdown->SetValue(3);
    EXPECT_TRUE(HasLine("'Japanese'은 설정할 수 있는 언어가 아닙니다.")) << LogText();
    // The refused choice leaves the language set by the previous option, English, in force.
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::English);
    // Returns to Korean first, so that English after index 4 is a real change and not a leftover.
    // These direct calls bypass the dropdown.
    list->OnValueChanged(0);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Korean);
    // Index 4 is one past the last of the four options and falls back to English.
    list->OnValueChanged(4);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::English);
    list->OnValueChanged(9);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::English);
}

TEST_F(LanguageList, OpeningHighlightsTheChosenLanguageAndTurnsTheArrow) {
    // Set before the list is built, because the list takes its selected index from the current
    // language while starting up.
    OzLanguageManager::SetContentsLanguage(SystemLanguage::Spanish);
    auto* list = MakeList();
    ASSERT_EQ(list->nSelectValue, 2);
    Click(list->gameObject());
    // The item checks below need an open list, so the test ends here if the click did not open
    // one.
    ASSERT_NE(list->languageDropDown->list(), nullptr);
    EXPECT_EQ(list->image->sprite, list->onImage);
    ASSERT_EQ(list->lstItem.size(), 3u) << "the template and the empty option are left out";
    // An item's name carries its option index and text, which shows that lstItem follows option
    // order.
    EXPECT_EQ(list->lstItem[0]->gameObject().name, "Item 0: 한국어");
    // Index 2 is Spanish, the language set at the top, so this item and not the first one must be
    // highlighted.
    auto* highlighted = list->lstItem[2]->gameObject().GetComponent<Animator>();
    ASSERT_NE(highlighted, nullptr);
    EXPECT_TRUE(highlighted->GetCurrentAnimatorStateInfo(0).IsName("Highlighted"));
    EXPECT_FALSE(list->lstItem[0]->gameObject().GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Highlighted"));
    // Exactly one notice with true: opening must not report twice.
    EXPECT_EQ(popup->calls, (std::vector<bool>{true}));

    // The text is an animator state name, and every item is sent to it, whether chosen or not. The
    // state must exist in the template's Animator.
    list->SendMessageChangeValue("Pressed");
    for (const auto& item : list->lstItem)
        EXPECT_TRUE(item->gameObject().GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Pressed"));

    list->languageDropDown->Hide();
    // The list is looked for only after half a second of frames, which leaves time for it to
    // close.
    RunFor(0.5);
    EXPECT_EQ(list->languageDropDown->list(), nullptr);
    // The whole history is compared, so closing must add one false and nothing else.
    EXPECT_EQ(popup->calls, (std::vector<bool>{true, false}));
}

TEST_F(LanguageList, LinkTextsGetAnUnderlineAsWideAsThemselves) {
    auto make = [&](const std::string& text) {
        auto* go = GameObject::CreateUI("link");
        // Kept inactive until the texts and the component are in place, so the underline's
        // start-up work finds the child already there.
        go->SetActive(false);
        go->transform().SetParent(&canvasObject->transform(), false);
        go->AddComponent<Text>()->text = text;
        auto* child = GameObject::CreateUI("underline");
        child->transform().SetParent(&go->transform(), false);
        auto* underline = child->AddComponent<Text>();
        // Leftover text that must be replaced, not extended; otherwise the checks for pure
        // underscores would fail.
        underline->text = "stale";
        auto* link = go->AddComponent<CustomTextUnderline>();
        go->SetActive(true);
        RunFrames(1);
        return link;
    };
    // A text of ten underscores is exactly as wide as ten underscores, so the count is known
    // without any font measurements.
    EXPECT_EQ(make("__________")->linkText->text, std::string(10, '_'));
    EXPECT_EQ(make("_")->linkText->text, "_");
    // Even an empty link gets one underscore: the count has a lower limit of 1.
    EXPECT_EQ(make("")->linkText->text, "_");
    const std::string wide = make("Read more about it")->linkText->text;
    // The exact count depends on the glyph widths of the font, so only a lower bound and the
    // character are checked.
    EXPECT_GE(wide.size(), 5u);
    EXPECT_EQ(wide.find_first_not_of('_'), std::string::npos);
}

}  // namespace
