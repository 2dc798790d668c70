#pragma once
// The screens the game reports. Each game takes six consecutive values: its
// base (the intro) plus the makeover stage number (1 to 4, 5 the ending).
#include <cstdint>
#include <string>

namespace Tamsel::Dev {

enum class MakeOverScreen : int32_t {
    Main = 0,
    Miro_Hair = 1,
    Miro_Stage01 = 2,
    Miro_Stage02 = 3,
    Miro_Stage03 = 4,
    Miro_Stage04 = 5,
    Miro_Hair_Ending = 6,
    Zebb_Nail = 7,
    Zebb_Stage01 = 8,
    Zebb_Stage02 = 9,
    Zebb_Stage03 = 10,
    Zebb_Stage04 = 11,
    Zebb_Nail_Ending = 12,
    Tuvi_Face = 13,
    Tuvi_Stage01 = 14,
    Tuvi_Stage02 = 15,
    Tuvi_Stage03 = 16,
    Tuvi_Stage04 = 17,
    Tuvi_Face_Ending = 18,
    Video_MakeOver = 19,
    Video_Miro = 20,
    Video_Zebb = 21,
    Video_Tuvi = 22,
};

/// The member's name ("Zebb_Nail"), as it is sent; a value without a name as its decimal text.
std::string ToString(MakeOverScreen screen);

}  // namespace Tamsel::Dev
