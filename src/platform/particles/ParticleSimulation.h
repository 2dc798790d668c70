#pragma once
// Steps every enabled particle system once a frame, after LateUpdate and the
// animators (so emitters are where this frame left them), in the order they
// were enabled, so that a run repeats exactly.
#include <vector>

#include "platform/Object.h"
#include "platform/World.h"

namespace engine {

class ParticleSystem;

class ParticleSimulation : public WorldSystem {
public:
    /// The current world's particle stepping, or null.
    static ParticleSimulation* Get();

    void OnLateUpdate() override;

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    size_t Count() const { return m_systems.size(); }

private:
    std::vector<Ref<ParticleSystem>> m_systems;
};

}  // namespace engine
