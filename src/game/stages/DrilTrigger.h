#pragma once
// A nail of the nail game's drilling stage: the drills wear it down while they
// touch it ("Free" 0.7 and "Fast" 1.0 per physics step from 100); its outer
// layer breaks below 50 and its inner layer at 0, and the game hears of each.
// Template fields: "inner", "outer" (Animator references).
#include <array>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"

namespace Tamsel::Dev {

class MakeoverFramework;

/// The game that is told when a nail layer has broken (the nail game).
class DrilGame {
public:
    virtual ~DrilGame() = default;
    /// A layer of a nail broke under the tool of that name.
    virtual void Dril(const std::string& toolName) = 0;
};

class DrilTrigger : public engine::Behaviour {
public:
    /// Durability; 100 at start.
    float dura = 100;
    /// The scene's framework; it hears of broken layers when it is a DrilGame.
    engine::Ref<MakeoverFramework> m_main;
    std::vector<engine::Ref<engine::Animator>> inner;
    std::vector<engine::Ref<engine::Animator>> outer;
    /// Outer layer broken, inner layer broken.
    std::array<bool, 2> step{false, false};

    /// Lets the layer's pieces play on one after another, then tells the game.
    engine::Routine NailBrake(std::vector<engine::Ref<engine::Animator>> nail, std::string toolName);

    void Awake() override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
