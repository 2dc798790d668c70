#pragma once
// Advances every enabled animator once a frame, after LateUpdate, in the order
// they were enabled (so that a run repeats exactly).
#include <vector>

#include "platform/Object.h"
#include "platform/World.h"

namespace engine {

class Animator;

class AnimatorSystem : public WorldSystem {
public:
    /// The current world's animator system, or null.
    static AnimatorSystem* Get();

    void OnLateUpdate() override;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const { return m_animators.size(); }

private:
    std::vector<Ref<Animator>> m_animators;
};

/// Registers Animator and the controller loader (idempotent).
void RegisterAnimationComponents();

}  // namespace engine
