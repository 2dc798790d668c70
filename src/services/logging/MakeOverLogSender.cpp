/*
 * Translates menu labels, video ids and stage numbers into MakeOverScreen values and sends their
 * names as event parameters. Most public senders build an EventLogData and end in Send, which
 * feeds both destinations; SendFirstRunLog calls Firebase directly and guards itself with a saved
 * preference. The screen arithmetic relies on the numeric layout of MakeOverScreen, so the enum
 * cannot be reordered without changing this code.
 */
#include "services/logging/MakeOverLogSender.h"

#include "platform/PlayerPrefs.h"
#include "platform/StaticCoroutine.h"
#include "services/logging/OzFirebaseManager.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Dev {

using Util::EventLogData;

MakeOverScreen MakeOverLogSender::GetScreen(std::string_view label) {
    if (label == "lb_miro") return MakeOverScreen::Miro_Hair;
    if (label == "lb_zebb") return MakeOverScreen::Zebb_Nail;
    if (label == "lb_tuvi") return MakeOverScreen::Tuvi_Face;
    if (label == "video_makeover") return MakeOverScreen::Video_MakeOver;
    if (label == "video_miro") return MakeOverScreen::Video_Miro;
    if (label == "video_zebb") return MakeOverScreen::Video_Zebb;
    if (label == "video_tuvi") return MakeOverScreen::Video_Tuvi;
    return MakeOverScreen::Main;
}

MakeOverScreen MakeOverLogSender::GetCombineScreen(std::string_view gameLabel, int32_t stage) {
    int32_t base = 0;
    if (gameLabel == "lb_miro")
        base = static_cast<int32_t>(MakeOverScreen::Miro_Hair);
    else if (gameLabel == "lb_zebb")
        base = static_cast<int32_t>(MakeOverScreen::Zebb_Nail);
    else if (gameLabel == "lb_tuvi")
        base = static_cast<int32_t>(MakeOverScreen::Tuvi_Face);
    // "lb_zebb" with stage 3 gives 7 + 3 = 10, Zebb_Stage03; stage 5 gives the ending, 12. The
    // stage is not checked, so callers must keep it within 0 to 5: 6 on "lb_miro" would already be
    // 7, the intro of the next game. Without a game the base is 0, and stage 0 gives Main.
    return static_cast<MakeOverScreen>(base + stage);
}

MakeOverScreen MakeOverLogSender::GetVideoScreen() {
    // Calling an unset std::function throws, so a missing source is treated as an id that matches
    // nothing.
    const std::string videoId = s_videoIdSource ? s_videoIdSource() : std::string();
    if (videoId == "video_makeover") return MakeOverScreen::Video_MakeOver;
    if (videoId == "video_miro") return MakeOverScreen::Video_Miro;
    if (videoId == "video_zebb") return MakeOverScreen::Video_Zebb;
    if (videoId == "video_tuvi") return MakeOverScreen::Video_Tuvi;
    return MakeOverScreen::Main;
}

void MakeOverLogSender::Send(const std::string& eventName, EventLogData data) {
    // This call has to come first, because the next one moves the parameters away.
    Util::OzFirebaseManager::SendEventLog(eventName, data);
    StaticCoroutine::StartStaticCoroutine(Util::OzLogSender::SendEventLog(eventName, std::move(data)));
}

void MakeOverLogSender::SendMainIconTap(std::string_view label) {
    const MakeOverScreen screen = GetScreen(label);
    // Runs before the regular event, so the very first choice is reported as "first_menu" and then
    // as "main_menu".
    SendFirstRunLog(screen);
    Send("main_menu", EventLogData{{PARM_TYPE, ToString(screen)}});
}

void MakeOverLogSender::SendFirstRunLog(MakeOverScreen screen) {
    if (engine::PlayerPrefs::HasKey(KEY_FIRST_RUN_CONTENTS)) return;
    const auto value = static_cast<int32_t>(screen);
    const bool game = screen == MakeOverScreen::Miro_Hair || screen == MakeOverScreen::Zebb_Nail ||
                      screen == MakeOverScreen::Tuvi_Face;
    // A range test over 19 to 22; it holds while the video screens stay consecutive in the enum.
    const bool video = value >= static_cast<int32_t>(MakeOverScreen::Video_MakeOver) &&
                       value <= static_cast<int32_t>(MakeOverScreen::Video_Tuvi);
    // Returns without writing the preference, so Main or a stage screen does not use up the one
    // report.
    if (!game && !video) return;
    Util::OzFirebaseManager::SendEventLog(KEY_FIRST_RUN_CONTENTS, EventLogData{{PARM_TYPE, ToString(screen)}});
    engine::PlayerPrefs::SetInt(KEY_FIRST_RUN_CONTENTS, 1);
    engine::PlayerPrefs::Save();
}

void MakeOverLogSender::SendQuickPlayTap(std::string_view label) {
    Send("vid_to_game", EventLogData{{PARM_TYPE, ToString(GetScreen(label))}});
}

void MakeOverLogSender::SendOnBtn(bool isHome, bool isVideo, std::string_view gameLabel, int32_t stage) {
    // The video's screen needs both flags. A "next_button" ignores isVideo and is built from the
    // label and stage: "lb_tuvi" with stage 4 sends "Tuvi_Stage04".
    const MakeOverScreen screen = isHome && isVideo ? GetVideoScreen() : GetCombineScreen(gameLabel, stage);
    Send(isHome ? "home_button" : "next_button", EventLogData{{PARM_TYPE, ToString(screen)}});
}

void MakeOverLogSender::SendOnItemBtn(const std::string& eventName, const std::string& itemName) {
    Send(eventName, EventLogData{{PARM_TYPE, itemName}});
}

void MakeOverLogSender::SendToolShare(const std::string& eventName, std::int32_t percent) {
    Send(eventName, EventLogData{{"percent", percent}});
}

void MakeOverLogSender::SendTotalAmount(const std::string& eventKey,
                                        const std::vector<std::pair<std::string, std::int32_t>>& amounData) {
    EventLogData data;
    // Set instead of Add, so a repeated key does not throw: the later amount replaces the earlier
    // one in its place.
    for (const auto& [key, amount] : amounData) data.Set(key, amount);
    Send(eventKey, std::move(data));
}

}  // namespace Tamsel::Dev
