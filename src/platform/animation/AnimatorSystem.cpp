/*
 * Keeps the list of animators of a world and advances each active one once per late update, by
 * scaled or unscaled time as that animator asks. Add ignores an animator already listed, so none
 * advances twice in a frame.
 */
#include "platform/animation/AnimatorSystem.h"

#include <algorithm>

#include "platform/ComponentRegistry.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"

namespace engine {

AnimatorSystem* AnimatorSystem::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<AnimatorSystem>() : nullptr;
}

void AnimatorSystem::OnLateUpdate() {
    // Handlers of animation events may enable or disable animators.
    std::vector<Ref<Animator>> list = m_animators;
    // Walks the copy, so an animator added by a handler first advances in the next frame, and one
    // destroyed or disabled meanwhile is skipped here.
    for (const Ref<Animator>& r : list) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
        World::Guard([a, dt] { a->Advance(dt); });
    }
    // Dead references are dropped only after the pass.
    std::erase_if(m_animators, [](const Ref<Animator>& r) { return !r; });
}

void AnimatorSystem::Add(Animator& animator) {
    Ref<Animator> r(animator);
    if (std::find(m_animators.begin(), m_animators.end(), r) == m_animators.end()) m_animators.push_back(r);
}

void AnimatorSystem::Remove(Animator& animator) {
    Ref<Animator> r(animator);
    std::erase_if(m_animators, [&](const Ref<Animator>& x) { return x.id() == r.id(); });
}

void RegisterAnimationComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<Animator>("Animator");
    RegisterAnimatorControllerLoader();
}

}  // namespace engine
