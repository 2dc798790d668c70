#pragma once
// Links that open the game from outside: the one it was started with and those handed over to
// the running game by a second start (the desktop's counterpart of a new intent).
//
// A link of the game's own scheme arrives as the activity's intent; an http(s) link is a dynamic
// link and also reaches the dynamic-link receiver. The deep-link parser then writes its pairs.
// Links are outside input: the parser's refusals, and other schemes, never reach the game.
#include <optional>
#include <string>

namespace Tamsel::Util {

class OzExternalLinks {
public:
    OzExternalLinks() = delete;

    /// Nothing when `link` may open the game, else one line saying why not. No side effects, so
    /// the hand-over's listening thread may ask. `ownScheme` is the settings' URL scheme.
    static std::optional<std::string> Refusal(const std::string& link, const std::string& ownScheme);

    /// The link the game is started with, before the engine runs.
    static void DeliverAtStart(const std::string& link);
    /// A link handed to the running game (main thread): the activity pauses, gets the new intent
    /// and resumes, the dynamic-link receiver gets an http(s) link, and the pairs are written.
    static void DeliverToRunningGame(const std::string& link);
};

}  // namespace Tamsel::Util
