#include "shell/SceneController.h"

#include <malloc.h>

#include <stdexcept>

#include "content/OzResourceLoader.h"
#include "game/core/RunGameDis.h"
#include "media/LocSoundData.h"
#include "media/OzSoundManager.h"
#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/addressables/Addressables.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "services/device/OzNativePopupController.h"
#include "shell/PopupManager.h"

namespace Tamsel::Dev {

namespace {

constexpr int kLoadingImageCount = 5;

/// The back key went up in this frame and no scene change is running.
bool BackReleased() {
    return engine::Input::GetKeyUp(engine::KeyCode::Escape) && !SceneController::IsLoading();
}

std::string ActiveSceneName() { return engine::SceneManager::GetActiveScene().name; }

}  // namespace

// ---- creation and end ----------------------------------------------------------------------

void SceneController::Awake() {
    AppStart = true;

    if (auto canvasTemplate = Util::OzResourceLoader::Load<engine::Template>(LOADING_CANVAS_PATH)) {
        engine::GameObject* canvasObject = canvasTemplate->Instantiate(&transform());
        m_loadingCanvas = canvasObject->GetComponent<engine::Canvas>();
        if (engine::Transform* dim = canvasObject->transform().Find("popup_dim")) {
            m_loadingDim = &dim->gameObject();
            m_loadingDim->SetActive(false);
        }
        if (engine::Transform* root = canvasObject->transform().Find("loading")) {
            loadingRoot = root;
            for (int i = 0; i < kLoadingImageCount && i < root->childCount(); ++i) {
                engine::GameObject& image = root->GetChild(i)->gameObject();
                image.SetActive(false);
                m_lstLoadingObjs.emplace_back(&image);
            }
        }
        if (!m_loadingCanvas || !m_loadingDim || m_lstLoadingObjs.size() < kLoadingImageCount)
            engine::Debug::LogError(std::string("[Exception] ") + LOADING_CANVAS_PATH +
                                    " needs a canvas with \"popup_dim\" and \"loading\" holding five pictures");
    }

    m_loadingTimeStack = std::make_unique<AmountStack>(AmountStackType::LoadingTime);

    StartRoutine(CorBackBtnUpdate());
    StartRoutine(CorReleaseMemoryUnused());
}

void SceneController::OnApplicationQuit() { SendLoadingTimes(); }

void SceneController::OnDestroy() {
    SendLoadingTimes();
    // A change cut short with its controller must not block every later one.
    s_isLoading = false;
}

void SceneController::SendLoadingTimes() {
    if (m_loadingTimesSent || !m_loadingTimeStack) return;
    m_loadingTimesSent = true;
    m_loadingTimeStack->SendTotalAmount();
}

// ---- scene changes -------------------------------------------------------------------------

void SceneController::LoadingScene(const std::string& sceneName) {
    if (s_isLoading) return;
    SceneController* controller = Instance();
    controller->StartRoutine(controller->CorLoadingScene(sceneName));
}

void SceneController::LoadingGameScene() {
    Util::OzSoundManager::Instance()->StopBGM();
    LoadingScene(GAME_SCENE);
}

void SceneController::LoadingVideoScene() {
    Util::OzSoundManager::Instance()->StopBGM();
    LoadingScene(VIDEO_SCENE);
}

void SceneController::LoadingMainScene() { LoadingScene(MAIN_SCENE); }

void SceneController::OnBack() {
    if (ActiveSceneName() == MAIN_SCENE) return;
    auto* sound = Util::OzSoundManager::Instance();
    sound->StopBGM();
    sound->StopAllSound();
    LoadingMainScene();
}

engine::Routine SceneController::CorLoadingScene(std::string sceneName) {
    s_isLoading = true;
    ShowLoading(true, 0, true);
    float elapsed = 0;

    engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    if (!load.valid()) {
        // The scene manager has logged the unknown scene; leave the loading screen and the
        // controller ready for the next change instead of covering the game for good.
        ShowLoading(false, 0, true);
        s_isLoading = false;
        co_return;
    }
    load.SetAllowSceneActivation(false);
    // The game's sounds decode and its art is rasterized on threads of their own while the loading
    // screen moves, instead of in the first frame of the game (the speech of the language it will
    // speak only).
    engine::AsyncOperationHandle<void> warm;
    if (sceneName == GAME_SCENE && !RunGameDis::GameLabel.empty() && engine::Addressables::IsInitialized())
        warm = engine::Addressables::PrewarmAsync(RunGameDis::GameLabel, GamePrewarmFilter());

    while (load.progress() < 0.9f || !warm.IsDone()) {
        // A run on the simulated clock takes the same frames for it however fast the threads are.
        if (engine::Application::isHeadless) engine::Addressables::PacePrewarm();
        elapsed += engine::Time::deltaTime;
        co_await engine::NextFrame{};
    }
    // Only the background loading is counted; the hold keeps a fast change readable.
    if (elapsed <= MIN_LOADING_SECONDS) co_await engine::Seconds{MIN_LOADING_SECONDS};

    load.SetAllowSceneActivation(true);
    ShowLoading(false, 0, true);
    s_isLoading = false;

    int32_t seconds = engine::Mathf::RoundToInt(elapsed);  // halves to the even neighbour
    if (seconds == 0) seconds = 1;
    m_loadingTimeStack->AddAmount(sceneName == MAIN_SCENE, seconds);
}

namespace {
std::function<std::function<bool(std::string_view path)>()>& GameOpeningPolicy() {
    static std::function<std::function<bool(std::string_view path)>()> policy;
    return policy;
}
}  // namespace

void SceneController::SetGameOpeningPolicy(std::function<std::function<bool(std::string_view path)>()> policy) {
    GameOpeningPolicy() = std::move(policy);
}

std::function<bool(std::string_view path)> SceneController::GamePrewarmFilter() {
    auto spoken = Util::LocSoundData::SpokenNow();
    auto& policy = GameOpeningPolicy();
    if (!policy) return spoken;
    return [spoken = std::move(spoken), game = policy()](std::string_view path) { return spoken(path) && game(path); };
}

void SceneController::ShowLoading(bool isShow, int32_t index, bool isRandom) {
    if (loadingRoot) loadingRoot->SetLocalPosition({0, -45, 0});
    engine::Debug::Log(std::string("[Debug] show loading:") + (isShow ? "True" : "False"));

    if (isShow) {
        const int count = static_cast<int>(m_lstLoadingObjs.size());
        engine::Ref<engine::GameObject> chosen;
        if (isRandom) {
            if (count > 0) chosen = m_lstLoadingObjs[static_cast<size_t>(engine::Random::Range(0, count))];
        } else {
            if (index < 0 || index >= count)
                throw std::out_of_range("[Exception] loading picture " + std::to_string(index) + " of " +
                                        std::to_string(count));
            chosen = m_lstLoadingObjs[static_cast<size_t>(index)];
        }
        // A picture shown earlier and never hidden would stay under the new one for good.
        if (m_loadingObj && m_loadingObj != chosen) m_loadingObj->SetActive(false);
        if (chosen) m_loadingObj = chosen;
    }

    if (m_loadingCanvas && !m_loadingCanvas->worldCamera) m_loadingCanvas->worldCamera = engine::Camera::main();

    if (m_loadingDim) m_loadingDim->SetActive(isShow);
    if (m_loadingObj) m_loadingObj->SetActive(isShow);
}

// ---- background watchers -------------------------------------------------------------------

engine::Routine SceneController::CorBackBtnUpdate() {
    while (true) {
        if (BackReleased() && !PopupManager::RemovePopup()) {
            if (ActiveSceneName() == MAIN_SCENE) {
                const double firstPress = engine::Time::time;
                Util::OzNativePopupController::ShowToast(engine::Localization::GetText("exit_program"), false);
                std::string lastScene = MAIN_SCENE;
                co_await engine::NextFrame{};
                // The exit window: a second press quits, until 2 s pass or the menu is left.
                while (engine::Time::time - firstPress < EXIT_WINDOW_SECONDS && lastScene == MAIN_SCENE) {
                    lastScene = ActiveSceneName();
                    if (BackReleased()) {
                        engine::Debug::Log("앱 종료");
                        engine::Application::Quit();
                    }
                    co_await engine::NextFrame{};
                }
            } else {
                OnBack();
            }
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine SceneController::CorReleaseMemoryUnused() {
    while (true) {
        engine::Resources::UnloadUnusedAssets();
        // What finished stages freed stays with the process otherwise: above all in the heaps of
        // the threads that built the assets ahead, which the allocator rarely gives back itself.
        malloc_trim(0);
        co_await engine::Seconds{RELEASE_TIME_RATE};
    }
}

}  // namespace Tamsel::Dev
