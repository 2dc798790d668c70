#pragma once
// A handle on one effect copy that ParticleSystemPlayer hands out: the copy's
// object and particle system, the template it came from (the pool key), five
// events and fluent setters. Handles are shared: the player's pools and active
// list keep them, and callers may hold on to one across reuses.
#include <functional>
#include <memory>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Event.h"

namespace Tamsel::InteractiveCore {

class ParticleSystemData;

/// A multicast event whose listeners receive the handle.
class EventParticleSystemData : public engine::Event<ParticleSystemData&> {};

class ParticleSystemData : public std::enable_shared_from_this<ParticleSystemData> {
public:
    using Callback = std::function<void(ParticleSystemData&)>;

    /// Make handles with std::make_shared: SetActive hands the player shared references.
    ParticleSystemData(engine::ParticleSystem* particleSystem, int templateId);

    engine::GameObject* gameObject() const { return m_gameObject.get(); }
    engine::ParticleSystem* particleSystem() const { return m_particleSystem.get(); }
    int templateId() const { return m_templateId; }

    EventParticleSystemData resumedEvent;
    EventParticleSystemData pausedEvent;
    /// Once a frame while the effect plays.
    EventParticleSystemData updateEvent;
    EventParticleSystemData stoppedEvent;
    /// Once, when the effect has stopped playing by itself.
    EventParticleSystemData completedEvent;
    /// The per-frame watch started by Play and Resume.
    engine::RoutineHandle onPlay;

    bool isPlaying() const;

    /// true: activate, rewind, join the player's active list; false: rewind, deactivate,
    /// drop every listener, leave the active list.
    ParticleSystemData& SetActive(bool active);
    /// Plays and starts the watch on the current player.
    ParticleSystemData& Play();
    /// The watch: every frame, from now, `completedEvent` once the effect no longer plays,
    /// else `updateEvent`.
    static engine::Routine OnPlay(std::shared_ptr<ParticleSystemData> data);
    /// Ends the watch and raises `stoppedEvent`; the particle system itself is not stopped.
    ParticleSystemData& Stop();
    /// Ends the watch, pauses the particle system, raises `pausedEvent`.
    ParticleSystemData& Pause();
    /// Only when paused: plays on, starts a new watch, raises `resumedEvent`.
    ParticleSystemData& Resume();

    ParticleSystemData& SetWorldPosition(engine::Vector3 position);
    /// A screen point in pixels (depth in z), through the main camera.
    ParticleSystemData& SetScreenPosition(engine::Vector3 position);
    /// A viewport point (0 to 1, depth in z), through the main camera.
    ParticleSystemData& SetViewportPosition(engine::Vector3 position);
    /// World rotation as Euler angles in degrees.
    ParticleSystemData& SetRotation(engine::Vector3 rotation);
    /// Takes the transform's world position and rotation and local scale, then moves under its parent.
    ParticleSystemData& SetTransform(const engine::Transform& transform);

    ParticleSystemData& SetOnStop(Callback callback);
    ParticleSystemData& SetOnComplete(Callback callback);
    ParticleSystemData& SetOnUpdate(Callback callback);
    ParticleSystemData& SetOnPause(Callback callback);
    ParticleSystemData& SetOnResume(Callback callback);
    /// Removes every listener of the five events.
    ParticleSystemData& ClearEvents();

    /// The current player's active handle whose particle system has this instance id, or null.
    static std::shared_ptr<ParticleSystemData> GetData(int id);

private:
    engine::Ref<engine::GameObject> m_gameObject;
    engine::Ref<engine::ParticleSystem> m_particleSystem;
    int m_templateId;
};

}  // namespace Tamsel::InteractiveCore
