/*
 * Switches behaviours on and off and starts or stops their routines, passing both kinds of work to
 * the current World. The routine count lets the stop calls skip the scheduler when nothing runs.
 */
#include "platform/Behaviour.h"

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"

namespace engine {

Behaviour::~Behaviour() {
    // CurrentOrNull allows destruction while no world is current.
    if (m_routineCount > 0)
        if (World* w = World::CurrentOrNull()) w->routines().StopAllOf(this);
}

void Behaviour::SetEnabled(bool value) {
    if (m_enabled == value) return;
    m_enabled = value;
    World::Current().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return m_enabled && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        // As on the platform: a routine cannot start on an inactive object.
        return {};
    }
    return World::Current().routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineHandle handle) { World::Current().routines().Stop(handle); }

void Behaviour::StopAllRoutines() {
    if (m_routineCount > 0) World::Current().routines().StopAllOf(this);
}

void Behaviour::Load(const Json& data, LoadContext& ctx) {
    Component::Load(data, ctx);
    // Written straight to the field, so loading does not notify the world as SetEnabled would;
    // without the key the present value stays.
    if (data.contains("enabled")) m_enabled = data["enabled"].get<bool>();
}

void Component::Load(const Json&, LoadContext&) {}

}  // namespace engine
