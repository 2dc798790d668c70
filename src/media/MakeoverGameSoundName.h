#pragma once
// Clip names of the makeover games. Music and effects are looked up in the
// game's SoundData as they are; speech names are bases to which the voice
// layer appends an order number ("Intro0" + 2 -> "Intro02") before the
// lookup in LocSoundData.
#include "media/SoundNames.h"

namespace Tamsel::Util {

class MakeoverGameSoundName : public SoundNames {
public:
    // Music.
    static constexpr const char* BaseBGM = "BaseBGM";
    static constexpr const char* EndingBGM = "EndingBGM";
    // Effects.
    static constexpr const char* TutorialIcon = "TutorialIcon";
    static constexpr const char* BubbleStart = "BubbleStart";
    static constexpr const char* Shower = "Shower";
    static constexpr const char* Bar = "Bar";
    static constexpr const char* FreeTool = "FreeTool";
    static constexpr const char* PurchaseTool = "PurchaseTool";
    static constexpr const char* ItemButton = "ItemButton";
    static constexpr const char* ColorChange = "ColorChange";
    static constexpr const char* Drop = "Drop";
    static constexpr const char* CheckButtonClick = "CheckButtonClick";
    static constexpr const char* CheckButtonOn = "CheckButtonOn";
    static constexpr const char* BreakNail = "BreakNail";
    static constexpr const char* ItemChange = "ItemChange";
    /// With 1 to 3 appended an effect; with 1 to 6 a speech base of the face game's ending replay.
    static constexpr const char* EndingSFX = "EndingSFX0";
    // Speech bases.
    static constexpr const char* Intro = "Intro0";
    static constexpr const char* IntroTutorial = "IntroTutorial0";
    static constexpr const char* Stage01Tutorial = "Stage01Tutorial0";
    static constexpr const char* Stage01StepOneVoice = "Stage01StepOneVoice0";
    static constexpr const char* Stage01StepTwoVoice = "Stage01StepTwoVoice0";
    static constexpr const char* Stage01Clear = "Stage01Clear0";
    static constexpr const char* Stage02Tutorial = "Stage02Tutorial0";
    static constexpr const char* Stage02Induce = "Stage02Induce0";
    static constexpr const char* Stage03Tutorial = "Stage03Tutorial0";
    static constexpr const char* Stage04Tutorial = "Stage04Tutorial0";
    static constexpr const char* Ending = "Ending0";
    static constexpr const char* EndingTap = "EndingTap0";
};

}  // namespace Tamsel::Util
