#include "app/DirectStart.h"

#include "content/AddressableWrapper.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/addressables/Addressables.h"
#include "services/device/ErrorCode.h"
#include "shell/ContentErrorDialog.h"
#include "shell/SceneController.h"
#include "shell/boot/TitleScene.h"

namespace app {

void DirectGameStart::Begin(const std::string& label) {
    engine::GameObject* go = engine::GameObject::Create("DirectGameStart");
    engine::DontDestroyOnLoad(*go);
    go->AddComponent<DirectGameStart>()->label = label;
}

void DirectGameStart::Start() { StartRoutine(Run()); }

engine::Routine DirectGameStart::Run() {
    using engine::Addressables;
    using engine::AsyncOperationStatus;
    using Tamsel::Dev::SceneController;
    using Tamsel::Dev::TitleScene;
    // No title came first to make the loading screen's pictures: they are made on threads while
    // the first frames show the bare scene, instead of in one frame that holds the window's first
    // picture back. A run on the simulated clock takes them here at once, so its frames never
    // depend on the threads.
    if (!SceneController::InstanceIfExists()) {
        TitleScene::StartPreloadingArt({engine::Resources::FileFor<engine::Template>(SceneController::LOADING_CANVAS_PATH)});
        if (!engine::Application::isHeadless) {
            while (!TitleScene::IsArtPreloaded()) co_await engine::NextFrame{};
            // Lettering is made on the main thread, a few milliseconds a frame; the loading
            // screen is built and first drawn in a frame of its own.
            while (!TitleScene::FinishPreloadingArt(TitleScene::kLetteringSliceSeconds)) co_await engine::NextFrame{};
            co_await engine::NextFrame{};
        }
        TitleScene::FinishPreloadingArt();
    }
    SceneController::Instance()->ShowLoading(true, 0, true);
    // The catalogue is read in the next frame, not in the one that first draws the loading screen.
    if (!engine::Application::isHeadless) co_await engine::NextFrame{};
    if (!Addressables::IsInitialized()) Tamsel::Addressable::AddressableWrapper::Configure();
    auto init = Addressables::InitializeAsync();
    while (!init.IsDone()) co_await engine::NextFrame{};
    if (init.Status() == AsyncOperationStatus::Succeeded) {
        auto download = Addressables::DownloadDependenciesAsync(label);
        int shown = -1;
        while (!download.IsDone()) {
            const int percent = static_cast<int>(download.PercentComplete() * 100);
            if (percent / 10 != shown / 10) {
                shown = percent;
                engine::Debug::Log("[Download] " + label + " " + std::to_string(percent) + "%");
            }
            co_await engine::NextFrame{};
        }
        // A part that is missing is the game's to report where it needs it; the rest plays.
        if (download.Status() == AsyncOperationStatus::Succeeded) {
            engine::Debug::Log("[Download] " + label + " 100%");
            // The game's sounds decode and its art is rasterized off the main thread while the
            // loading screen is up (the speech of the language it will speak only; paced frame by
            // frame on the simulated clock).
            auto warm = Addressables::PrewarmAsync(label, Tamsel::Dev::SceneController::GamePrewarmFilter());
            while (!warm.IsDone()) {
                if (engine::Application::isHeadless) Addressables::PacePrewarm();
                co_await engine::NextFrame{};
            }
            engine::SceneManager::LoadSceneAsync("Activity");
        } else {
            engine::Debug::LogError("[Download] " + label + " failed: " + download.OperationException());
            Tamsel::Dev::ContentErrorDialog::Report(Tamsel::Constant::ErrorCode::GAME_DOWNLOAD_ADRESSABLE_BUNDLE,
                                                    download.OperationException());
        }
    } else {
        // No catalogue (no server answered and none is kept from an earlier run): nothing of the
        // game is here. Opened anyway it could only show empty stages and report every picture it
        // misses; one line says why, the content error dialog gives its code, and the menu opens.
        engine::Debug::LogError("[Download] " + label + " cannot be played: its content is not here (no content catalogue: " +
                                init.OperationException() + "); opening the main menu instead");
        Tamsel::Dev::ContentErrorDialog::Report(Tamsel::Constant::ErrorCode::GAME_DOWNLOAD_ADRESSABLE_CATALOG,
                                                init.OperationException());
    }
    engine::Destroy(&gameObject());
}

}  // namespace app
