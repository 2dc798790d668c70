#pragma once
// Frame time, as the frame loop sets it.

namespace engine {

class Time {
public:
    /// Game time in seconds since start, scaled by timeScale.
    static inline double time = 0;
    static inline float deltaTime = 0;
    static inline double unscaledTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    static inline int frameCount = 0;
    /// Real seconds since start; a headless run's clock advances it with the frames.
    static inline double realtimeSinceStartup = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline double fixedTime = 0;
    static inline float maximumDeltaTime = 0.3333333f;
    /// True while a fixed step runs.
    static inline bool inFixedTimeStep = false;

    static void Reset();
};

}  // namespace engine
