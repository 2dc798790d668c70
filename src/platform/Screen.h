#pragma once
// The screen the game draws on; the device profile sets it.
#include "platform/Math.h"

namespace engine {

class Screen {
public:
    static inline int width = 1920;
    static inline int height = 1080;
    static inline float dpi = 420;
    /// In pixels, origin bottom-left.
    static inline Rect safeArea{0, 0, 1920, 1080};
    static inline int sleepTimeout = -2;
};

}  // namespace engine
