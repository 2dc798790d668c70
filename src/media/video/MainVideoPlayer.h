#pragma once
// The video scene's director: loads the clip of the chosen video for the
// screen's shape and the contents language, keeps the timeline in step,
// follows the stored end-of-clip mode, and goes back to the menu when there
// is nothing it can play.
#include <string>

#include "media/video/VideoPlayInfo.h"
#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/video/VideoPlayer.h"

namespace Tamsel::Dev {

class UIVideoPlayer;

class MainVideoPlayer : public engine::Behaviour {
public:
    /// The mode this scene writes to the preference when it opens.
    VideoPlayerMode m_playerMode = VideoPlayerMode::NextPlay;
    engine::Ref<engine::VideoPlayer> m_videoPlayer;
    engine::Ref<UIVideoPlayer> m_uiVideoPlayer;
    engine::RoutineHandle m_corPlayTimeUpdate;
    /// The child is moving the timeline: the updater leaves the slider alone.
    bool m_isSliderDrag = false;

    /// "phone" or "pad" for a screen: pad when width / height (single precision) is at most 16:9.
    static std::string DeviceClass(int width, int height);
    /// The content key of a video for this screen and the contents language ("video_miro_phone_en").
    static std::string ClipKey(const std::string& videoId);

    /// Loads and prepares the current video's clip (not awaited by anyone).
    engine::Task<> SetVideoClip();
    /// Shows the other button, then pauses or plays.
    void PlayVideo(bool isPause);
    void NextVideoPlay(bool isPrev);
    /// What the stored mode says to do at the end of a clip.
    void NextPlayAction();
    void SeekVideoFrame();
    void SeekVideoFrameDrag();
    void SeekVideoFrameUp();
    engine::Routine CorUpdateTimeline();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    /// Fields: "m_playerMode" (Loop, NextPlay, Quit, Pause or 0 to 3), "m_videoPlayer", "m_uiVideoPlayer".
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void OnPrepared();
    void OnClipError(const std::string& message);
    void BackToMenu(const std::string& why);
    /// Seconds for the slider's position (0 without a clip).
    double SliderSeconds() const;

    std::vector<engine::ListenerId> m_listeners;
    /// Bumped by every clip request, so that a load that finishes after a newer one is dropped.
    int m_request = 0;
    bool m_leaving = false;
};

}  // namespace Tamsel::Dev
