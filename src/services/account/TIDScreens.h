#pragma once
// The SDK's own screens, drawn in the game's UI: sign-in and sign-up (e-mail and password fields
// with an on-screen keyboard), the profile, the logout question and the grown-ups' gate with its
// keypad. Each screen is an overlay on top of the game; it takes the mouse, touches and, in a
// window, the real keyboard (typing, Backspace, Tab to the next field, Return to confirm, Escape or
// the back key to cancel). Passwords are drawn as dots; no screen ever shows a token.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "services/account/KidsLock.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Kestrano::Tid {

/// One line of text typed into a screen.
class TIDTextField : public engine::Behaviour {
public:
    std::string value;
    bool secret = false;
    std::size_t maxLength = 128;
    std::string placeholder;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> box;

    void SetFocused(bool focused);
    bool focused() const { return m_focused; }
    /// Adds typed text (control characters are dropped), up to maxLength characters.
    void Type(const std::string& text);
    /// Removes the last character (a whole UTF-8 sequence).
    void Backspace();
    void Refresh();

private:
    bool m_focused = false;
};

/// The behaviour every SDK screen shares: focus, typing, confirm and cancel.
class TIDScreen : public engine::Behaviour {
public:
    /// Which screen this is ("login", "signup", "profile", "logout", "kidslock").
    std::string kind;
    std::function<void()> onSubmit;
    std::function<void()> onCancel;
    std::vector<engine::Ref<TIDTextField>> fields;
    engine::Ref<engine::Text> message;
    std::vector<engine::Ref<engine::Button>> buttons;

    void Focus(int index);
    /// The field after the focused one (the first after the last).
    void FocusNext();
    TIDTextField* FocusedField() const;
    /// Typing from the on-screen keyboard or the real one.
    void Type(const std::string& text);
    void Backspace();
    /// A message under the fields (errors in red).
    void SetMessage(const std::string& text, bool error);
    /// While a request runs: buttons and keys do nothing, the message says so.
    void SetBusy(bool busy, const std::string& text = "");
    bool busy() const { return m_busy; }
    /// Shift on the on-screen keyboard.
    void ToggleShift();
    bool shifted() const { return m_shift; }
    void Close();

    void Update() override;

private:
    bool m_busy = false;
    bool m_shift = false;
};

/// The gate's own state: the question, the typed answer, the tries left.
class KidsLockScreen : public TIDScreen {
public:
    static constexpr int kAttempts = 3;
    std::function<void(bool passed)> onDone;
    std::string language;
    engine::Ref<engine::Text> question;
    engine::Ref<engine::Text> answerText;
    engine::Ref<engine::Text> triesText;

    void NewQuestion();
    /// Checks the typed answer: passes, or counts a try and asks a new question; closes after the last.
    void Submit();
    void Cancel();
    const KidsLockChallenge& challenge() const { return m_challenge; }
    int attemptsLeft() const { return m_attemptsLeft; }
    const std::string& answer() const { return m_answer; }
    void TypeDigit(char digit);
    void EraseDigit();

private:
    void Finish(bool passed);
    void Refresh();
    std::mt19937 m_random{std::random_device{}()};
    KidsLockChallenge m_challenge{3, 3};
    std::string m_answer;
    int m_attemptsLeft = kAttempts;
    bool m_done = false;
};

/// Texts of the SDK in the contents language.
std::string TIDText(const std::string& key);
/// The contents language's code ("en", "es", "ko").
std::string TIDLanguage();

/// Sign-in or sign-up: `kind` "login" or "signup".
TIDScreen* OpenCredentialsScreen(const std::string& kind);
/// The account: e-mail, number and a close button; `onAccountPage` opens the web page (behind the gate).
TIDScreen* OpenProfileScreen(const std::string& email, long long userId, const std::string& since,
                             std::function<void()> onAccountPage);
/// A yes/no question; onSubmit is yes, onCancel no.
TIDScreen* OpenConfirmScreen(const std::string& kind, const std::string& question, const std::string& yes,
                             const std::string& no);
KidsLockScreen* OpenKidsLockScreen(std::function<void(bool passed)> onDone);

/// The open SDK screen of a kind, or null.
TIDScreen* FindScreen(const std::string& kind);
/// Forgets the open screens (a new engine world).
void ForgetScreens();

}  // namespace Kestrano::Tid
