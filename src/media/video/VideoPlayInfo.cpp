/*
 * Holds the choice of video and the end-of-clip mode, and connects the video scene to the rest of
 * the application. The menu or OpenVideoScene sets the shared id; the player, the panel and the
 * log sender read it, and SetNextPlayID moves it along the list. The mode lives in the
 * preferences, so it outlasts the scene. RegisterVideoSceneComponents makes the component types
 * and their event methods known by name.
 */
#include "media/video/VideoPlayInfo.h"

#include <algorithm>

#include "media/video/MainVideoPlayer.h"
#include "media/video/UIVideoPlayer.h"
#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/ui/EventTrigger.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"
#include "shell/menu/MainScene.h"

namespace Tamsel::Dev {

std::string VideoPlayInfo::SetNextPlayID(bool isPrev) {
    const auto& ids = s_lstVideoIDs;
    const auto it = std::find(ids.begin(), ids.end(), s_playVideoId);
    // -1 stands for an id outside the list, so a step forwards lands on 0 and a step backwards on
    // -2.
    int i = it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    i += isPrev ? -1 : 1;
    const int count = static_cast<int>(ids.size());
    // With four ids, 3 + 1 = 4 wraps to 0, while -1 and -2 both become 3. The list is a non-empty
    // constant, so the index below is valid.
    if (i >= count) i = 0;
    if (i < 0) i = count - 1;
    s_playVideoId = ids[static_cast<std::size_t>(i)];
    return s_playVideoId;
}

VideoPlayerMode VideoPlayerSettingInfo::CurrentPlayerMode() {
    const int stored = engine::PlayerPrefs::GetInt(PLAYER_MODE_KEY, static_cast<int>(VideoPlayerMode::NextPlay));
    // The test relies on Loop being the lowest mode and Pause the highest; a mode added after
    // Pause needs the upper bound moved. A stored 7 is logged and read as NextPlay.
    if (stored < static_cast<int>(VideoPlayerMode::Loop) || stored > static_cast<int>(VideoPlayerMode::Pause)) {
        engine::Debug::Log("[Debug] VideoPlayerMode " + std::to_string(stored) + " is no mode; playing the next video");
        return VideoPlayerMode::NextPlay;
    }
    return static_cast<VideoPlayerMode>(stored);
}

void VideoPlayerSettingInfo::SetCurrentPlayerMode(VideoPlayerMode mode) {
    s_playerMode = mode;
    // Raised before the preference is written: a listener should use its argument or s_playerMode,
    // as CurrentPlayerMode still returns the earlier stored mode here.
    OnChangePlayerMode.Invoke(mode);
    engine::PlayerPrefs::SetInt(PLAYER_MODE_KEY, static_cast<int>(mode));
    engine::PlayerPrefs::Save();
}

void OpenVideoScene(const std::string& videoId) {
    // The id goes first, because MainVideoPlayer reads it when the new scene starts.
    VideoPlayInfo::SetPlayVideoId(videoId);
    SceneController::LoadingVideoScene();
}

void RegisterVideoSceneComponents() {
    static bool done = false;
    // Later calls return here, so the names are registered once.
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<MainVideoPlayer>("MainVideoPlayer");
    r.Register<UIVideoPlayer>("UIVideoPlayer");
    using engine::EventMethods;
    EventMethods::Register<MainVideoPlayer>("PlayVideo", &MainVideoPlayer::PlayVideo);
    EventMethods::Register<MainVideoPlayer>("NextVideoPlay", &MainVideoPlayer::NextVideoPlay);
    // The three seek methods form one gesture: the first pauses and holds off the timeline
    // refresh, the last resumes both.
    EventMethods::Register<MainVideoPlayer>("SeekVideoFrame", &MainVideoPlayer::SeekVideoFrame);
    EventMethods::Register<MainVideoPlayer>("SeekVideoFrameDrag", &MainVideoPlayer::SeekVideoFrameDrag);
    EventMethods::Register<MainVideoPlayer>("SeekVideoFrameUp", &MainVideoPlayer::SeekVideoFrameUp);
    engine::RegisterEventTrigger();
    // The log sender names the video screens from the id being played.
    MakeOverLogSender::s_videoIdSource = [] { return VideoPlayInfo::PlayVideoId(); };
    // The menu's video icons name the video to play; the menu then opens this scene itself.
    MainScene::s_setVideoToPlay = [](const std::string& videoId) { VideoPlayInfo::SetPlayVideoId(videoId); };
}

}  // namespace Tamsel::Dev
