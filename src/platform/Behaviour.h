#pragma once
// A component with lifecycle hooks and timed sequences. Hook order, per
// component: Awake (on creation when the object is active, else at its first
// activation, even when the component is disabled), OnEnable (each time it
// becomes active and enabled), Start (once, before its first Update), Update
// and LateUpdate every frame, OnDisable, OnDestroy (only after Awake ran).
// Objects created inside a hook get their own Awake at once and their Start in
// the next Start pass; destruction is deferred to the end of the frame.
#include "platform/Component.h"
#include "platform/Routine.h"

namespace engine {

class Collider2D;
struct Collision2D;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    /// Runs the routine at once up to its first wait; it stops when this
    /// object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    /// Ignores a handle that is empty or already finished.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}

    void Load(const Json& data, LoadContext& ctx) override;

private:
    friend class World;
    friend class RoutineScheduler;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableCalled = false;
    bool m_started = false;
    bool m_startQueued = false;
    int m_routineCount = 0;
    int m_listIndex = -1;
};

}  // namespace engine
