#pragma once
// One game per user and data folder. The first start takes the folder's links; a second start
// with --open-url hands its link to that game and ends instead of running a second game.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Routine.h"
#include "platform/native/LinkHandOver.h"

namespace app {

struct LinkStart {
    /// Held by the game that takes the folder's links (empty when another game has them or
    /// there is no safe place for them).
    std::unique_ptr<engine::LinkHandOver> channel;
    /// Set when the start ends here: the link went to the running game (0) or was refused (2).
    std::optional<int> exitCode;
};

/// Checks `openUrl` (when given), then takes the data folder or hands the link to the game that
/// has it. Needs the engine (the settings name the game's scheme); runs before the first scene.
LinkStart ClaimLinks(const std::string& dataDir, const std::string& openUrl);

/// Writes the pairs of the link the game was started with, then takes links handed over by later
/// starts: a handed-over link replaces the intent, so it must not come before the start's own
/// link was read. `toFront` runs on the main thread before each handed-over link is delivered (a
/// window comes forward, as the activity does for its new intent).
engine::Routine CorOpeningLinkThenListen(engine::LinkHandOver* channel, std::function<void()> toFront = {});

}  // namespace app
