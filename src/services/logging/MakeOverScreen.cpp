/*
 * Turns a screen value into the text sent with events, using the enum number as table index.
 */
#include "services/logging/MakeOverScreen.h"

#include <array>

namespace Tamsel::Dev {

std::string ToString(MakeOverScreen screen) {
    // Entries must follow the enum's order without gaps; a new screen needs its name here and a
    // larger array size.
    static constexpr std::array<const char*, 23> kNames = {
        "Main",          "Miro_Hair",        "Miro_Stage01", "Miro_Stage02", "Miro_Stage03", "Miro_Stage04",
        "Miro_Hair_Ending", "Zebb_Nail",     "Zebb_Stage01", "Zebb_Stage02", "Zebb_Stage03", "Zebb_Stage04",
        "Zebb_Nail_Ending", "Tuvi_Face",     "Tuvi_Stage01", "Tuvi_Stage02", "Tuvi_Stage03", "Tuvi_Stage04",
        "Tuvi_Face_Ending", "Video_MakeOver", "Video_Miro",  "Video_Zebb",   "Video_Tuvi"};
    const auto value = static_cast<int32_t>(screen);
    // Computed screens can fall outside the enum, so the index is checked: 23 yields "23".
    if (value >= 0 && value < static_cast<int32_t>(kNames.size())) return kNames[static_cast<size_t>(value)];
    return std::to_string(value);
}

}  // namespace Tamsel::Dev
