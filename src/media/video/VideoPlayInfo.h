#pragma once
// Which video the video scene plays and how a clip ends: the list of video ids
// with the current one, and the stored end-of-clip mode.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Event.h"

namespace Tamsel::Dev {

/// What the video scene does when a clip ends.
enum class VideoPlayerMode : int32_t { Loop = 0, NextPlay = 1, Quit = 2, Pause = 3 };

class VideoPlayInfo {
public:
    VideoPlayInfo() = delete;
    static inline const std::vector<std::string> s_lstVideoIDs = {"video_makeover", "video_miro", "video_zebb",
                                                                  "video_tuvi"};
    /// The video to play; empty until the menu (or --video) sets it.
    static inline std::string s_playVideoId;

    static const std::string& PlayVideoId() { return s_playVideoId; }
    static void SetPlayVideoId(std::string id) { s_playVideoId = std::move(id); }
    /// Moves to the next (or previous) video of the list, wrapping at both ends; an id that is not in
    /// the list moves to the first video forwards and to the last backwards. Returns the new id.
    static std::string SetNextPlayID(bool isPrev);
};

class VideoPlayerSettingInfo {
public:
    VideoPlayerSettingInfo() = delete;
    static constexpr const char* PLAYER_MODE_KEY = "VideoPlayerMode";
    /// The mode written last.
    static inline VideoPlayerMode s_playerMode = VideoPlayerMode::NextPlay;
    /// Raised when the mode is written.
    static inline engine::Event<VideoPlayerMode> OnChangePlayerMode;

    /// The stored mode (NextPlay when none is stored). A stored number that is no mode (written by
    /// hand or by another version) reads as NextPlay, so a clip's end always does something.
    static VideoPlayerMode CurrentPlayerMode();
    /// Stores the mode and saves the preferences at once.
    static void SetCurrentPlayerMode(VideoPlayerMode mode);
};

/// The one way into the video scene: sets the video to play and loads "VideoPlayer" through the
/// scene controller (behind the loading screen), as a video icon of the main menu does.
void OpenVideoScene(const std::string& videoId);

/// Registers the scene's components and tells the log sender which video plays.
void RegisterVideoSceneComponents();

}  // namespace Tamsel::Dev
