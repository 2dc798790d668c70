#pragma once
// The command line of the game executable.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    std::string dataDir;
    double seconds = 0;  // 0: until the application quits (headless: a default limit)
    int fps = 60;
    std::string logFile;
    std::string scene;
    std::optional<std::string> game;
    bool fullscreen = false;
    /// Headless: the mixed sound of the run is written here as a WAV file at exit.
    std::string audioOut;
    /// PNG frames of every stage and scene change go into this folder.
    std::string screenshotDir;
    /// A device profile name (assets/Devices/NAME.json) or file.
    std::string device;
    /// "key=value" overrides of single device profile fields.
    std::vector<std::string> deviceOverrides;
    /// The base address of every remote service (loopback server).
    std::string server;
    /// How headless native dialogs are answered: ok, cancel or none.
    std::string dialogs = "ok";
    /// The game plays itself through injected touches (or the mouse).
    bool autoplay = false;
    /// The autoplayer also signs up, out and in through the info popup.
    bool autoplayAccount = false;
    /// Opens the video scene with this video (video_makeover, video_miro, video_zebb, video_tuvi).
    std::string video;
    /// Frame-time percentiles, each system's share and memory: in the log at exit, and every
    /// 10 s in the window's title.
    bool stats = false;
    /// A link the game is opened with, as the desktop passes one of the game's own scheme; handed
    /// to the game already running on the data folder when there is one.
    std::string openUrl;
};

/// What makes the options unusable before anything runs (a time that is not finite, a data,
/// screenshot or sound place that cannot be written); nothing when they are fine.
std::optional<std::string> CheckOptions(const AppOptions& options);

/// Parses argv and checks the result; returns an exit code when the program should stop at once
/// (--help, --version, a bad option or value, with its message on stderr).
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out);

}  // namespace app
