/*
 * Steps the particle systems in a list once a frame, each by scaled or unscaled time as it asks,
 * with Add ignoring a system already listed so that it keeps its place in the order.
 */
#include "platform/particles/ParticleSimulation.h"

#include <algorithm>

#include "platform/Time.h"
#include "platform/particles/ParticleSystem.h"

namespace engine {

ParticleSimulation* ParticleSimulation::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<ParticleSimulation>() : nullptr;
}

void ParticleSimulation::OnLateUpdate() {
    // A system that ends may deactivate others from a listener; walk a copy.
    std::vector<Ref<ParticleSystem>> list = m_systems;
    for (const Ref<ParticleSystem>& r : list) {
        ParticleSystem* ps = r.get();
        // A system disabled earlier in this walk is still in the copy; this check passes over it,
        // as it does a dead reference.
        if (!ps || !ps->isActiveAndEnabled()) continue;
        const float dt = ps->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
        World::Guard([ps, dt] { ps->Step(dt); });
    }
    std::erase_if(m_systems, [](const Ref<ParticleSystem>& r) { return !r; });
}

void ParticleSimulation::Add(ParticleSystem& system) {
    Ref<ParticleSystem> r(system);
    if (std::find(m_systems.begin(), m_systems.end(), r) == m_systems.end()) m_systems.push_back(r);
}

void ParticleSimulation::Remove(ParticleSystem& system) {
    const ObjectId id = system.GetId();
    std::erase_if(m_systems, [id](const Ref<ParticleSystem>& x) { return x.id() == id; });
}

}  // namespace engine
