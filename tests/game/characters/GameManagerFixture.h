#pragma once
// What the character games' manager tests start from: the game components registered, a hidden
// check button as the game's next button, the game manager under test, an empty choice record
// and no analytics captured; and the small tool stage (tools 0 and 1 and a bar) the drying,
// brushing and drilling stages share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "TestWorld.h"
#include "game/characters/CharacterEffectComponents.h"
#include "game/core/MakeoverStage.h"
#include "game/machine/GameMachineComponents.h"
#include "game/stages/DataManager.h"
#include "game/stages/GameStageComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "game/touch/TouchReciever.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Slider.h"

namespace character_games {

/// A fixture stage: its root and the two tools.
struct ToolStage {
    engine::GameObject* root = nullptr;
    engine::GameObject* tool0 = nullptr;
    engine::GameObject* tool1 = nullptr;
};

template <class Game>
class GameManagerFixture : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Dev::RegisterGameTouchComponents();
        Tamsel::Dev::RegisterGameMachineComponents();
        Tamsel::Dev::RegisterGameStageComponents();
        Tamsel::Dev::RegisterCharacterEffectComponents();

        engine::GameObject* check = engine::GameObject::Create("btn_check");
        check->AddComponent<engine::BoxCollider2D>();
        auto* next = check->AddComponent<Tamsel::Dev::TouchReciever>();
        check->SetActive(false);

        game = engine::GameObject::Create("GameManager")->AddComponent<Game>();
        game->NextButton = next;
        Tamsel::Dev::DataManager::NowData = Tamsel::Dev::DataStructure{};
        engine::FirebaseAnalytics::ClearCaptured();
    }
    void TearDown() override {
        Tamsel::Dev::DataManager::NowData = Tamsel::Dev::DataStructure{};
        TestWorld::TearDown();
    }

    /// Instantiates the fixture `file` under the game as stage 2, with the objects named `tool0`
    /// and `tool1` as the stage's touch receivers 0 and 1 and its "Slider" as the bar.
    ToolStage MakeToolStage(const std::string& file, const std::string& key, const char* tool0, const char* tool1) {
        ToolStage s;
        s.root = engine::Template::FromFile(std::string(MIRO_FIXTURES) + "/" + file, key)->Instantiate(&game->transform());
        s.tool0 = engine::GameObject::Find(tool0);
        s.tool1 = engine::GameObject::Find(tool1);
        game->m_touchRecievers = std::vector<engine::Ref<Tamsel::Dev::TouchReciever>>{
            s.tool0->GetComponent<Tamsel::Dev::TouchReciever>(),
            s.tool1->GetComponent<Tamsel::Dev::TouchReciever>()};
        game->m_bar = engine::GameObject::Find("Slider")->GetComponent<engine::Slider>();
        game->m_currentMakeoverStage = Tamsel::Dev::MakeoverStage::Stage02;
        return s;
    }

    /// The "percent" of every `event` sent so far.
    static std::vector<std::int64_t> PercentsOf(const char* event) {
        std::vector<std::int64_t> out;
        for (const auto& e : engine::FirebaseAnalytics::Captured(event))
            if (const auto* p = e.Find("percent")) out.push_back(std::get<std::int64_t>(p->value));
        return out;
    }

    Game* game = nullptr;
};

}  // namespace character_games
