#pragma once
// The frame loop. Tick(dt) runs, in this order: time, input, fixed steps of
// 0.02 s (physics contacts and their messages, FixedUpdate, FixedStep waits),
// main-thread continuations, Start then Update, routines, tweens, LateUpdate,
// scene-load progress and activation, deferred destruction, rendering.
#include <chrono>
#include <memory>
#include <string>

#include "platform/Time.h"
#include "platform/World.h"

namespace engine {

struct EngineOptions {
    /// Headless: the clock is simulated, every frame takes `frameDelta`.
    bool headless = true;
    float frameDelta = 1.f / 60.f;
    /// Built-in resources folder.
    std::string resourcesRoot;
    /// Persistent data folder; empty keeps what is set.
    std::string dataDir;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    World& world() { return *m_world; }
    /// This engine's clock (what `Time` reads while this is the current engine).
    const detail::TimeState& time() const { return m_time; }
    const EngineOptions& options() const { return m_options; }

    /// One frame of `dt` seconds (unscaled).
    void Tick(float dt);
    /// One headless frame of the fixed frame delta.
    void Step() { Tick(m_options.frameDelta); }
    void RunFrames(int n);
    /// Steps headless frames until `seconds` of unscaled time passed.
    void RunFor(double seconds);

    /// Focus loss and regain, as the window reports them (or a test injects).
    void SetFocus(bool hasFocus);
    void SetPaused(bool paused);
    /// Runs OnApplicationQuit hooks and saves preferences (once).
    void Shutdown();

private:
    EngineOptions m_options;
    detail::TimeState m_time;
    detail::TimeState* m_previousTime = nullptr;
    std::unique_ptr<World> m_world;
    double m_fixedAccumulator = 0;
    bool m_shutdown = false;
    Engine* m_previous = nullptr;
};

}  // namespace engine
