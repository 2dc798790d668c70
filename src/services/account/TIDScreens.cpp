/*
 * Builds the account screens and the parental gate from JSON node trees and handles their input.
 * Each Open function builds the objects, wires the buttons and puts the screen at the end of a
 * shared list; the last active screen there alone reads the keyboard in Update. On-screen keys and
 * typed text meet in TIDScreen::Type, which passes them to the focused field. Outcomes leave
 * through onSubmit and onCancel, or through onDone for the gate, which calls it once, after
 * closing.
 */
#include "services/account/TIDScreens.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/account/TIDUi.h"
#include "services/device/OzLanguageManager.h"

namespace Kestrano::Tid {

using ui::Json;

namespace {

// Layers of the popup sorting layer: game popups sit at 0, the account screens above them and the
// gate above everything, since any screen may ask for it.
constexpr int kScreenOrder = 100;
constexpr int kGateOrder = 200;

const std::string kInk = "#27425E";
const std::string kErrorInk = "#D2352B";
const std::string kHintInk = "#8A9BB0";

// Kept in the order of opening, so the back is the top screen. An entry can turn null when its
// screen goes, so it is tested before use.
std::vector<engine::Ref<TIDScreen>>& OpenScreens() {
    static std::vector<engine::Ref<TIDScreen>> screens;
    return screens;
}

// Call once for each new screen, after it is wired; from then on it takes the keyboard from the
// screen below.
void Track(TIDScreen* screen) {
    auto& all = OpenScreens();
    std::erase_if(all, [](const engine::Ref<TIDScreen>& s) { return !s; });
    all.emplace_back(screen);
}

// Counts the bytes that start a character and skips UTF-8 continuation bytes (10xxxxxx). The bytes
// 6E C3 A9, an n and an accented e, give 2.
std::size_t Utf8Length(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

Json Label(const std::string& name, Json rect, const std::string& text, int size, const std::string& color,
           const std::string& align = "MiddleCenter", bool bold = false) {
    return ui::Node(name, std::move(rect), Json::array({ui::TextComponent(text, size, color, align, bold)}));
}

Json Panel(float w, float h, Json children) {
    return ui::Node("panel", ui::At(0, 0, w, h), Json::array({ui::ImageComponent("tid_panel", "#FFFFFF", true)}),
                    std::move(children));
}

// The box is itself a button, so that a click can focus it. OpenCredentialsScreen finds the child
// \"txt\" by name and shows the typed value there.
Json Field(const std::string& name, float y, const std::string& caption) {
    return ui::Node(name, ui::At(-60, y, 900, 104),
                    Json::array({ui::ImageComponent("tid_field", "#FFFFFF", true), ui::ButtonComponent()}),
                    Json::array({Label("caption", ui::At(-640, 0, 340, 104), caption, 38, kInk, "MiddleRight", true),
                                 Label("txt", ui::At(0, 0, 850, 104), "", 44, kInk, "MiddleLeft")}));
}

// Rows of the on-screen keyboard; letters follow the shift state.
const std::vector<std::string> kKeyRows{"1234567890", "qwertyuiop", "asdfghjkl@", "zxcvbnm.-_"};
// Pitch minus key size leaves a gap of 10 both ways: 128 - 118 and 112 - 102.
constexpr float kKeyPitchX = 128, kKeyPitchY = 112, kKeyW = 118, kKeyH = 102, kKeyTop = 20;

Json Keyboard() {
    Json keys = Json::array();
    for (std::size_t row = 0; row < kKeyRows.size(); ++row) {
        const std::string& letters = kKeyRows[row];
        for (std::size_t i = 0; i < letters.size(); ++i) {
            // Each row has ten keys, so 4.5 is its middle: the first key lands at -576 and the
            // last at 576. A row of another length would sit off centre.
            const float x = (static_cast<float>(i) - 4.5f) * kKeyPitchX;
            const float y = kKeyTop - static_cast<float>(row) * kKeyPitchY;
            keys.push_back(ui::ButtonNode(std::string("key_") + letters[i], ui::At(x, y, kKeyW, kKeyH),
                                          std::string(1, letters[i]), "tid_key", 46, kInk));
        }
    }
    // The fifth row lies at 20 - 4 * 112 = -428. Shift and delete are 2 * 118 + 10 = 246 wide, two
    // keys and the gap between them; shift at -512 is midway between the first two columns, -576
    // and -448.
    const float y = kKeyTop - 4 * kKeyPitchY;
    keys.push_back(ui::ButtonNode("key_shift", ui::At(-4.0f * kKeyPitchX, y, 2 * kKeyW + 10, kKeyH), "ABC", "tid_key", 40, kInk));
    keys.push_back(ui::ButtonNode("key_space", ui::At(0.5f * kKeyPitchX, y, 5 * kKeyPitchX, kKeyH), "", "tid_key", 40, kInk));
    keys.push_back(ui::ButtonNode("key_back", ui::At(4.0f * kKeyPitchX, y, 2 * kKeyW + 10, kKeyH), "DEL", "tid_key", 40, kInk));
    return ui::Node("keyboard", ui::At(0, 6, 1300, 600), Json::array(), std::move(keys));
}

// Gives null when the path or the component is missing, so callers have to test the result before
// using it.
template <class T>
T* Component(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// A path without a button is passed over silently. With a screen given, the button also joins its
// list and SetBusy can disable it; with nullptr it stays clickable while the screen is busy.
void OnClick(engine::GameObject& root, const std::string& path, std::function<void()> fn, TIDScreen* screen) {
    if (auto* button = Component<engine::Button>(root, path)) {
        button->onClick.AddListener(std::move(fn));
        if (screen) screen->buttons.emplace_back(button);
    }
}

void WireKeyboard(engine::GameObject& root, TIDScreen& screen) {
    // The handlers hold this reference and not the bare pointer, so a click that comes after the
    // screen is gone finds null and does nothing.
    engine::Ref<TIDScreen> ref(&screen);
    for (const std::string& letters : kKeyRows) {
        for (char c : letters) {
            OnClick(root, std::string("panel/keyboard/key_") + c, [ref, c] {
                TIDScreen* s = ref.get();
                if (!s || s->busy()) return;
                // Shift changes only a to z: q becomes Q, while digits and signs such as @ stay as
                // they are.
                const bool letter = c >= 'a' && c <= 'z';
                s->Type(std::string(1, letter && s->shifted() ? static_cast<char>(c - 'a' + 'A') : c));
            }, &screen);
        }
    }
    OnClick(root, "panel/keyboard/key_space", [ref] { if (auto* s = ref.get(); s && !s->busy()) s->Type(" "); }, &screen);
    OnClick(root, "panel/keyboard/key_back", [ref] { if (auto* s = ref.get(); s && !s->busy()) s->Backspace(); }, &screen);
    OnClick(root, "panel/keyboard/key_shift", [ref] { if (auto* s = ref.get()) s->ToggleShift(); }, &screen);
}

}  // namespace

// ---- texts -------------------------------------------------------------------------------

std::string TIDLanguage() {
    return Tamsel::Util::OzLanguageManager::GetLanguageCode(Tamsel::Util::OzLanguageManager::ContentsLanguage());
}

// The language is looked up on each call. English is chosen only when the whole table is missing,
// not when a single key is.
std::string TIDText(const std::string& key) {
    const std::string language = TIDLanguage();
    return engine::Localization::HasTable(language) ? engine::Localization::GetText(key, language)
                                                     : engine::Localization::GetText(key, "en");
}

// ---- text field --------------------------------------------------------------------------

void TIDTextField::SetFocused(bool focused) {
    m_focused = focused;
    Refresh();
}

void TIDTextField::Type(const std::string& text) {
    for (char c : text) {
        // Control characters never enter the value; Update acts on Backspace, Tab and Return
        // before the rest gets here.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        // Count characters, not bytes; continuation bytes of a sequence always follow their lead.
        const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // The limit is tested at lead bytes only, so the last character that fits still gets its
        // continuation bytes. The first character beyond the limit ends the loop and the rest of
        // the text is dropped.
        if (lead && Utf8Length(value) >= maxLength) break;
        // A continuation byte with nothing before it has no character to belong to.
        if (!lead && value.empty()) continue;
        value.push_back(c);
    }
    Refresh();
}

void TIDTextField::Backspace() {
    // Removes one whole character: bytes come off the end until a lead byte has gone. The euro
    // sign, E2 82 AC, takes three rounds.
    while (!value.empty()) {
        const bool lead = (static_cast<unsigned char>(value.back()) & 0xC0) != 0x80;
        value.pop_back();
        if (lead) break;
    }
    Refresh();
}

// Redraws label and box from value and focus, so it has to run after every change to either. The
// caret and the dots exist only in the label; value keeps the plain text that was typed.
void TIDTextField::Refresh() {
    if (auto* text = label.get()) {
        if (value.empty()) {
            text->text = m_focused ? "|" : placeholder;
            text->color = engine::Color{0.54f, 0.61f, 0.69f, 1};
        } else {
            std::string shown;
            if (secret) {
                for (std::size_t i = 0; i < Utf8Length(value); ++i) shown += "\xE2\x97\x8F";  // a dot per character
            } else {
                shown = value;
            }
            text->text = m_focused ? shown + "|" : shown;
            text->color = engine::Color{0.15f, 0.26f, 0.37f, 1};
        }
    }
    if (auto* image = box.get()) {
        image->color = m_focused ? engine::Color{1.f, 0.86f, 0.62f, 1} : engine::Color::white();
    }
}

// ---- screen ------------------------------------------------------------------------------

void TIDScreen::Focus(int index) {
    // At most one field keeps the focus, which FocusedField relies on. An index outside the list,
    // such as -1, takes it from all fields.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (auto* f = fields[i].get()) f->SetFocused(static_cast<int>(i) == index);
    }
}

// Null on a screen without fields, where Type and Backspace then do nothing.
TIDTextField* TIDScreen::FocusedField() const {
    for (const auto& f : fields) {
        if (f && f->focused()) return f.get();
    }
    return nullptr;
}

void TIDScreen::Type(const std::string& text) {
    if (auto* f = FocusedField()) f->Type(text);
}

void TIDScreen::Backspace() {
    if (auto* f = FocusedField()) f->Backspace();
}

void TIDScreen::SetMessage(const std::string& text, bool error) {
    if (auto* m = message.get()) {
        m->text = text;
        m->color = error ? engine::Color{0.82f, 0.21f, 0.17f, 1} : engine::Color{0.15f, 0.26f, 0.37f, 1};
    }
}

// Disables the listed buttons, while Update and the key handlers test m_busy themselves. The text
// is used only when turning busy on; turning it off leaves the old message standing, so the caller
// sets a new one if needed.
void TIDScreen::SetBusy(bool busy, const std::string& text) {
    m_busy = busy;
    for (auto& b : buttons) {
        if (auto* button = b.get()) button->SetInteractable(!busy);
    }
    if (busy) SetMessage(text, false);
}

// Shift stays on until pressed again. The letter captions must change with it, since the key
// handlers read shifted() and not the caption; the shift key shows what its next press brings.
void TIDScreen::ToggleShift() {
    m_shift = !m_shift;
    for (const std::string& letters : kKeyRows) {
        for (char c : letters) {
            if (c < 'a' || c > 'z') continue;
            if (auto* t = ui::FindText(gameObject(), std::string("panel/keyboard/key_") + c + "/txt")) {
                t->text = std::string(1, m_shift ? static_cast<char>(c - 'a' + 'A') : c);
            }
        }
    }
    if (auto* t = ui::FindText(gameObject(), "panel/keyboard/key_shift/txt")) t->text = m_shift ? "abc" : "ABC";
}

void TIDScreen::Close() {
    // The hooks go first, so a press that still arrives finds nothing to run. This may happen
    // inside one of those very hooks, which is why callers run a copy of them.
    onSubmit = nullptr;
    onCancel = nullptr;
    // FindScreen and Update pass over inactive screens, so the screen stops counting here,
    // whenever the object itself is destroyed.
    gameObject().SetActive(false);
    engine::Destroy(&gameObject());
}

void TIDScreen::Update() {
    // The top screen alone hears the keyboard: the gate over a profile screen must get the digits.
    auto& all = OpenScreens();
    // Closed screens must leave the list before the back is read, or the screen below would not
    // get the keyboard again when the gate closes.
    std::erase_if(all, [](const engine::Ref<TIDScreen>& s) { return !s || !s->gameObject().activeInHierarchy(); });
    if (all.empty() || all.back().get() != this) return;

    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) {
        // The press is used up even when the screen is busy or has no onCancel, so it ends at the
        // top screen.
        engine::Input::ConsumeKeyUp(engine::KeyCode::Escape);
        if (!m_busy && onCancel) {
            // A copy runs, because the handler may call Close, which clears onCancel in the middle
            // of the call. The return below then keeps this function off a screen that may be
            // gone.
            auto cancel = onCancel;
            cancel();
        }
        return;
    }
    if (m_busy) return;
    // Typed text in order; Backspace, Tab and Return come inside it from a window's keyboard, and
    // as plain key presses from injected input.
    const std::string& typed = engine::Input::inputString();
    // When one of the three is in the text, the key tests at the end are skipped; otherwise a
    // single Backspace could erase twice.
    const bool editingInText = typed.find_first_of("\b\t\r") != std::string::npos;
    auto* gate = dynamic_cast<KidsLockScreen*>(this);
    // Gathers ordinary characters until an editing key, so that edits happen in the order typed.
    // For \"ab\", Backspace, \"c\", the run \"ab\" goes in, b is erased and the last flush adds c,
    // which gives \"ac\".
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        // The gate has no text fields; it takes the digits and ignores other characters.
        if (gate) {
            for (char c : run) {
                if (c >= '0' && c <= '9') gate->TypeDigit(c);
            }
        } else {
            Type(run);
        }
        run.clear();
    };
    auto submit = [&] {
        if (gate) return gate->Submit();
        if (onSubmit) {
            auto f = onSubmit;
            f();
        }
    };
    for (char c : typed) {
        if (c != '\b' && c != '\t' && c != '\r') {
            run.push_back(c);
            continue;
        }
        flush();
        if (c == '\b') gate ? gate->EraseDigit() : Backspace();
        if (c == '\t' && !gate) FocusNext();
        if (c == '\r') return submit();  // the screen may be gone now
    }
    flush();
    if (editingInText) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Backspace)) gate ? gate->EraseDigit() : Backspace();
    if (engine::Input::GetKeyDown(engine::KeyCode::Tab) && !gate) FocusNext();
    // Return is tested last, since submitting may close the screen and nothing after it may touch
    // the members.
    if (engine::Input::GetKeyDown(engine::KeyCode::Return)) submit();
}

void TIDScreen::FocusNext() {
    if (fields.empty()) return;
    int index = 0;
    // Wraps from the last field to the first: with two fields, (1 + 1) % 2 = 0. When no field has
    // the focus, the first gets it.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] && fields[i]->focused()) index = static_cast<int>((i + 1) % fields.size());
    }
    Focus(index);
}

// Returns the oldest open screen of that kind, or null. Closed screens that are still listed do
// not count.
TIDScreen* FindScreen(const std::string& kind) {
    for (auto& s : OpenScreens()) {
        if (s && s->kind == kind && s->gameObject().activeInHierarchy()) return s.get();
    }
    return nullptr;
}

// Empties the list without closing anything. A screen still standing is no longer found by
// FindScreen, and its Update returns early.
void ForgetScreens() { OpenScreens().clear(); }

// ---- the screens -------------------------------------------------------------------------

TIDScreen* OpenCredentialsScreen(const std::string& kind) {
    // Any kind other than \"signup\" gets the sign-in texts. The kind also becomes part of the
    // object's name and is what FindScreen compares.
    const bool signup = kind == "signup";
    Json children = Json::array({
        Label("txt_title", ui::At(0, 440, 1500, 100), TIDText(signup ? "create_account" : "sign_in"), 64, kInk,
              "MiddleCenter", true),
        Field("field_email", 320, TIDText("tid_email")),
        Field("field_password", 196, TIDText("tid_password")),
        Label("txt_message", ui::At(-60, 108, 1400, 64), "", 36, kInk),
        ui::ButtonNode("btn_ok", ui::At(660, 320, 340, 120), TIDText(signup ? "create_account" : "sign_in"),
                       "tid_button", 36),
        ui::ButtonNode("btn_cancel", ui::At(660, 196, 340, 120), TIDText("alert_button_cancel"), "tid_button_grey", 40,
                       kInk),
        Keyboard(),
    });
    engine::GameObject* go = ui::Build("TIDScreen_" + kind, ui::ScreenRoot("TIDScreen_" + kind, kScreenOrder,
                                                                       Json::array({Panel(1800, 1040, children)})));
    auto* screen = go->AddComponent<TIDScreen>();
    screen->kind = kind;
    screen->message = Component<engine::Text>(*go, "panel/txt_message");
    const char* names[] = {"panel/field_email", "panel/field_password"};
    // Index 0 is the email and 1 the password. Fields are added in that order, so the index held
    // by each click handler is the one Focus expects. The paths have to match the names given to
    // Field above, as the found transform is used directly.
    for (int i = 0; i < 2; ++i) {
        engine::Transform* t = go->transform().Find(names[i]);
        auto* field = t->gameObject().AddComponent<TIDTextField>();
        field->label = Component<engine::Text>(t->gameObject(), "txt");
        field->box = t->gameObject().GetComponent<engine::Image>();
        field->secret = i == 1;
        field->maxLength = i == 1 ? 128 : 254;
        field->placeholder = TIDText(i == 0 ? "tid_email_hint" : "tid_password_hint");
        field->Refresh();
        screen->fields.emplace_back(field);
        engine::Ref<TIDScreen> ref(screen);
        OnClick(*go, names[i], [ref, i] { if (auto* s = ref.get()) s->Focus(i); }, nullptr);
    }
    engine::Ref<TIDScreen> ref(screen);
    // The handler is copied before it runs, since it may close the screen and so clear onSubmit.
    OnClick(*go, "panel/btn_ok", [ref] { if (auto* s = ref.get(); s && s->onSubmit) { auto f = s->onSubmit; f(); } }, screen);
    OnClick(*go, "panel/btn_cancel", [ref] { if (auto* s = ref.get(); s && s->onCancel) { auto f = s->onCancel; f(); } }, screen);
    WireKeyboard(*go, *screen);
    screen->Focus(0);
    Track(screen);
    return screen;
}

// Sets no message, field or onCancel, so SetMessage has no effect here and Escape does nothing
// until the caller sets onCancel. An empty since leaves its line blank. The account page handler
// is held by the button and not by the screen, so Close does not clear it.
TIDScreen* OpenProfileScreen(const std::string& email, long long userId, const std::string& since,
                             std::function<void()> onAccountPage) {
    Json children = Json::array({
        Label("txt_title", ui::At(0, 250, 1100, 100), TIDText("my_account"), 64, kInk, "MiddleCenter", true),
        Label("txt_email", ui::At(0, 130, 1100, 80), email, 48, kInk),
        Label("txt_number", ui::At(0, 50, 1100, 60), TIDText("tid_account_number") + " " + std::to_string(userId), 36,
              kHintInk),
        Label("txt_since", ui::At(0, -10, 1100, 60), since.empty() ? "" : TIDText("tid_member_since") + " " + since,
              36, kHintInk),
        ui::ButtonNode("btn_page", ui::At(-250, -200, 440, 130), TIDText("account_details"), "tid_button_grey", 40, kInk),
        ui::ButtonNode("btn_ok", ui::At(250, -200, 440, 130), TIDText("alert_button_ok"), "tid_button", 44),
    });
    engine::GameObject* go = ui::Build("TIDScreen_profile", ui::ScreenRoot("TIDScreen_profile", kScreenOrder,
                                                                         Json::array({Panel(1240, 680, children)})));
    auto* screen = go->AddComponent<TIDScreen>();
    screen->kind = "profile";
    engine::Ref<TIDScreen> ref(screen);
    OnClick(*go, "panel/btn_ok", [ref] { if (auto* s = ref.get(); s && s->onSubmit) { auto f = s->onSubmit; f(); } }, screen);
    OnClick(*go, "panel/btn_page", [page = std::move(onAccountPage)] { if (page) page(); }, screen);
    Track(screen);
    return screen;
}

// The caller sets the outcomes on the returned screen: onSubmit for yes, also reached by Return,
// and onCancel for no, also reached by Escape. Until then the buttons do nothing.
TIDScreen* OpenConfirmScreen(const std::string& kind, const std::string& question, const std::string& yes,
                             const std::string& no) {
    Json children = Json::array({
        Label("txt_message", ui::At(0, 90, 1000, 200), question, 50, kInk, "MiddleCenter", true),
        ui::ButtonNode("btn_no", ui::At(-240, -150, 420, 130), no, "tid_button_grey", 42, kInk),
        ui::ButtonNode("btn_yes", ui::At(240, -150, 420, 130), yes, "tid_button", 42),
    });
    engine::GameObject* go = ui::Build("TIDScreen_" + kind, ui::ScreenRoot("TIDScreen_" + kind, kScreenOrder,
                                                                       Json::array({Panel(1160, 560, children)})));
    auto* screen = go->AddComponent<TIDScreen>();
    screen->kind = kind;
    screen->message = Component<engine::Text>(*go, "panel/txt_message");
    engine::Ref<TIDScreen> ref(screen);
    OnClick(*go, "panel/btn_yes", [ref] { if (auto* s = ref.get(); s && s->onSubmit) { auto f = s->onSubmit; f(); } }, screen);
    OnClick(*go, "panel/btn_no", [ref] { if (auto* s = ref.get(); s && s->onCancel) { auto f = s->onCancel; f(); } }, screen);
    Track(screen);
    return screen;
}

// ---- the gate ----------------------------------------------------------------------------

KidsLockScreen* OpenKidsLockScreen(std::function<void(bool)> onDone) {
    Json keys = Json::array();
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "DEL", "0", "OK"};
    const char* names[] = {"key_1", "key_2", "key_3", "key_4", "key_5", "key_6",
                           "key_7", "key_8", "key_9", "key_back", "key_0", "key_ok"};
    for (int i = 0; i < 12; ++i) {
        // Three columns at -170, 0 and 170, with a new row every 140 down. Key 10, the \"0\", gets
        // column 10 % 3 - 1 = 0 and row 10 / 3 = 3, so it sits at 0, -420 between DEL and OK.
        const float x = static_cast<float>(i % 3 - 1) * 170.f;
        const float y = -static_cast<float>(i / 3) * 140.f;
        keys.push_back(ui::ButtonNode(names[i], ui::At(x, y, 160, 130), labels[i], i == 11 ? "tid_button" : "tid_gate_key",
                                      i >= 9 && i != 10 ? 40 : 60, i == 11 ? "#FFFFFF" : kInk));
    }
    Json children = Json::array({
        Label("txt_title", ui::At(-380, 380, 760, 90), TIDText("tid_gate_title"), 54, kInk, "MiddleCenter", true),
        Label("txt_question", ui::At(-380, 230, 760, 180), "", 50, kInk),
        ui::Node("answer", ui::At(-380, 60, 420, 130), Json::array({ui::ImageComponent("tid_field", "#FFFFFF", true)}),
                 Json::array({Label("txt", ui::Fill(), "", 72, kInk, "MiddleCenter", true)})),
        Label("txt_tries", ui::At(-380, -70, 760, 70), "", 36, kHintInk),
        Label("txt_message", ui::At(-380, -160, 760, 90), "", 36, kErrorInk),
        ui::ButtonNode("btn_close", ui::At(-380, -330, 360, 120), TIDText("alert_button_cancel"), "tid_button_grey", 40,
                       kInk),
        ui::Node("keypad", ui::At(430, 150, 520, 560), Json::array(), std::move(keys)),
    });
    engine::GameObject* go = ui::Build("TIDScreen_kidslock", ui::ScreenRoot("TIDScreen_kidslock", kGateOrder,
                                                                          Json::array({Panel(1780, 940, children)})));
    auto* gate = go->AddComponent<KidsLockScreen>();
    gate->kind = "kidslock";
    // Fixed at opening, so the question keeps its language for as long as the gate is open.
    gate->language = TIDLanguage();
    gate->onDone = std::move(onDone);
    gate->question = Component<engine::Text>(*go, "panel/txt_question");
    gate->answerText = Component<engine::Text>(*go, "panel/answer/txt");
    gate->triesText = Component<engine::Text>(*go, "panel/txt_tries");
    gate->message = Component<engine::Text>(*go, "panel/txt_message");
    engine::Ref<KidsLockScreen> ref(gate);
    for (int d = 0; d <= 9; ++d) {
        const char digit = static_cast<char>('0' + d);
        OnClick(*go, std::string("panel/keypad/key_") + digit, [ref, digit] { if (auto* g = ref.get()) g->TypeDigit(digit); }, gate);
    }
    OnClick(*go, "panel/keypad/key_back", [ref] { if (auto* g = ref.get()) g->EraseDigit(); }, gate);
    OnClick(*go, "panel/keypad/key_ok", [ref] { if (auto* g = ref.get()) g->Submit(); }, gate);
    OnClick(*go, "panel/btn_close", [ref] { if (auto* g = ref.get()) g->Cancel(); }, gate);
    // Lets the shared Escape handling in Update reach the gate. onSubmit stays unset, because
    // Update calls Submit on a gate directly.
    gate->onCancel = [ref] { if (auto* g = ref.get()) g->Cancel(); };
    // Has to follow the text references set above, because it draws the first question through
    // them.
    gate->NewQuestion();
    Track(gate);
    return gate;
}

void KidsLockScreen::NewQuestion() {
    m_challenge = KidsLockChallenge::Random(m_random, &m_challenge);
    m_answer.clear();
    Refresh();
}

void KidsLockScreen::TypeDigit(char digit) {
    // The answer holds at most three digits; further ones are ignored, as is everything after the
    // gate is decided.
    if (m_done || m_answer.size() >= 3) return;
    m_answer.push_back(digit);
    Refresh();
}

void KidsLockScreen::EraseDigit() {
    if (m_done || m_answer.empty()) return;
    m_answer.pop_back();
    Refresh();
}

void KidsLockScreen::Submit() {
    // An empty answer costs no try.
    if (m_done || m_answer.empty()) return;
    if (m_challenge.Accepts(m_answer)) return Finish(true);
    // Counted down before NewQuestion redraws the tries. With one try left, a wrong answer brings
    // the count to 0 and ends the gate as failed; with more left, a new question replaces the old
    // one.
    if (--m_attemptsLeft <= 0) return Finish(false);
    SetMessage(TIDText("tid_gate_wrong"), true);
    NewQuestion();
}

// Counts as not passed. The test of m_done keeps a second cancel from finishing the gate again.
void KidsLockScreen::Cancel() {
    if (!m_done) Finish(false);
}

// The order matters: m_done first, so that later input is ignored, then the callback is moved out,
// the gate closed, and the callback run last from a local variable. It may open another screen,
// and no member is touched after it.
void KidsLockScreen::Finish(bool passed) {
    m_done = true;
    m_answer.clear();
    auto done = std::move(onDone);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    onDone = nullptr;
    Close();
    if (done) done(passed);
}

void KidsLockScreen::Refresh() {
    if (auto* q = question.get()) q->text = m_challenge.Question(language);
    if (auto* a = answerText.get()) a->text = m_answer;
    if (auto* t = triesText.get()) t->text = TIDText("tid_gate_tries") + " " + std::to_string(m_attemptsLeft);
}

}  // namespace Kestrano::Tid
