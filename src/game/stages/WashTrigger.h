#pragma once
// One foam spot on the character. It foams up after a random number of
// foam-tool contacts (each first foaming raises the wash bar), foams up with
// every other spot once the bar has passed 0.4, and pops under the shower.
// It starts with its foam children inactive and its animator disabled.
// Template fields: "m_randomMax" (9 in the hair game regardless).
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"

namespace Tamsel::Dev {

class MakeoverFramework;
class Physics2DEventSender;

class WashTrigger : public engine::Behaviour {
public:
    engine::Ref<MakeoverFramework> m_main;
    /// The contact sender of the foam tool's contact area "WashPhysics".
    engine::Ref<Physics2DEventSender> m_shampoo;
    engine::Ref<Physics2DEventSender> m_shower;
    /// Foam-tool contacts after which this spot foams up.
    int32_t m_bubbleCount = 0;
    int32_t m_bubbleIndex = 0;
    /// Every spot foams (full foam).
    bool m_AllBubbleOn = false;
    /// Enabled while the spot shows foam.
    engine::Ref<engine::Animator> Anim;
    int32_t m_randomMax = 11;

    /// Any contact of the foam tool's area: the first one after the bar passed 0.4 turns on full foam.
    void OnMakeBubbleComplete(engine::Collider2D& other);
    /// Plays "pop", then hides the foam's animation.
    engine::Routine BubblePop();

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void ShowFoam();
    engine::Routine CorSubscribe();
};

}  // namespace Tamsel::Dev
