#pragma once
// The game scene's player: loads the chosen game's template, finds its
// framework and runs its lifecycle (intro, loop, outro, ending).
#include <string>

#include "game/core/BaseGameFramework.h"
#include "platform/GameObject.h"

namespace Tamsel::Dev {

class GamePlayer : public engine::Behaviour {
public:
    std::string label;
    std::string Activity = "Activity";
    engine::RoutineHandle m_gameCoroutine;
    engine::Ref<BaseGameFramework> m_gameFramework;
    engine::Ref<engine::GameObject> m_gameRoot;
    bool m_isDownload = false;

    /// The resource path of the template of the game that `label` names ("Activity/Games/ActivityMiro");
    /// empty for a label that names no game.
    static std::string TemplateFor(const std::string& label);

    /// Binds the framework (the "GameManager" object's, else the game root's)
    /// and runs it when asked. Throws when there is none.
    void LoadGame(bool isRunGameImmediately);
    /// Initialises the bound framework and (re)starts its lifecycle.
    void RunGame();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine CorStart();
    engine::Routine CorRunGame();
};

}  // namespace Tamsel::Dev
