/*
 * Turns stages and character types into text for the log, for screenshot names and for matching
 * what templates and labels name. A value outside the enum comes back as its number, so 7 gives
 * "7".
 */
#include "game/core/MakeoverStage.h"

namespace Tamsel::Dev {

std::string ToString(MakeoverStage stage) {
    switch (stage) {
        case MakeoverStage::None: return "None";
        case MakeoverStage::Intro: return "Intro";
        case MakeoverStage::Stage01: return "Stage01";
        case MakeoverStage::Stage02: return "Stage02";
        case MakeoverStage::Stage03: return "Stage03";
        case MakeoverStage::Stage04: return "Stage04";
        case MakeoverStage::Ending: return "Ending";
    }
    return std::to_string(static_cast<int32_t>(stage));
}

// The makeover machine lowercases these names to match game labels, "Miro" to "lb_miro", so a
// changed spelling breaks that match.
std::string ToString(MakeoverCharacterType type) {
    switch (type) {
        case MakeoverCharacterType::Empty: return "Empty";
        case MakeoverCharacterType::Miro: return "Miro";
        case MakeoverCharacterType::Zebb: return "Zebb";
        case MakeoverCharacterType::Tuvi: return "Tuvi";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace Tamsel::Dev
