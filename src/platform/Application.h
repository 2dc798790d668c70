#pragma once
// Process-wide facts and requests: the data folder, quitting, frame rate,
// focus, the URLs that were asked to open.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, LinuxEditor };

class Application {
public:
    /// The persistent data folder (--data-dir; default $XDG_DATA_HOME/makeover).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string dir);
    static std::string DefaultDataPath();

    /// Asks the frame loop to end after this frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    static inline int targetFrameRate = -1;
    static inline bool isFocused = true;
    static inline bool isHeadless = true;
    static inline bool runInBackground = false;
    static inline RuntimePlatform platform = RuntimePlatform::Android;
    static inline std::string version = "1.0.0";
    static inline std::string identifier = "com.tamsel.makeover";
    static inline std::string productName = "Makeover";

    /// Recorded; a windowed run hands it to the desktop, a headless one opens nothing.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static inline std::function<void(const std::string&)> urlOpener;
};

class QualitySettings {
public:
    static inline int vSyncCount = 1;
};

}  // namespace engine
