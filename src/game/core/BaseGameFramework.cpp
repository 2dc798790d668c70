/*
 * Holds the parts of a game framework that do not depend on the game. SetAddressableBundle makes
 * its caller wait for a trip through a worker thread and back to the main thread. ShowEnding picks
 * an ending screen and puts it on the main camera, with its clip played by the function that
 * SetEndingClipPlayer installed.
 */
#include "game/core/BaseGameFramework.h"

#include <fmt/format.h>

#include <thread>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/MainThread.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Template.h"

namespace Tamsel::Dev {

namespace {
EndingClipPlayer g_clipPlayer = nullptr;
}

void SetEndingClipPlayer(EndingClipPlayer player) { g_clipPlayer = player; }

engine::Task<> BaseGameFramework::SetAddressableBundle() {
    auto done = std::make_shared<engine::AsyncCompletion>();
    // The worker shares ownership of the signal, so it stays valid although the thread is
    // detached.
    std::thread([done] {
        // The action itself is empty; only its completion is observed.
        engine::MainThread::Post([done] { done->Complete(); });
    }).detach();
    co_await engine::CompletionAwaiter<engine::AsyncCompletion>{*done};
}

void BaseGameFramework::ShowEnding() {
    int n = engine::Random::Range(1, 3);
    // The upper bound is exclusive: n is 1 or 2, giving "Ending_01" or "Ending_02".
    std::string name = fmt::format("Ending_{:02d}", n);
    auto endingObj = engine::Resources::Load<engine::Template>("Activity/Ending/" + name);
    std::string clipPath = "Activity/Ending/Sounds/" + name;
    if (!endingObj) {
        engine::Debug::Log("[Debug] endingObj is null");
        return;
    }
    engine::GameObject* instance = endingObj->Instantiate();
    auto* endingCanvas = instance ? instance->GetComponent<engine::Canvas>() : nullptr;
    if (!endingCanvas) {
        engine::Debug::Log("[Debug] endingCanvas is null");
        return;
    }
    if (g_clipPlayer) g_clipPlayer(clipPath, 1.f);
    endingCanvas->worldCamera = engine::Camera::main();
    endingCanvas->sortingLayerName = "UI";
}

}  // namespace Tamsel::Dev
