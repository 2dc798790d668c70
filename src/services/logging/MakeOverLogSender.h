#pragma once
// The game's event catalogue: what the child does and which screen shows,
// as named events. Each event goes to Firebase Analytics first and then to
// the own log server (started on the static routine runner); screen views and
// "first_menu" go to Firebase Analytics only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/logging/MakeOverScreen.h"
#include "services/logging/OzEventLog.h"

namespace Tamsel::Dev {

class MakeOverLogSender {
public:
    MakeOverLogSender() = delete;

    /// The preference that marks the first menu choice as reported, and its event.
    static constexpr const char* KEY_FIRST_RUN_CONTENTS = "first_menu";
    static constexpr const char* KEY_LOADING_TIME = "loading_time";
    /// The parameter most events carry.
    static constexpr const char* PARM_TYPE = "type";

    /// Where the id of the video being played comes from; the video player's state sets it
    /// (the video scene sits above this library). Unset, no video plays.
    static inline std::function<std::string()> s_videoIdSource;

    /// The screen of a menu label ("lb_zebb" Zebb_Nail, "video_miro" Video_Miro, ...); Main otherwise.
    static MakeOverScreen GetScreen(std::string_view label);
    /// A game's base screen plus its stage number. The game keeps its own choice (this library
    /// sits below it) and hands it in: `gameLabel` is the menu's ("lb_miro", ...), empty when no
    /// game is chosen.
    static MakeOverScreen GetCombineScreen(std::string_view gameLabel, std::int32_t stage);
    /// The screen of the video being played; Main when none or unknown.
    static MakeOverScreen GetVideoScreen();

    /// A game or video icon of the main menu was chosen: "first_menu" once, then "main_menu".
    static void SendMainIconTap(std::string_view label);
    /// "first_menu" (Firebase only) for a game or video screen, once per installation.
    static void SendFirstRunLog(MakeOverScreen screen);
    /// The child jumps from a video into its game: "vid_to_game".
    static void SendQuickPlayTap(std::string_view label);
    /// "home_button" (isHome) or "next_button" with the screen of the game and stage handed in; the
    /// video's screen for the video player's home button.
    static void SendOnBtn(bool isHome, bool isVideo, std::string_view gameLabel, std::int32_t stage);
    /// An item chosen or confirmed: `eventName` with "type" = `itemName`.
    static void SendOnItemBtn(const std::string& eventName, const std::string& itemName);
    /// The share of the stage-2 bar the special tool filled: `eventName` with "percent".
    static void SendToolShare(const std::string& eventName, std::int32_t percent);
    /// Per-screen sums: `eventKey` with one integer parameter per entry, in order.
    static void SendTotalAmount(const std::string& eventKey,
                                const std::vector<std::pair<std::string, std::int32_t>>& amounData);

private:
    /// Firebase Analytics, then the own log on the static runner.
    static void Send(const std::string& eventName, Util::EventLogData data);
};

}  // namespace Tamsel::Dev
