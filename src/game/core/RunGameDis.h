#pragma once
// The current game choice, carried across scene loads. No instances.
#include <string>

#include "game/core/MakeoverStage.h"

class RunGameDis {
public:
    RunGameDis() = delete;
    /// "lb_miro", "lb_zebb" or "lb_tuvi"; empty before any choice.
    static inline std::string GameLabel;
    static inline Tamsel::Dev::MakeoverStage Stage = Tamsel::Dev::MakeoverStage::None;
};
