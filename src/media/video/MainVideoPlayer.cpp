/*
 * Runs playback in the video scene, from finding the clip to deciding what follows its end. Start
 * calls SetVideoClip, which builds a key from the shared video id, loads the clip and prepares it;
 * the player's prepared event then starts CorUpdateTimeline, which plays the clip and refreshes
 * the panel from frame to frame. At the end of the clip NextPlayAction follows the stored mode.
 * The three seek methods hold off the refresh while the slider is in use, and a missing clip or a
 * player error leads to BackToMenu.
 */
#include "media/video/MainVideoPlayer.h"

#include "content/MakeoverGameLoader.h"
#include "media/video/UIVideoPlayer.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "services/device/OzLanguageManager.h"
#include "services/device/StringUtils.h"
#include "services/logging/OzFirebaseManager.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

std::string MainVideoPlayer::DeviceClass(int width, int height) {
    // Single precision as the ratio has always been taken, so exactly 16:9 lands just above the
    // constant and counts as a phone.
    const float ratio = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    // The comparison has to be made in double: 1920 x 1080 is about 1.77777779 as a float, which
    // is above the constant. 2048 x 1536 gives 1.33 and is a pad, and so is a height of 0, whose
    // ratio is set to 0.
    return static_cast<double>(ratio) <= 1.7777777777777777 ? "pad" : "phone";
}

std::string MainVideoPlayer::ClipKey(const std::string& videoId) {
    const std::string code = Util::OzLanguageManager::GetLanguageCode(Util::OzLanguageManager::ContentsLanguage());
    return StringUtils::CombinStringSplitToken('_', videoId, DeviceClass(engine::Screen::width, engine::Screen::height),
                                               code);
}

void MainVideoPlayer::Awake() {
    // Written before a clip can end, because NextPlayAction reads the mode back from the
    // preference and not from m_playerMode.
    VideoPlayerSettingInfo::SetCurrentPlayerMode(m_playerMode);
    if (!m_videoPlayer) {
        auto players = engine::FindObjectsOfType<engine::VideoPlayer>();
        if (!players.empty()) m_videoPlayer = engine::Ref<engine::VideoPlayer>(players.front());
    }
    if (!m_uiVideoPlayer) {
        auto panels = engine::FindObjectsOfType<UIVideoPlayer>();
        if (!panels.empty()) m_uiVideoPlayer = engine::Ref<UIVideoPlayer>(panels.front());
    }
    if (!m_videoPlayer) {
        engine::Debug::LogError("[Video] the video scene has no video player");
        return;
    }
    // The callbacks hold this Ref and test it, so an event that arrives after the component has
    // gone does nothing.
    engine::Ref<MainVideoPlayer> self(this);
    // OnDestroy removes these ids by position, so the order here and there must stay the same.
    m_listeners = {
        m_videoPlayer->prepareCompleted.AddListener([self] {
            if (self) self->OnPrepared();
        }),
        m_videoPlayer->started.AddListener([self] {
            // Covers starts that do not come through PlayVideo, such as the one in
            // CorUpdateTimeline, so the pause button shows then too.
            if (self && self->m_uiVideoPlayer) self->m_uiVideoPlayer->SetPlayBtnUI(false);
        }),
        m_videoPlayer->loopPointReached.AddListener([self] {
            if (self) self->NextPlayAction();
        }),
        m_videoPlayer->errorReceived.AddListener([self](const std::string& message) {
            if (self) self->OnClipError(message);
        }),
    };
}

void MainVideoPlayer::Start() { SetVideoClip(); }

void MainVideoPlayer::OnDestroy() {
    // The list is still empty when Awake returned early for want of a player; the size test keeps
    // the indexing below within bounds.
    if (!m_videoPlayer || m_listeners.size() != 4) return;
    m_videoPlayer->prepareCompleted.RemoveListener(m_listeners[0]);
    m_videoPlayer->started.RemoveListener(m_listeners[1]);
    m_videoPlayer->loopPointReached.RemoveListener(m_listeners[2]);
    m_videoPlayer->errorReceived.RemoveListener(m_listeners[3]);
}

engine::Task<> MainVideoPlayer::SetVideoClip() {
    // Tested first after the await, so that m_request and m_videoPlayer are not read from a
    // component that was destroyed in the meantime.
    engine::Ref<MainVideoPlayer> self(this);
    const std::string videoId = VideoPlayInfo::PlayVideoId();
    Util::OzFirebaseManager::SetScreenView(videoId);
    if (!m_videoPlayer) co_return;
    m_videoPlayer->Stop();
    const std::string cls = DeviceClass(engine::Screen::width, engine::Screen::height);
    const std::string key = ClipKey(videoId);
    m_videoPlayer->aspectRatio =
        cls == "pad" ? engine::VideoAspectRatio::FitHorizontally : engine::VideoAspectRatio::FitVertically;
    // If NextVideoPlay is called while request 2 is loading, m_request becomes 3, and request 2
    // returns without touching the player.
    const int request = ++m_request;
    engine::Debug::Log("[Video] loading the clip " + key);
    auto clip = co_await Addressable::MakeoverGameLoader::LoadAsset<engine::VideoClip>(key);
    // The scene may have gone, or a newer clip been asked for, while this one loaded.
    if (!self || request != m_request || !m_videoPlayer) co_return;
    if (!clip) {
        BackToMenu("[Video] there is no clip under the key '" + key + "'");
        co_return;
    }
    m_videoPlayer->SetClip(std::move(clip));
    // Playback does not start here: the prepareCompleted listener calls OnPrepared, whose routine
    // calls Play.
    m_videoPlayer->Prepare();
    // A clip change in the middle of a drag would otherwise leave the updater held off for the new
    // clip.
    m_isSliderDrag = false;
}

void MainVideoPlayer::OnPrepared() {
    // Each prepared clip starts a fresh updater, and the loop in CorUpdateTimeline has no exit of
    // its own, so the old one is stopped first to keep two from running side by side.
    StopRoutine(m_corPlayTimeUpdate);
    m_corPlayTimeUpdate = StartRoutine(CorUpdateTimeline());
}

engine::Routine MainVideoPlayer::CorUpdateTimeline() {
    if (m_videoPlayer) m_videoPlayer->Play();
    for (;;) {
        if (!m_isSliderDrag && m_videoPlayer && m_uiVideoPlayer)
            m_uiVideoPlayer->UpdateTimeline(m_videoPlayer->time(), m_videoPlayer->length());
        co_await engine::NextFrame{};
    }
}

void MainVideoPlayer::PlayVideo(bool isPause) {
    if (m_uiVideoPlayer) m_uiVideoPlayer->SetPlayBtnUI(isPause);
    if (!m_videoPlayer) return;
    if (isPause)
        m_videoPlayer->Pause();
    else
        m_videoPlayer->Play();
}

void MainVideoPlayer::NextVideoPlay(bool isPrev) {
    // The shared id must move first, because SetVideoClip reads it as soon as it is called.
    VideoPlayInfo::SetNextPlayID(isPrev);
    SetVideoClip();
}

void MainVideoPlayer::NextPlayAction() {
    // The mode is read anew at each clip end, so a change made during playback counts.
    // CurrentPlayerMode turns unknown numbers into NextPlay, which is why the switch needs no
    // default.
    switch (VideoPlayerSettingInfo::CurrentPlayerMode()) {
        case VideoPlayerMode::Loop:
            if (m_videoPlayer) m_videoPlayer->Play();
            break;
        case VideoPlayerMode::NextPlay: NextVideoPlay(false); break;
        case VideoPlayerMode::Quit: SceneController::LoadingMainScene(); break;
        case VideoPlayerMode::Pause:
            if (m_videoPlayer) m_videoPlayer->Pause();
            if (m_uiVideoPlayer) m_uiVideoPlayer->SetPlayBtnUI(true);
            break;
    }
}

double MainVideoPlayer::SliderSeconds() const {
    if (!m_videoPlayer || !m_uiVideoPlayer) return 0;
    // A 120 s clip with the slider at 0.25 gives 30 s.
    return m_videoPlayer->length() * m_uiVideoPlayer->GetTimelineValue();
}

void MainVideoPlayer::SeekVideoFrame() {
    if (!m_videoPlayer) return;
    const double t = SliderSeconds();
    m_videoPlayer->SetTime(t);
    m_videoPlayer->Pause();
    // Refreshed by hand, since the updater leaves the panel alone while m_isSliderDrag is set.
    if (m_uiVideoPlayer) m_uiVideoPlayer->UpdateTimeline(t, m_videoPlayer->length());
    // Stays set until SeekVideoFrameUp or the next successfully loaded clip clears it, so a seek
    // begun here has to be finished by the Up call.
    m_isSliderDrag = true;
}

void MainVideoPlayer::SeekVideoFrameDrag() {
    if (!m_videoPlayer) return;
    const double t = SliderSeconds();
    m_videoPlayer->SetTime(t);
    if (m_uiVideoPlayer) m_uiVideoPlayer->UpdateTimeline(t, m_videoPlayer->length());
}

// Ends the gesture: takes the slider's last position, resumes playback even if the clip was paused
// before the touch, and hands the timeline back to the updater.
void MainVideoPlayer::SeekVideoFrameUp() {
    if (!m_videoPlayer) return;
    const double t = SliderSeconds();
    m_videoPlayer->SetTime(t);
    if (m_uiVideoPlayer) m_uiVideoPlayer->UpdateTimeline(t, m_videoPlayer->length());
    m_videoPlayer->Play();
    m_isSliderDrag = false;
}

void MainVideoPlayer::OnClipError(const std::string& message) { BackToMenu(message); }

void MainVideoPlayer::BackToMenu(const std::string& why) {
    // A player may report more than one error while the menu is loading; the flag is not reset, so
    // the scene change is asked for once here.
    if (m_leaving) return;
    m_leaving = true;
    engine::Debug::Log(why + "; back to the main menu");
    SceneController::LoadingMainScene();
}

void MainVideoPlayer::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (auto it = data.find("m_playerMode"); it != data.end()) {
        // The order must match the values of VideoPlayerMode, because the index is cast straight
        // to the mode: "Quit" and 2 both give Quit. With no match the mode keeps its earlier value
        // and an error is reported.
        static const char* names[] = {"Loop", "NextPlay", "Quit", "Pause"};
        bool ok = false;
        for (int i = 0; i < 4; ++i)
            if ((it->is_string() && *it == names[i]) || (it->is_number_integer() && *it == i)) {
                m_playerMode = static_cast<VideoPlayerMode>(i);
                ok = true;
            }
        if (!ok) ctx.Error("m_playerMode must be Loop, NextPlay, Quit, Pause or 0 to 3");
    }
    // Both references may be left out, since Awake searches the scene for a player and a panel
    // when they are empty.
    if (data.contains("m_videoPlayer")) ctx.Reference(data["m_videoPlayer"], m_videoPlayer);
    if (data.contains("m_uiVideoPlayer")) ctx.Reference(data["m_uiVideoPlayer"], m_uiVideoPlayer);
}

}  // namespace Tamsel::Dev
