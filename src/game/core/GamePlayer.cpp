/*
 * Brings the chosen game on stage and drives it to its end. Awake turns the label into a template
 * name, Start loads and builds that template over several frames, and LoadGame finds the framework
 * in it. RunGame then initialises the framework and starts the routine that awaits intro, loop,
 * outro and ending in turn.
 */
#include "game/core/GamePlayer.h"

#include <stdexcept>

#include "game/core/RunGameDis.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/TemplateSlices.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace Tamsel::Dev {

std::string GamePlayer::TemplateFor(const std::string& label) {
    if (label == "lb_miro") return "Activity/Games/ActivityMiro";
    if (label == "lb_zebb") return "Activity/Games/ActivityZebb";
    if (label == "lb_tuvi") return "Activity/Games/ActivityTuvi";
    return {};
}

void GamePlayer::Awake() {
    label = RunGameDis::GameLabel;
    // "lb_miro" gives "ActivityMiro", the part after the last slash, as CorStart puts the folder
    // back in front. An unknown label leaves Activity as it was.
    if (const std::string path = TemplateFor(label); !path.empty()) Activity = path.substr(path.rfind('/') + 1);
}

void GamePlayer::Start() { StartRoutine(CorStart()); }

engine::Routine GamePlayer::CorStart() {
    auto request = engine::Resources::LoadAsync<engine::Template>("Activity/Games/" + Activity);
    co_await request;
    auto asset = request.asset();
    if (!asset) co_return;
    // The game's tree is built a slice a frame, so that a large game never holds one frame for
    // its whole building; it runs its hooks once complete, as a plain instantiation does.
    co_await engine::InstantiateOverFrames(asset, nullptr, m_gameRoot, [](engine::GameObject& root) {
        root.transform().SetPosition(engine::Vector3{0, 0, 0});
        root.transform().SetEulerAngles(engine::Vector3{0, 0, 0});
    });
    if (!m_gameRoot) co_return;
    LoadGame(true);
    co_await engine::NextFrame{};
}

void GamePlayer::LoadGame(bool isRunGameImmediately) {
    m_gameFramework = nullptr;
    engine::GameObject* holder = engine::GameObject::Find("GameManager");
    if (!holder) holder = m_gameRoot.get();
    if (holder) m_gameFramework = holder->GetComponent<BaseGameFramework>();
    if (!m_gameFramework) throw std::runtime_error("[Exception] game framework is null");
    if (isRunGameImmediately) {
        RunGame();
        engine::Debug::Log("[Debug] isRunGameImmediately");
    }
    engine::Camera* main = engine::Camera::main();
    // Runs after the game has been built, so that its canvases are found too; a canvas that
    // already has a camera keeps it.
    for (engine::Canvas* canvas : engine::FindObjectsOfType<engine::Canvas>())
        if (!canvas->worldCamera) canvas->worldCamera = main;
}

void GamePlayer::RunGame() {
    if (!m_gameFramework) throw std::runtime_error("[Exception] game framework is null");
    try {
        engine::Debug::Log("[Debug] run game player cor");
        // InitGame comes before the lifecycle routine, because the intro waits on state that it
        // resets. If it throws, the message is logged and no new lifecycle starts.
        m_gameFramework->InitGame();
        if (m_gameCoroutine.IsRunning()) StopRoutine(m_gameCoroutine);
        m_gameCoroutine = {};
        m_gameCoroutine = StartRoutine(CorRunGame());
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] RunGame : ") + e.what());
    }
}

engine::Routine GamePlayer::CorRunGame() {
    co_await m_gameFramework->OnGameIntro();
    // Returns once the framework has left its play stages; only then do outro and ending run.
    co_await m_gameFramework->OnGameLoop();
    co_await m_gameFramework->OnGameOutro();
    co_await m_gameFramework->OnGameEnding();
    co_await engine::NextFrame{};
}

void GamePlayer::OnDestroy() {
    engine::Debug::Log("[GamePlayer] Destroy and value reset");
    engine::Tween::KillAll();
    engine::Tween::Reset();
}

}  // namespace Tamsel::Dev
