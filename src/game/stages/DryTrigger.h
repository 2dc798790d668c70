#pragma once
// Links the two drying tools' contact areas ("Free", the basic tool, and
// "Fast", the special one) to the game's drying hooks while they touch the
// character's contact areas "Trigger" or "head". Template fields: "m_free",
// "m_fast" (Physics2DEventSender references, used by the hair game),
// "m_freeParticle".
#include <string>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/physics/Collider2D.h"

namespace Tamsel::Dev {

class MakeoverFramework;
class Physics2DEventSender;

class DryTrigger : public engine::Behaviour {
public:
    engine::Ref<MakeoverFramework> m_main;
    engine::Ref<Physics2DEventSender> m_free;
    engine::Ref<Physics2DEventSender> m_fast;
    /// Shown while the basic tool touches the character.
    engine::Ref<engine::GameObject> m_freeParticle;
    std::string m_freeStr = "Free";
    std::string m_fastStr = "Fast";

    /// Subscribes the six contact handlers to m_free and m_fast.
    void Setting();

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    engine::Routine CorWaitForStage();
    static bool IsCharacter(const engine::Collider2D& other);
    void OnEnterFree(engine::Collider2D& other);
    void OnStayFree(engine::Collider2D& other);
    void OnExitFree(engine::Collider2D& other);
    void EnterFast(engine::Collider2D& other);
    void OnStayFast(engine::Collider2D& other);
    void ExitFast(engine::Collider2D& other);
};

}  // namespace Tamsel::Dev
