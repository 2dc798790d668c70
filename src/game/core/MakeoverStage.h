#pragma once
// The games and their stages, shared by the menu, the game player, the
// makeover machine and the event catalogue.
#include <cstdint>
#include <string>

namespace Tamsel::Dev {

enum class MakeoverStage : int32_t {
    None = -1,
    Intro = 0,
    Stage01 = 1,
    Stage02 = 2,
    Stage03 = 3,
    Stage04 = 4,
    Ending = 5,
};

/// The value's name ("Intro", "Stage01", ...), as the stage-change line writes it.
std::string ToString(MakeoverStage stage);

enum class MakeoverCharacterType : int32_t {
    Empty = 0,
    Miro = 1,
    Zebb = 2,
    Tuvi = 3,
};

std::string ToString(MakeoverCharacterType type);

}  // namespace Tamsel::Dev
