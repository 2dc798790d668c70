#pragma once
// What --autoplay does with the agreement screen and, with --autoplay-account, the account: it
// ticks the three boxes and confirms; in the menu it opens the info popup through the grown-ups'
// gate (reading the question and typing the answer on the keypad), signs up with a new account
// typed on the on-screen keyboard, signs out and signs in again, all through the real screens and
// the real service. It only taps where the screen shows something; the autoplayer lends it its
// finger. The made-up password is never written anywhere.
#include <functional>
#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/Routine.h"

namespace engine {
class GameObject;
}

namespace Tamsel::Dev::AccountAutoPlay {

struct Finger {
    /// Taps one screen point.
    std::function<engine::Routine(engine::Vector2)> tap;
    /// Where a UI object can be tapped (null when it is hidden or covered).
    std::function<std::optional<engine::Vector2>(engine::GameObject&)> pointOf;
    /// One "[Autoplay] ..." line.
    std::function<void(const std::string&)> say;
};

/// True while the agreement screen waits for its confirmation.
bool PolicyOpen();
engine::Routine PassPolicy(Finger finger);
/// The info popup, sign-up, sign-out and sign-in; ends with the popup closed.
engine::Routine PlayAccount(Finger finger);

/// The product the gate's question asks for, read from its words (nothing when it does not read).
std::optional<int> ReadGateQuestion(const std::string& question, const std::string& languageCode);

}  // namespace Tamsel::Dev::AccountAutoPlay
