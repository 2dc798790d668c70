#pragma once
// Frame time. Each Engine keeps its own clock (the frame loop advances it);
// `Time`'s fields read the current engine's. Without an engine they read a
// clock that stands at zero.

namespace engine {

namespace detail {

/// One engine's clock.
struct TimeState {
    double time = 0;
    float deltaTime = 0;
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    int frameCount = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    float maximumDeltaTime = 0.3333333f;
    bool inFixedTimeStep = false;
};

inline TimeState g_timeWithoutEngine;
/// The current engine's clock (an engine points it at its own while it lives).
inline TimeState* g_time = &g_timeWithoutEngine;

/// One field of the current clock, read like a number. It cannot be copied:
/// a copy would follow the clock instead of keeping the value it had, so
/// `auto t = Time::time;` does not compile (write `double t = Time::time;`).
template <class V, V TimeState::*Field>
class TimeField {
public:
    using value_type = V;
    constexpr TimeField() = default;
    TimeField(const TimeField&) = delete;
    TimeField& operator=(const TimeField&) = delete;

    operator V() const { return g_time->*Field; }
    V get() const { return g_time->*Field; }
};

/// A field that game code may set (the time scale).
template <class V, V TimeState::*Field>
class SettableTimeField : public TimeField<V, Field> {
public:
    constexpr SettableTimeField() = default;
    SettableTimeField& operator=(V value) {
        g_time->*Field = value;
        return *this;
    }
};

}  // namespace detail

class Time {
    using S = detail::TimeState;

public:
    /// Game time in seconds since the engine started, scaled by timeScale.
    static inline detail::TimeField<double, &S::time> time;
    static inline detail::TimeField<float, &S::deltaTime> deltaTime;
    static inline detail::TimeField<double, &S::unscaledTime> unscaledTime;
    static inline detail::TimeField<float, &S::unscaledDeltaTime> unscaledDeltaTime;
    static inline detail::SettableTimeField<float, &S::timeScale> timeScale;
    static inline detail::TimeField<int, &S::frameCount> frameCount;
    /// Real seconds since the engine started; a headless run's clock advances it with the frames.
    static inline detail::TimeField<double, &S::realtimeSinceStartup> realtimeSinceStartup;
    static inline detail::TimeField<float, &S::fixedDeltaTime> fixedDeltaTime;
    static inline detail::TimeField<double, &S::fixedTime> fixedTime;
    static inline detail::TimeField<float, &S::maximumDeltaTime> maximumDeltaTime;
    /// True while a fixed step runs.
    static inline detail::TimeField<bool, &S::inFixedTimeStep> inFixedTimeStep;
};

}  // namespace engine
