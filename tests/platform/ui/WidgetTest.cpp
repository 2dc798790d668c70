/*
 * Drives toggles, a dropdown, sliders, buttons and texts on an overlay canvas and checks their
 * values, their looks and the events they send. Scripted taps pass through the event system in the
 * frame loop, while other steps call the widgets directly. Listeners append to vectors, which lets
 * the tests check the order and number of notifications as well as the final state. The last test
 * builds a page from JSON, where events are wired to methods by name, so those methods must be
 * registered before the template is instantiated.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ComponentRegistry.h"
#include "platform/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace engine;
using ui_test::UITest;

namespace {
/// A component with methods for template wiring.
class Listener : public Behaviour {
public:
    // Shared by all instances, because the template creates the component and the test holds no
    // pointer to it. It outlives a test and has to be cleared before use.
    static inline std::vector<std::string> calls;
    void OnClick() { calls.push_back("click"); }
    void OnPage(int page) { calls.push_back("page " + std::to_string(page)); }
    // Writes the value as whole hundredths, so 0.5 becomes "value 50" and no float formatting
    // enters the comparison.
    void OnValue(float v) { calls.push_back("value " + std::to_string(static_cast<int>(v * 100))); }
};
}  // namespace

class WidgetTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        canvas = MakeCanvas("UICanvas");
        // Without an event system and its input module, nothing would turn the scripted pointers
        // into presses on widgets.
        es = MakeEventSystem();
    }
    Toggle* MakeToggle(const std::string& name, Vector2 pos, ToggleGroup* group, bool on) {
        Image* bg = MakeImage(canvas->transform(), name, pos, {100, 100});
        Image* check = MakeImage(bg->transform(), "Checkmark", {0, 0}, {50, 50});
        bg->gameObject().SetActive(false);  // set up before its first activation
        auto* t = bg->gameObject().AddComponent<Toggle>();
        t->graphic = check;
        // The starting state is set without an event and before the toggle joins its group, so the
        // group meets it in its final state.
        t->SetIsOnWithoutNotify(on);
        t->SetGroup(group);
        bg->gameObject().SetActive(true);
        return t;
    }
    Canvas* canvas = nullptr;
    EventSystem* es = nullptr;
};

TEST_F(WidgetTest, ToggleGroupKeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
    auto* group = GameObject::Create("Group")->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", {-200, 0}, group, true);
    Toggle* b = MakeToggle("B", {0, 0}, group, false);
    Toggle* c = MakeToggle("C", {200, 0}, group, false);
    std::vector<std::string> changes;
    // The toggle pointer is captured by value, because the loop variable is gone by the time a
    // listener runs. The record shows that the old toggle reports going off before the new one
    // reports going on.
    for (Toggle* t : {a, b, c})
        t->onValueChanged.AddListener([&, t](bool on) { changes.push_back(t->gameObject().name + (on ? "+" : "-")); });

    // The toggles are 100 wide and 200 apart, so a tap at the centre hits B alone.
    Tap(Px({0, 0}));
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));
    // Tapping the one that is on does not turn it off, and reports nothing.
    changes.clear();
    Tap(Px({0, 0}));
    EXPECT_TRUE(b->isOn());
    EXPECT_TRUE(changes.empty());
    // The check mark fades with the state.
    RunFor(0.2);
    EXPECT_FLOAT_EQ(b->graphic->tint().a, 1);
    EXPECT_FLOAT_EQ(a->graphic->tint().a, 0);

    group->allowSwitchOff = true;
    Tap(Px({0, 0}));
    EXPECT_FALSE(group->AnyTogglesOn());
    // Several toggles switched on by hand: the group keeps the first.
    a->SetIsOnWithoutNotify(true);
    group->allowSwitchOff = false;
    // Switching c on goes through the group and turns a off, even though a had been set without an
    // event.
    c->SetIsOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(c->isOn());
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
}

TEST_F(WidgetTest, DropdownOpensAListWithOneItemPerOptionAndChoosingClosesIt) {
    Image* bg = MakeImage(canvas->transform(), "Language", {0, 0}, {300, 60});
    auto* caption = MakeRect(bg->transform(), "Label", {0, 0}, {300, 60})->gameObject().AddComponent<Text>();
    auto* dd = bg->gameObject().AddComponent<Dropdown>();
    dd->captionText = caption;
    dd->AddOptions({"한국어", "English", "Español", ""});
    // Puts the text of the current option, the first one, into the caption.
    dd->RefreshShownValue();
    EXPECT_EQ(caption->text, "한국어");
    std::vector<int> values;
    dd->onValueChanged.AddListener([&](int v) { values.push_back(v); });

    Tap(Px({0, 0}));
    GameObject* list = dd->list();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(HasLineContaining("[Resources]")) << LogText();  // the built-in list template loads cleanly
    EXPECT_EQ(list->name, "Dropdown List");
    EXPECT_EQ(list->transform().parent(), &bg->transform());
    Transform* content = list->transform().Find("Viewport/Content");
    ASSERT_NE(content, nullptr);
    // Four items plus the inactive item template, which stays at index 0. Option i is therefore
    // child i + 1, and child 3 below is the option with value 2.
    ASSERT_EQ(content->childCount(), 5);
    EXPECT_FALSE(content->GetChild(0)->gameObject().activeSelf());  // the item template
    EXPECT_EQ(content->GetChild(1)->gameObject().name, "Item 0: 한국어");
    EXPECT_EQ(content->GetChild(3)->gameObject().name, "Item 2: Español");
    EXPECT_EQ(content->GetChild(4)->gameObject().name, "Item 3");
    EXPECT_TRUE(content->GetChild(1)->gameObject().GetComponent<Toggle>()->isOn());
    EXPECT_EQ(content->GetChild(2)->Find("Item Label")->gameObject().GetComponent<Text>()->text, "English");
    // Items run down from the top in option order.
    auto y = [&](int i) { return content->GetChild(i)->position().y; };
    EXPECT_GT(y(1), y(2));
    EXPECT_GT(y(2), y(3));
    ASSERT_NE(GameObject::Find("Blocker"), nullptr);

    // Choose the third option by tapping its item.
    RunFor(0.2);
    // An overlay canvas is drawn without a camera, hence the null argument.
    Vector2 item = RectTransformUtility::WorldToScreenPoint(nullptr, content->GetChild(3)->position());
    Tap(item);
    EXPECT_EQ(dd->value(), 2);
    EXPECT_EQ(caption->text, "Español");
    EXPECT_EQ(values, (std::vector<int>{2}));
    // The dropdown counts as closed and its blocker is gone right after the tap. The list object
    // gets another 0.3 seconds before it is expected to be gone too.
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(GameObject::Find("Blocker"), nullptr);
    RunFor(0.3);
    EXPECT_EQ(dd->list(), nullptr);
    EXPECT_EQ(bg->transform().Find("Dropdown List"), nullptr);

    // A tap outside an open list closes it without a change.
    Tap(Px({0, 0}));
    ASSERT_NE(dd->list(), nullptr);
    RunFor(0.2);
    // This point is on the screen but well outside the 300x60 widget at the centre. The recorded
    // values must still hold just the earlier choice.
    Tap(Px({800, 400}));
    RunFor(0.3);
    EXPECT_EQ(dd->list(), nullptr);
    EXPECT_EQ(values, (std::vector<int>{2}));
}

TEST_F(WidgetTest, SliderValueDrivesFillAndHandleAndFollowsTheFinger) {
    Image* bg = MakeImage(canvas->transform(), "downloadbar", {0, 0}, {400, 40});
    RectTransform* fillArea = MakeRect(bg->transform(), "Fill Area", {0, 0}, {0, 0});
    // Stretches the area over the bar, so the fill's anchors are fractions of the full 400 units:
    // a value of 0.25 makes the fill 100 wide.
    fillArea->SetAnchors({0, 0}, {1, 1});
    Image* fill = MakeImage(*fillArea, "Fill", {0, 0}, {0, 0});
    auto* slider = bg->gameObject().AddComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(fill->rectTransform()->rect().width, 100);
    // Out-of-range values are clamped to the maximum, here 1, and the event carries the clamped
    // value. The silent reset to 0 after it adds nothing to the list.
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    slider->SetValueWithoutNotify(0);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.f}));
    // A press at three quarters of the bar sets the value there.
    Tap(Px({100, 0}));
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    slider->wholeNumbers = true;
    // The maximum must be raised before the value is set, or 3.6 would be clamped to 1 instead of
    // rounded to 4.
    slider->maxValue = 10;
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
}

TEST_F(WidgetTest, ButtonTintsItsGraphicWhilePressed) {
    Image* img = MakeImage(canvas->transform(), "btn", {0, 0}, {100, 100});
    auto* button = img->gameObject().AddComponent<Button>();
    // With no fade, the new tint is already there when the single frame ends.
    button->colors.fadeDuration = 0;
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    EXPECT_NEAR(img->tint().r, button->colors.pressedColor.r, 1e-5f);
    pointers.Up(0);
    RunFrames(1);
    // Released and selected: the selected look.
    EXPECT_NEAR(img->tint().r, button->colors.selectedColor.r, 1e-5f);
    button->SetInteractable(false);
    EXPECT_NEAR(img->tint().a, button->colors.disabledColor.a, 1e-5f);
    // Fades take their time.
    button->SetInteractable(true);
    button->colors.fadeDuration = 0.5f;
    pointers.Down(0, Px({0, 0}));
    RunFrames(1);
    float midway = img->tint().r;
    // After one frame of a half-second fade the red must still be above its target; 0.6 seconds
    // later the fade is over.
    EXPECT_GT(midway, button->colors.pressedColor.r);
    RunFor(0.6);
    EXPECT_NEAR(img->tint().r, button->colors.pressedColor.r, 1e-5f);
    pointers.Up(0);
    RunFrames(1);
}

TEST_F(WidgetTest, TextPreferredSizeIsMeasuredWithTheDefaultFont) {
    auto* t = MakeRect(canvas->transform(), "Label", {0, 0}, {100, 100})->gameObject().AddComponent<Text>();
    t->fontSize = 40;
    t->text = "_";
    float one = t->preferredWidth();
    EXPECT_GT(one, 5);
    t->text = "__________";
    // Ten glyphs may differ from ten times one by up to 2 units, which leaves room for rounding.
    EXPECT_NEAR(t->preferredWidth(), 10 * one, 2);
    t->text = "가나다";
    float hangul = t->preferredWidth();
    EXPECT_GT(hangul, 3 * 20);  // full-width glyphs, not empty boxes of nothing
    t->fontSize = 80;
    EXPECT_NEAR(t->preferredWidth(), 2 * hangul, 4);
    // Wrapping at the rectangle's width stacks lines.
    t->fontSize = 40;
    t->text = "one two three four five six";
    t->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    float line = t->preferredHeight();
    t->horizontalOverflow = Text::HorizontalWrapMode::Wrap;
    // The width of the unbroken text plus some slack must fit on one line. The reading is useful
    // here only because preferredWidth ignores wrapping at the current 100 units.
    t->rectTransform()->SetSizeDelta({t->preferredWidth() + 10, 100});
    EXPECT_NEAR(t->preferredHeight(), line, 0.5f);
    t->rectTransform()->SetSizeDelta({150, 100});
    // At 150 units the text needs at least three lines. Turning wrapping off again brings the
    // height back to one line at the same width.
    EXPECT_GT(t->preferredHeight(), 2.5f * line);
    t->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_NEAR(t->preferredHeight(), line, 0.5f);
}

TEST_F(WidgetTest, TemplatesWireEventsToRegisteredMethods) {
    // Both tables are looked up by the names used in the JSON: the component type by
    // "WidgetListener", the event methods by "OnClick", "OnPage" and "OnValue".
    ComponentRegistry::Instance().Register<Listener>("WidgetListener");
    EventMethods::Register<Listener>("OnClick", &Listener::OnClick);
    EventMethods::Register<Listener>("OnPage", &Listener::OnPage);
    EventMethods::Register<Listener>("OnValue", &Listener::OnValue);
    Listener::calls.clear();
    // Targets are resolved from the page root, not from the object that holds the event: the
    // listener sits on the root and "Bar" is a sibling of the button. A fixed "argument" is passed
    // to the method; the slider's entry has none and passes on its new value.
    Json node = Json::parse(R"({
      "name": "Page", "rect": {},
      "components": [{"type": "WidgetListener"}],
      "children": [
        {"name": "Page1Btn", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "onClick": [{"target": ":WidgetListener", "method": "OnClick"},
                                         {"target": ":WidgetListener", "method": "OnPage", "argument": 1},
                                         {"target": "Bar", "method": "SetActive", "argument": false}]}]},
        {"name": "Bar", "rect": {}, "components": [
          {"type": "Slider", "onValueChanged": [{"target": ":WidgetListener", "method": "OnValue"}]}]},
        {"name": "Broken", "rect": {}, "components": [
          {"type": "Button", "onClick": [{"target": ":WidgetListener", "method": "Missing"},
                                         {"target": "", "method": "OnClick"}]}]}
      ]})");
    Template t("Page", "page.json", node);
    GameObject* go = t.Instantiate(&canvas->transform());
    // The unknown method is reported while the page is built, before any press. The path counts
    // from zero, so /children/2 is "Broken".
    EXPECT_TRUE(HasLineContaining("page.json: /children/2/components/0/onClick: no method 'Missing' can be wired"))
        << LogText();
    GameObject* bar = &go->transform().Find("Bar")->gameObject();
    bar->GetComponent<Slider>()->SetValue(0.5f);
    go->transform().Find("Page1Btn")->gameObject().GetComponent<Button>()->Press();
    // Wired calls run in the order in which the JSON lists them. The third one switched the bar
    // off, which the next check reads.
    EXPECT_EQ(Listener::calls, (std::vector<std::string>{"value 50", "click", "page 1"}));
    EXPECT_FALSE(bar->activeSelf());
    // A method of the component wired to the object itself does not fit: one error line, no call.
    go->transform().Find("Broken")->gameObject().GetComponent<Button>()->Press();
    EXPECT_TRUE(HasLine("[Exception] the wired method 'OnClick' does not fit its target 'Page(Clone)'")) << LogText();
    // Run-time listeners can be removed again; wired calls stay.
    auto* button = go->transform().Find("Page1Btn")->gameObject().GetComponent<Button>();
    int extra = 0;
    ListenerId id = button->onClick.AddListener([&] { ++extra; });
    button->onClick.RemoveListener(id);
    button->onClick.RemoveAllListeners();
    button->Press();
    EXPECT_EQ(extra, 0);
    // Three calls from before plus "click" and "page 1" from this press. Removing all listeners
    // did not touch the wired ones.
    EXPECT_EQ(Listener::calls.size(), 5u);
}
