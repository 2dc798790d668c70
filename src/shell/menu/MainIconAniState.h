#pragma once
// State names of the menu icons' animators.
struct MainIconAniState {
    static constexpr const char* IDLE = "main_idle";
    static constexpr const char* IDLE_BASE = "main_idle_";
    static constexpr const char* RANDOM_ACTION_BASE = "main_random_";
    static constexpr const char* TOUCH_ACTION_BASE = "main_touch_";
};
