#pragma once
// The one way the system changes scenes. The controller shows the loading
// screen (a dim layer and one of five full-screen pictures) while the next
// scene loads in the background, holds it for at least 1 s, watches the back
// key for the whole run, releases unused assets every 3 s, and adds up the
// seconds of background loading per screen for the "loading_time" event,
// which it sends once when the application ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/SingletonComponent.h"
#include "shell/AmountStack.h"

namespace Tamsel::Dev {

class SceneController : public Util::SingletonComponent<SceneController> {
public:
    /// Seconds between two releases of unused assets.
    static constexpr float RELEASE_TIME_RATE = 3.0f;
    /// Resource path of the loading screen template.
    static constexpr const char* LOADING_CANVAS_PATH = "UI/Loading/LoadingCanvas";
    static constexpr const char* MAIN_SCENE = "MainScene";
    static constexpr const char* GAME_SCENE = "Activity";
    static constexpr const char* VIDEO_SCENE = "VideoPlayer";
    /// Shortest time the loading screen stays up on a scene change.
    static constexpr float MIN_LOADING_SECONDS = 1.0f;
    /// How long after a first back press in the menu a second one quits.
    static constexpr double EXIT_WINDOW_SECONDS = 2.0;

    /// True from the start of a scene change until the new scene may activate.
    static bool IsLoading() { return s_isLoading; }
    /// The main menu has not been shown since the controller was created; the menu clears it.
    static inline bool AppStart = true;

    /// The five loading pictures (children 0 to 4 of the loading root).
    std::vector<engine::Ref<engine::GameObject>> m_lstLoadingObjs;
    /// The picture the last showing ShowLoading chose.
    engine::Ref<engine::GameObject> m_loadingObj;
    /// The dim layer, "popup_dim" of the loading canvas.
    engine::Ref<engine::GameObject> m_loadingDim;
    engine::Ref<engine::Canvas> m_loadingCanvas;
    /// "loading" of the loading canvas, parent of the pictures.
    engine::Ref<engine::Transform> loadingRoot;
    /// Seconds of background loading per screen.
    std::unique_ptr<AmountStack> m_loadingTimeStack;

    /// Starts a scene change to `sceneName`; dropped (not queued) while another one runs.
    static void LoadingScene(const std::string& sceneName);
    /// What the prewarm of a game's opening builds ahead: the speech of the language it will speak,
    /// and of the rest what the game's opening policy wants (see SetGameOpeningPolicy); everything
    /// when no policy is set.
    static std::function<bool(std::string_view path)> GamePrewarmFilter();
    /// Set by the games: for the game being opened, the entries its opening prewarm builds (the art
    /// its object shows from the first frame; its stages build their own art ahead as they come).
    static void SetGameOpeningPolicy(std::function<std::function<bool(std::string_view path)>()> policy);
    /// Stops the background music, then changes to the game scene.
    static void LoadingGameScene();
    /// Stops the background music, then changes to the video scene.
    static void LoadingVideoScene();
    /// Changes to the main menu; the music plays on.
    static void LoadingMainScene();
    /// From any scene but the menu: stops the music and every sound, then back to the menu.
    static void OnBack();

    /// One scene change: loading screen, background load, at least 1 s shown, activation,
    /// and the rounded seconds of loading added to the screen's sum.
    engine::Routine CorLoadingScene(std::string sceneName);
    /// Shows or hides the dim layer and a loading picture: a random one with `isRandom`,
    /// else the one at `index` (0 to 4; std::out_of_range outside).
    void ShowLoading(bool isShow, int32_t index, bool isRandom);

    void Awake() override;
    /// Sends the loading-time sums of the whole run; the engine's shutdown calls it while every
    /// object is still alive (OnDestroy sends them only if the controller goes earlier).
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static inline bool s_isLoading = false;

    /// The back key for the whole run: top popup first, then the scene; in the menu a toast,
    /// and a second press within 2 s quits.
    engine::Routine CorBackBtnUpdate();
    /// Unloads unreferenced assets at once and then every RELEASE_TIME_RATE seconds.
    engine::Routine CorReleaseMemoryUnused();
    void SendLoadingTimes();

    bool m_loadingTimesSent = false;
};

}  // namespace Tamsel::Dev
