/*
 * Plays through the account screens with simulated taps, taking screenshots on the way. PassPolicy
 * ticks and confirms the agreement; PlayAccount opens the info popup, answers the multiplication
 * question and, when nobody is signed in, signs up, signs out and signs in again. The steps are
 * coroutines that report success through bool pointers, so the caller's variable must live until
 * its co_await returns. Targets are looked up by path shortly before they are tapped, because
 * screens open and close between frames.
 */
#include "shell/account/AccountAutoPlay.h"

#include <random>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/render/Screenshots.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/account/KidsLock.h"
#include "services/account/MembershipManager.h"
#include "services/account/TIDScreens.h"
#include "shell/account/OzTIDInfoPopup.h"
#include "shell/account/PolicyPopup.h"

namespace Tamsel::Dev::AccountAutoPlay {

namespace {

using Kestrano::Tid::FindScreen;
using Kestrano::Tid::MembershipManager;

// 1200 frames, or 20 s at 60 frames per second. The limit counts frames, not time, so its length
// follows the frame rate.
constexpr int kWaitFrames = 60 * 20;  // generous: the service answers over the network

void Shot(const std::string& name) {
    if (engine::Screenshots::Enabled()) engine::Screenshots::Capture(name);
}

// Gives null for a null root, a missing path or an object hidden in the hierarchy, so lookups can
// be chained without checks in between.
engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
}

// Tries for up to 30 frames to get a point on the object, then taps it once. A null object skips
// the loop and leaves *tapped false, which is why callers can pass the result of Child directly.
engine::Routine TapObject(const Finger& finger, engine::GameObject* object, bool* tapped) {
    *tapped = false;
    // A screen that just opened lays itself out in its first frame.
    for (int i = 0; i < 30 && object; ++i) {
        if (auto at = finger.pointOf(*object)) {
            co_await finger.tap(*at);
            *tapped = true;
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// Conditions are passed as named values: a temporary built inside a co_await expression is not
// safe to hand to a coroutine with this compiler.
engine::Routine WaitFor(std::function<bool()> condition, bool* met) {
    *met = false;
    // The condition is tested before the first wait, so one that already holds costs no frame.
    // When the frames run out, *met stays false and the caller decides what follows.
    for (int i = 0; i < kWaitFrames; ++i) {
        if (condition()) {
            *met = true;
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::GameObject* ScreenObject(const std::string& kind) {
    auto* screen = FindScreen(kind);
    return screen ? &screen->gameObject() : nullptr;
}

// Waits for the gate, works out the product and types it digit by digit: for 42 it taps key_4,
// key_2 and key_ok. An early return leaves *passed false; it becomes true only if the gate is gone
// one frame after the confirming tap.
engine::Routine SolveGate(Finger finger, bool* passed) {
    *passed = false;
    bool met = false;
    const std::function<bool()> gateShown = [] { return FindScreen("kidslock") != nullptr; };
    co_await WaitFor(gateShown, &met);
    if (!met) co_return;
    co_await engine::Seconds{0.5f};  // an adult reads the question
    Shot("autoplay_gate");
    // The question and its language belong to the concrete screen type, hence the cast. It gives
    // null if the gate closed during the half second above.
    auto* gate = dynamic_cast<Kestrano::Tid::KidsLockScreen*>(FindScreen("kidslock"));
    if (!gate || !gate->question) co_return;
    auto product = ReadGateQuestion(gate->question->text, gate->language);
    if (!product) {
        finger.say("cannot read the grown-ups' question");
        co_return;
    }
    finger.say("answer the grown-ups' question on the keypad");
    engine::GameObject* root = &gate->gameObject();
    bool tapped = false;
    for (char digit : std::to_string(*product)) {
        {
            engine::GameObject* target = Child(root, std::string("panel/keypad/key_") + digit);
            co_await TapObject(finger, target, &tapped);
        }
    }
    {
        engine::GameObject* target = Child(root, "panel/keypad/key_ok");
        co_await TapObject(finger, target, &tapped);
    }
    co_await engine::NextFrame{};
    *passed = FindScreen("kidslock") == nullptr;
}

// Taps the field, then the keys for each character. From an unshifted keyboard, "aB" becomes
// key_a, key_shift, key_b. The screen is looked up again for each character, and typing ends if it
// has closed.
engine::Routine TypeOnKeyboard(Finger finger, std::string kind, std::string field, std::string text) {
    bool tapped = false;
    {
        engine::GameObject* target = Child(ScreenObject(kind), "panel/" + field);
        co_await TapObject(finger, target, &tapped);
    }
    for (char c : text) {
        auto* screen = FindScreen(kind);
        if (!screen) co_return;
        const bool upper = c >= 'A' && c <= 'Z';
        // Comparing with the keyboard's present state works whether shift stays on or drops back
        // after a letter. Digits count as unshifted.
        if (upper != screen->shifted()) {
            engine::GameObject* target = Child(ScreenObject(kind), "panel/keyboard/key_shift");
            co_await TapObject(finger, target, &tapped);
        }
        // Letter keys are named in lower case whatever the shift state; other characters are used
        // as they are.
        const char key = upper ? static_cast<char>(c - 'A' + 'a') : c;
        {
            engine::GameObject* target = Child(ScreenObject(kind), std::string("panel/keyboard/key_") + key);
            co_await TapObject(finger, target, &tapped);
        }
    }
}

// Fills in a sign-in or sign-up screen and confirms it; `signedIn` tells whether it worked.
engine::Routine Credentials(Finger finger, std::string kind, std::string email, std::string password, bool* signedIn) {
    *signedIn = false;
    bool met = false;
    const std::function<bool()> shown = [kind] { return FindScreen(kind) != nullptr; };
    const std::function<bool()> gone = [kind] { return FindScreen(kind) == nullptr; };
    co_await WaitFor(shown, &met);
    if (!met) co_return;
    const std::string emailField = "field_email", passwordField = "field_password";
    co_await TypeOnKeyboard(finger, kind, emailField, email);
    co_await TypeOnKeyboard(finger, kind, passwordField, password);
    Shot("autoplay_" + kind);
    bool tapped = false;
    {
        engine::GameObject* target = Child(ScreenObject(kind), "panel/btn_ok");
        co_await TapObject(finger, target, &tapped);
    }
    // A screen that stays open uses up the whole wait. The result is then taken from the
    // membership state, not from whether the screen closed.
    co_await WaitFor(gone, &met);
    *signedIn = MembershipManager::IsAuthorized();
}

// Draws 14 letters and digits, leaving out the look-alikes l, o, I, O, 0 and 1. No sign is used,
// so the on-screen keyboard needs only letter, digit and shift keys.
std::string MadeUpPassword() {
    static const std::string kChars = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    // Both bounds of this distribution are inclusive, so the upper one must be the last index.
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string out;
    for (int i = 0; i < 14; ++i) out.push_back(kChars[pick(device)]);
    return out;
}

// Eight random digits make a clash with an earlier run unlikely. They are added one at a time as
// characters, so leading zeros are kept.
std::string MadeUpEmail() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string id;
    for (int i = 0; i < 8; ++i) id.push_back(static_cast<char>('0' + digit(device)));
    return "autoplay" + id + "@example.org";
}

// Null while the popup is missing or hidden, which serves both as a wait condition and as a root
// that Child accepts.
engine::GameObject* Popup() {
    OzTIDInfoPopup* popup = OzTIDInfoPopup::Current();
    return popup && popup->gameObject().activeInHierarchy() ? &popup->gameObject() : nullptr;
}

}  // namespace

// Splits the question into words, keeps those that exactly match the language's number words for 1
// to 9, and multiplies them. If the words found stand for 3 and 4, the result is 12.
std::optional<int> ReadGateQuestion(const std::string& question, const std::string& languageCode) {
    std::vector<int> numbers;
    std::string token;
    auto flush = [&] {
        for (int n = 1; n <= 9 && !token.empty(); ++n) {
            if (token == Kestrano::Tid::KidsLockChallenge::NumberWord(n, languageCode)) numbers.push_back(n);
        }
        token.clear();
    };
    // In UTF-8 no byte of a multi-byte letter equals one of these ASCII separators, so words in
    // other scripts stay whole.
    for (char c : question) {
        if (c == ' ' || c == ',' || c == '?' || c == '.' || c == '!') {
            flush();
        } else {
            token.push_back(c);
        }
    }
    // The last word may end the text with no separator after it.
    flush();
    // With any other count the question was not understood, and the caller gives up instead of
    // typing a guess.
    if (numbers.size() != 2) return std::nullopt;
    return numbers[0] * numbers[1];
}

bool PolicyOpen() { return PolicyPopup::Instacne.get() != nullptr; }

engine::Routine PassPolicy(Finger finger) {
    PolicyPopup* policy = PolicyPopup::Instacne.get();
    if (!policy) co_return;
    // The popup can be destroyed while this routine waits, so the reference is tested again before
    // each later use of its object.
    engine::Ref<PolicyPopup> ref(policy);
    co_await engine::Seconds{0.5f};
    Shot("autoplay_policy");
    bool tapped = false;
    for (const char* row : {"privacy", "terms", "terms_app"}) {
        if (!ref) co_return;
        finger.say(std::string("tick the agreement box ") + row);
        {
            engine::GameObject* target = Child(&ref->gameObject(), std::string("root/checklist/") + row + "/check_btn");
            co_await TapObject(finger, target, &tapped);
        }
    }
    if (!ref) co_return;
    Shot("autoplay_policy_ticked");
    finger.say("confirm the agreement");
    {
        engine::GameObject* target = Child(&ref->gameObject(), "root/ok_btn");
        co_await TapObject(finger, target, &tapped);
    }
    co_await engine::NextFrame{};
}

// After the gate there are two ways: an existing session is only shown, while otherwise a fresh
// account goes through sign-up, sign-out and sign-in. Both end at the close button. A missing info
// button, an unopened gate, a popup that does not appear or a failed sign-up ends the run before
// that.
engine::Routine PlayAccount(Finger finger) {
    bool tapped = false, met = false, passed = false;
    engine::GameObject* info = engine::GameObject::Find("btn_info");
    if (!info) {
        finger.say("no info button in this menu");
        co_return;
    }
    finger.say("open the info popup");
    co_await TapObject(finger, info, &tapped);
    co_await SolveGate(finger, &passed);
    if (!passed) {
        finger.say("the grown-ups' gate did not open");
        co_return;
    }
    const std::function<bool()> popupShown = [] { return Popup() != nullptr; };
    co_await WaitFor(popupShown, &met);
    if (!met) co_return;
    co_await engine::Seconds{0.5f};

    if (MembershipManager::IsAuthorized()) {
        finger.say("already signed in as " + MembershipManager::UserEmail());
        Shot("autoplay_info_signed_in");
    } else {
        Shot("autoplay_info_signed_out");
        // Kept for the rest of the run, because the second sign-in must use the account that the
        // sign-up created.
        const std::string email = MadeUpEmail();
        const std::string password = MadeUpPassword();
        finger.say("sign up as " + email);
        {
            engine::GameObject* target = Child(Popup(), "panel/group_logout/btn_signup");
            co_await TapObject(finger, target, &tapped);
        }
        bool signedIn = false;
        const std::string signup = "signup", login = "login";
        co_await Credentials(finger, signup, email, password, &signedIn);
        if (!signedIn) {
            finger.say("the sign-up did not work");
            co_return;
        }
        co_await engine::Seconds{0.5f};
        Shot("autoplay_info_signed_in");

        finger.say("sign out");
        {
            engine::GameObject* target = Child(Popup(), "panel/group_weblink/btn_logout");
            co_await TapObject(finger, target, &tapped);
        }
        const std::function<bool()> logoutShown = [] { return FindScreen("logout") != nullptr; };
        // Both parts are needed: the session may end before the logout screen has closed, and the
        // next tap is meant for the popup beneath it.
        const std::function<bool()> loggedOut = [] {
            return !MembershipManager::IsAuthorized() && FindScreen("logout") == nullptr;
        };
        co_await WaitFor(logoutShown, &met);
        Shot("autoplay_logout");
        {
            engine::GameObject* target = Child(ScreenObject("logout"), "panel/btn_yes");
            co_await TapObject(finger, target, &tapped);
        }
        co_await WaitFor(loggedOut, &met);
        co_await engine::Seconds{0.5f};
        Shot("autoplay_info_signed_out_again");

        finger.say("sign in again as " + email);
        {
            engine::GameObject* target = Child(Popup(), "panel/group_logout/btn_login");
            co_await TapObject(finger, target, &tapped);
        }
        // Credentials sets signedIn to false first, so the success of the sign-up does not carry
        // over into this result.
        co_await Credentials(finger, login, email, password, &signedIn);
        finger.say(signedIn ? "signed in again" : "the sign-in did not work");
        co_await engine::Seconds{0.5f};
        Shot("autoplay_info_signed_in_again");
    }
    {
        engine::GameObject* target = Child(Popup(), "panel/btn_close");
        co_await TapObject(finger, target, &tapped);
    }
    co_await engine::Seconds{0.6f};
}

}  // namespace Tamsel::Dev::AccountAutoPlay
