#include "platform/native/NativeUI.h"

#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/Time.h"
#include "platform/native/DesktopOpener.h"

namespace engine {

namespace {

struct Entry {
    NativeDialog dialog;
    bool decided = false;  // the policy or hook already chose to leave it open
};

struct UiState {
    std::list<Entry> dialogs;  // a list: pointers handed out stay valid while others come and go
    std::deque<NativeToast> toasts;
    int nextId = 1;
    DialogPolicy policy = DialogPolicy::Ok;
    NativeUI::AnswerHook hook;
};

UiState& S() {
    static UiState s;
    return s;
}

// One log entry is one line, so line breaks inside texts are written escaped.
std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

Entry* FindEntry(int id) {
    for (auto& e : S().dialogs)
        if (e.dialog.id == id) return &e;
    return nullptr;
}

int Show(NativeDialog d) {
    d.id = S().nextId++;
    d.shownFrame = Time::frameCount;
    std::string buttons = OneLine(d.positiveText);
    if (d.twoButtons) {
        // Appended in two steps: g++ 12 at -O3 reports a -Wrestrict overlap that cannot happen
        // in "|" + std::string&& and stops a Release build that treats warnings as errors.
        buttons += '|';
        buttons += OneLine(d.negativeText);
    }
    Debug::Log("[NativePopup] show: " + OneLine(d.title) + " / " + OneLine(d.message) + " [" + buttons + "]");
    const int id = d.id;
    S().dialogs.push_back(Entry{std::move(d), false});
    return id;
}

size_t Utf8Length(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

/// Width of a line in ems of the toast's font: Latin letters about half an em, Hangul, kana and
/// ideographs (3-byte and longer UTF-8 sequences) a whole one.
float EstimatedEms(std::string_view s) {
    float ems = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ems += n >= 3 ? 1.0f : 0.55f;
        i += n;
    }
    return ems;
}

}  // namespace

int NativeUI::ShowDialog(std::string title, std::string message, std::string positiveText,
                         std::function<void()> onPositive) {
    NativeDialog d;
    d.title = std::move(title);
    d.message = std::move(message);
    d.positiveText = std::move(positiveText);
    d.onPositive = std::move(onPositive);
    return Show(std::move(d));
}

int NativeUI::ShowDialog(std::string title, std::string message, std::string positiveText, std::string negativeText,
                         std::function<void()> onPositive, std::function<void()> onNegative) {
    NativeDialog d;
    d.title = std::move(title);
    d.message = std::move(message);
    d.positiveText = std::move(positiveText);
    d.negativeText = std::move(negativeText);
    d.twoButtons = true;
    d.onPositive = std::move(onPositive);
    d.onNegative = std::move(onNegative);
    return Show(std::move(d));
}

void NativeUI::ShowToast(std::string text, bool isLong) {
    Debug::Log("[NativePopup] toast: " + OneLine(text));
    S().toasts.push_back(NativeToast{std::move(text), isLong, isLong ? kLongToastSeconds : kShortToastSeconds});
}

const NativeDialog* NativeUI::TopDialog() { return S().dialogs.empty() ? nullptr : &S().dialogs.back().dialog; }

std::vector<const NativeDialog*> NativeUI::OpenDialogs() {
    std::vector<const NativeDialog*> out;
    for (const auto& e : S().dialogs) out.push_back(&e.dialog);
    return out;
}

const NativeDialog* NativeUI::FindDialog(int id) {
    const Entry* e = FindEntry(id);
    return e ? &e->dialog : nullptr;
}

std::optional<NativeToast> NativeUI::CurrentToast() {
    if (S().toasts.empty()) return std::nullopt;
    return S().toasts.front();
}

size_t NativeUI::QueuedToasts() { return S().toasts.empty() ? 0 : S().toasts.size() - 1; }

bool NativeUI::Answer(int id, DialogAnswer answer) {
    Entry* e = FindEntry(id);
    if (!e || answer == DialogAnswer::LeaveOpen) return false;
    const NativeDialog& d = e->dialog;
    std::function<void()> callback;
    const char* word = "dismiss";
    if (answer == DialogAnswer::Positive) {
        if (!d.HasPositive()) return false;
        callback = d.onPositive;
        word = "ok";
    } else if (answer == DialogAnswer::Negative) {
        if (!d.HasNegative()) return false;
        callback = d.onNegative;
        word = "cancel";
    }
    Debug::Log("[NativePopup] answer: " + OneLine(d.title) + " -> " + word);
    S().dialogs.remove_if([id](const Entry& x) { return x.dialog.id == id; });
    if (callback) World::Guard(callback);
    return true;
}

void NativeUI::SetPolicy(DialogPolicy policy) { S().policy = policy; }
DialogPolicy NativeUI::Policy() { return S().policy; }

std::optional<DialogPolicy> NativeUI::ParsePolicy(std::string_view text) {
    if (text == "ok") return DialogPolicy::Ok;
    if (text == "cancel") return DialogPolicy::Cancel;
    if (text == "none") return DialogPolicy::None;
    return std::nullopt;
}

void NativeUI::SetAnswerHook(AnswerHook hook) { S().hook = std::move(hook); }

DialogLayout NativeUI::Layout(const NativeDialog& dialog, int screenWidth, int screenHeight) {
    DialogLayout l;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const float s = std::min(w, h) / 1080.f;  // sizes are set at the 1080-pixel reference
    const float pad = 40 * s;
    const float panelW = std::min(w * 0.9f, 960 * s);
    l.cornerRadius = 28 * s;
    l.titleFontSize = 46 * s;
    l.messageFontSize = 38 * s;
    l.buttonFontSize = 40 * s;
    const float titleH = dialog.title.empty() ? 0 : 64 * s;
    const float titleGap = dialog.title.empty() ? 0 : 16 * s;
    const float lineH = 52 * s;
    const float buttonH = 120 * s;  // touch targets of at least 120 pixels at the reference size

    // An estimate of the wrapped line count; the renderer wraps for real inside the message box.
    const float charsPerLine = std::max(1.f, (panelW - 2 * pad) / (0.55f * l.messageFontSize));
    size_t lines = 0;
    std::string_view rest = dialog.message;
    while (true) {
        const auto nl = rest.find('\n');
        const size_t n = Utf8Length(rest.substr(0, nl));
        lines += std::max<size_t>(1, static_cast<size_t>(std::ceil(static_cast<float>(n) / charsPerLine)));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    const float messageH = std::min(static_cast<float>(lines) * lineH, h * 0.6f);

    l.hasPositive = dialog.HasPositive();
    l.hasNegative = dialog.HasNegative();
    const bool anyButton = l.hasPositive || l.hasNegative;
    const float panelH = pad + titleH + titleGap + messageH + pad + (anyButton ? buttonH : 0);
    l.panel = Rect((w - panelW) / 2, (h - panelH) / 2, panelW, panelH);
    l.title = Rect(l.panel.x + pad, l.panel.y + pad, panelW - 2 * pad, titleH);
    l.message = Rect(l.panel.x + pad, l.title.yMax() + titleGap, panelW - 2 * pad, messageH);
    const float buttonsY = l.panel.yMax() - buttonH;
    if (l.hasPositive && l.hasNegative) {
        // Platform order: cancel on the left, OK on the right.
        l.negative = Rect(l.panel.x, buttonsY, panelW / 2, buttonH);
        l.positive = Rect(l.panel.x + panelW / 2, buttonsY, panelW / 2, buttonH);
    } else if (l.hasPositive) {
        l.positive = Rect(l.panel.x, buttonsY, panelW, buttonH);
    } else if (l.hasNegative) {
        l.negative = Rect(l.panel.x, buttonsY, panelW, buttonH);
    }
    return l;
}

Rect NativeUI::ToastRect(const NativeToast& toast, int screenWidth, int screenHeight) {
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const float s = std::min(w, h) / 1080.f;
    // Sized by the longest line and the number of lines: a confirmation toast carries several.
    float longest = 0;
    int lines = 0;
    for (std::string_view rest = toast.text;; ++lines) {
        const size_t nl = rest.find('\n');
        longest = std::max(longest, EstimatedEms(rest.substr(0, nl)));
        if (nl == std::string_view::npos) {
            ++lines;
            break;
        }
        rest.remove_prefix(nl + 1);
    }
    const float textW = longest * 36 * s;
    const float boxW = std::min(w * 0.8f, textW + 2 * 36 * s);
    const float boxH = (88 + 42 * static_cast<float>(lines - 1)) * s;
    return Rect((w - boxW) / 2, h - boxH - 96 * s, boxW, boxH);
}

bool NativeUI::HandleTap(float x, float y, int screenWidth, int screenHeight) {
    const NativeDialog* top = TopDialog();
    if (!top) return false;
    const DialogLayout l = Layout(*top, screenWidth, screenHeight);
    const Vector2 p{x, y};
    if (l.hasPositive && l.positive.Contains(p))
        Answer(top->id, DialogAnswer::Positive);
    else if (l.hasNegative && l.negative.Contains(p))
        Answer(top->id, DialogAnswer::Negative);
    return true;
}

bool NativeUI::HandleBack() {
    const NativeDialog* top = TopDialog();
    if (!top) return false;
    Answer(top->id, DialogAnswer::Dismiss);
    return true;
}

void NativeUI::Update(float unscaledDeltaTime) {
    auto& s = S();
    const bool automatic = static_cast<bool>(s.hook) || Application::isHeadless;
    if (automatic) {
        // Snapshot the ids: answering runs callbacks that may open or close other dialogs.
        std::vector<int> due;
        for (const auto& e : s.dialogs)
            if (!e.decided && e.dialog.shownFrame < Time::frameCount) due.push_back(e.dialog.id);
        for (int id : due) {
            Entry* e = FindEntry(id);
            if (!e) continue;
            DialogAnswer answer = DialogAnswer::LeaveOpen;
            if (s.hook) {
                answer = s.hook(e->dialog);
            } else if (s.policy == DialogPolicy::Ok) {
                answer = DialogAnswer::Positive;
            } else if (s.policy == DialogPolicy::Cancel) {
                answer = DialogAnswer::Negative;
            }
            e = FindEntry(id);  // the hook may have answered it itself
            if (!e) continue;
            if (answer == DialogAnswer::LeaveOpen) {
                e->decided = true;
                continue;
            }
            // A dialog without the chosen button is closed the way the back key closes it.
            if (!Answer(id, answer)) Answer(id, DialogAnswer::Dismiss);
        }
    }
    if (!s.toasts.empty()) {
        s.toasts.front().remaining -= unscaledDeltaTime;
        if (s.toasts.front().remaining <= 1e-9) s.toasts.pop_front();
    }
}

void NativeUI::Clear() {
    S().dialogs.clear();
    S().toasts.clear();
}

NativeUISystem::NativeUISystem() {
    // Dialogs of an earlier world hold callbacks into objects that no longer exist.
    NativeUI::Clear();
    InstallDesktopUrlOpener();
}

void NativeUISystem::OnInput() {
    // The back key closes an open dialog first and nothing behind the dialog
    // sees that press: one press must not both close it and leave the scene.
    if (Input::GetKeyUp(KeyCode::Escape) && NativeUI::HandleBack()) Input::ConsumeKeyUp(KeyCode::Escape);
    NativeUI::Update(Time::unscaledDeltaTime);
}

}  // namespace engine
