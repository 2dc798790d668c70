/*
 * Forwards the contacts of two drying tools to the framework. Awake looks up the framework, then
 * either binds straight away or first waits for the stage and finds the tools by name. Setting
 * hangs the handlers on both senders, and from then on the physics contacts drive everything. Each
 * handler drops contacts that IsCharacter rejects and tests its references before using them, so a
 * missing framework, tool or particle just makes that part do nothing.
 */
#include "game/stages/DryTrigger.h"

#include "game/core/RunGameDis.h"
#include "game/machine/MakeoverFramework.h"
#include "game/touch/Physics2DEventSender.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace Tamsel::Dev {

void DryTrigger::Awake() {
    auto frameworks = engine::FindObjectsOfType<MakeoverFramework>();
    m_main = frameworks.empty() ? nullptr : frameworks.front();
    if (RunGameDis::GameLabel == "lb_miro") {
        // GetChild(2) is the third child, hence the count test before it. If the character or that
        // child is absent, m_freeParticle becomes null, even when Load had filled it.
        engine::GameObject* character = engine::GameObject::Find("miro_character_0(Clone)");
        engine::Transform* third = character && character->transform().childCount() > 2
                                       ? character->transform().GetChild(2)
                                       : nullptr;
        m_freeParticle = third ? &third->gameObject() : nullptr;
        Setting();
    } else {
        StartRoutine(CorWaitForStage());
    }
}

// Polls once per frame until the stage object exists. The lookups then replace the m_free and
// m_fast given by the template; a tool that isn't found ends up null and Setting skips it.
engine::Routine DryTrigger::CorWaitForStage() {
    while (!engine::GameObject::Find("tuvi_stage_2(Clone)")) co_await engine::NextFrame{};
    engine::GameObject* free = engine::GameObject::Find(m_freeStr);
    engine::GameObject* fast = engine::GameObject::Find(m_fastStr);
    m_free = free ? free->GetComponent<Physics2DEventSender>() : nullptr;
    m_fast = fast ? fast->GetComponent<Physics2DEventSender>() : nullptr;
    Setting();
}

void DryTrigger::Setting() {
    // The listeners are stored in the senders and can outlive this component, so they hold a
    // reference and test it before each call.
    engine::Ref<DryTrigger> self(this);
    auto bind = [self](void (DryTrigger::*handler)(engine::Collider2D&)) {
        return [self, handler](engine::Collider2D& other) {
            if (self) ((*self).*handler)(other);
        };
    };
    if (m_free) {
        m_free->SetOnTriggerEnter2D(bind(&DryTrigger::OnEnterFree))
            .SetOnTriggerStay2D(bind(&DryTrigger::OnStayFree))
            .SetOnTriggerExit2D(bind(&DryTrigger::OnExitFree));
    }
    if (m_fast) {
        m_fast->SetOnTriggerEnter2D(bind(&DryTrigger::EnterFast))
            .SetOnTriggerStay2D(bind(&DryTrigger::OnStayFast))
            .SetOnTriggerExit2D(bind(&DryTrigger::ExitFast));
    }
}

bool DryTrigger::IsCharacter(const engine::Collider2D& other) {
    const std::string& name = other.gameObject().name;
    return name == "Trigger" || name == "head";
}

void DryTrigger::OnEnterFree(engine::Collider2D& other) {
    if (IsCharacter(other) && m_freeParticle) m_freeParticle->SetActive(true);
}

void DryTrigger::OnStayFree(engine::Collider2D& other) {
    // The string that names the tool object in the scene also tells Dry which tool is at work.
    if (IsCharacter(other) && m_main) m_main->Dry(m_freeStr);
}

void DryTrigger::OnExitFree(engine::Collider2D& other) {
    if (!IsCharacter(other)) return;
    if (m_main) m_main->StopLoopSound();
    if (m_freeParticle) m_freeParticle->SetActive(false);
}

void DryTrigger::EnterFast(engine::Collider2D& other) {
    // While NowFast is set, entering another character area doesn't start the animation again.
    if (IsCharacter(other) && m_main && !m_main->NowFast) m_main->DryAnimationStart();
}

void DryTrigger::OnStayFast(engine::Collider2D& other) {
    if (IsCharacter(other) && m_main) m_main->Dry(m_fastStr);
}

void DryTrigger::ExitFast(engine::Collider2D& other) {
    if (IsCharacter(other) && m_main) m_main->DryAnimationEnd();
}

void DryTrigger::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_free")) ctx.Reference(data["m_free"], m_free);
    if (data.contains("m_fast")) ctx.Reference(data["m_fast"], m_fast);
    if (data.contains("m_freeParticle")) ctx.Reference(data["m_freeParticle"], m_freeParticle);
}

}  // namespace Tamsel::Dev
