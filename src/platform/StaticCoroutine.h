#pragma once
// A process-wide runner of timed sequences for code without a frame loop of
// its own (the event-log sender and other services).
#include "platform/Behaviour.h"
#include "platform/Routine.h"

class StaticCoroutine : public engine::Behaviour {
public:
    /// Created on first access on an object named "StaticCoroutine" that survives scene loads.
    static StaticCoroutine* Instance();

    static engine::RoutineHandle StartStaticCoroutine(engine::Routine sequence);
    /// An absent handle is ignored.
    static void StopStaticCoroutine(engine::RoutineHandle handle);
    /// Runs the sequence to its end, then destroys the runner object.
    void Perform(engine::Routine sequence);
    /// Does nothing.
    void DoCoroutine(engine::Routine sequence);

private:
    engine::Routine PerformAndDestroy(engine::Routine sequence);
};
