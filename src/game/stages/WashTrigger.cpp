/*
 * Runs one foam spot through foaming, full foam and popping. Awake draws the contact threshold and
 * starts a routine that subscribes to the foam tool once play has begun. The spot's own trigger
 * contacts count towards its foaming, while the tool's contacts can switch it to full foam.
 * m_bubbleIndex serves both phases: it counts foam contacts first and, after a reset, shower
 * contacts.
 */
#include "game/stages/WashTrigger.h"

#include "game/core/RunGameDis.h"
#include "game/machine/MakeoverFramework.h"
#include "game/touch/Physics2DEventSender.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace Tamsel::Dev {

void WashTrigger::Awake() {
    if (RunGameDis::GameLabel == "lb_miro") m_randomMax = 9;
    // The upper bound is excluded: a maximum of 9 gives 4 to 8, and 11 gives 6 to 10.
    m_bubbleCount = engine::Random::Range(m_randomMax - 5, m_randomMax);
    Anim = GetComponent<engine::Animator>();
    m_bubbleIndex = 0;
    auto frameworks = engine::FindObjectsOfType<MakeoverFramework>();
    m_main = frameworks.empty() ? nullptr : frameworks.front();
    StartRoutine(CorSubscribe());
}

engine::Routine WashTrigger::CorSubscribe() {
    // The foam tool exists only once the play has started.
    while (!(m_main && m_main->isGameStart)) co_await engine::NextFrame{};
    engine::GameObject* area = engine::GameObject::Find("WashPhysics");
    m_shampoo = area ? area->GetComponent<Physics2DEventSender>() : nullptr;
    if (!m_shampoo) co_return;
    engine::Ref<WashTrigger> self(this);
    m_shampoo->SetOnTriggerEnter2D([self](engine::Collider2D& other) {
        if (self) self->OnMakeBubbleComplete(other);
    });
}

void WashTrigger::ShowFoam() {
    for (engine::Transform* child : transform().children()) child->gameObject().SetActive(true);
    if (Anim) Anim->SetEnabled(true);
}

void WashTrigger::OnMakeBubbleComplete(engine::Collider2D&) {
    // m_AllBubbleOn lets this happen once; later contacts must not reset the index, which by then
    // counts shower contacts.
    if (!m_main || !m_main->EnoughBubble || m_AllBubbleOn) return;
    ShowFoam();
    m_bubbleIndex = 0;
    m_AllBubbleOn = true;
}

void WashTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!m_main) return;
    engine::Ref<MakeoverFramework> main = m_main;
    const std::string otherName = other.gameObject().name;
    if (otherName == "WashPhysics" && !m_AllBubbleOn) {
        // The test comes before the increment: with m_bubbleCount at 4, the sixth contact is the
        // first to find an index of 5 and foam. The disabled animator marks a spot that hasn't
        // foamed yet.
        if (m_bubbleCount < m_bubbleIndex && Anim && !Anim->enabled()) {
            ShowFoam();
            main->Wash();
        }
        m_bubbleIndex += 1;
    }
    if (!main) return;
    main->WashMotionStart();
    if (m_AllBubbleOn && main) main->Wash();
    if (otherName == "ShowerPhysics" && m_AllBubbleOn) {
        m_bubbleIndex += 1;
        const int k = m_bubbleIndex;
        // With a maximum of 9, r is 1 or 2, so the second shower contact may pop the foam and the
        // third surely does.
        const int r = engine::Random::Range(m_randomMax - 8, m_randomMax - 6);
        if (r < k) StartRoutine(BubblePop());
    }
}

engine::Routine WashTrigger::BubblePop() {
    engine::Ref<WashTrigger> self(this);
    if (!Anim) co_return;
    Anim->Play("pop");
    co_await engine::Seconds{Anim->GetCurrentAnimatorStateInfo(0).length};
    // The spot may have gone during the wait, so it is tested again.
    if (self && self->Anim) self->Anim->SetEnabled(false);
}

void WashTrigger::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    m_randomMax = ctx.Get<int32_t>(data, "m_randomMax", m_randomMax);
    if (data.contains("m_shower")) ctx.Reference(data["m_shower"], m_shower);
}

}  // namespace Tamsel::Dev
