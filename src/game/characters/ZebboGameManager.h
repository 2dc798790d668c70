#pragma once
// Zebbo's nail makeover: washing with foam and shower, breaking the two layers
// of each of the six nails with a fast and a basic drill, colouring the six
// nails, choosing nail art and an accessory, and an ending with a character of
// its own (loaded while stage 4 is played) dressed in those choices, which
// reacts to taps. Everything not overridden here is the makeover machine's.
//
// Where the ending is concerned this game is stricter than a plain reading of
// its flow: the ending waits for its character rather than showing the
// stage-3 one, a character that cannot be loaded sends the child back to the
// menu with one log line, the tap reactions are wired whether or not an
// ending speech plays, taps go to the receiver named kEndingTouchName on the
// ending character, and every choice index is checked before it is used.
#include <string>

#include "game/machine/MakeoverFramework.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/TwoDimensionalContainer.h"

namespace Tamsel::Dev {

class Container;

class ZebboGameManager : public MakeoverFramework, public DrilGame {
public:
    /// The object of the ending character whose receiver takes the ending taps.
    static constexpr const char* kEndingTouchName = "zebbo_ending_touch";
    /// Key suffix of the ending character (after "zebb_character_").
    static constexpr const char* kEndingKey = "ending";

    /// State played when the washing is done.
    std::string m_zebboHappy = "zebbo_happy";
    /// State played on each ending tap; the ending appends its variant number 1 to 3.
    std::string m_endingTap = "ending_tap_0";
    /// Colour choices made in stage 3.
    int32_t m_colorChoiceCount = 0;

    void InitGame() override;
    void NextProcess() override;
    void CharacterSpwanEvent() override;
    void AwakeStage01() override;
    engine::Routine StartMotion(engine::Vector3 pos) override;
    void WashStep01Exception() override;
    void WashStep02Exception() override;
    void AwakeStage02() override;
    void AwakeStage03() override;
    void OnColorButton(ButtonInfo& btn) override;
    void AwakeStage04() override;
    void ItemBtnAction(ButtonInfo& btn) override;
    void Ending() override;

    /// A nail layer broke under the tool of that name: one twelfth of the bar.
    void Dril(const std::string& toolName) override;
    /// A random first tutorial line of stage 3, then the third one.
    engine::Routine Stage03Speech();
    /// Shows the objects of element `index` of `set` and hides every other element's.
    engine::Routine ItemOneUpdate(int index, std::vector<Element> set);
    /// The ending's effect, second speech and tap wiring, timed after the ending speech.
    engine::Routine ZebboEndingSpeech();
    /// Loads the ending character into m_preLoadNextCharater; nobody awaits it.
    engine::Task<> WaitEndingCharcter();
    /// One ending tap: the effect object, a tap sound and the tap animation start over.
    void EndingTouch();

    /// Where the ending character's load stands (set by WaitEndingCharcter).
    enum class EndingLoad { NotStarted, Loading, Loaded, Failed };
    EndingLoad m_endingLoad = EndingLoad::NotStarted;

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    /// Puts the ending character on stage, dressed from the choices.
    void BuildEnding();
    /// Waits for the ending character's load, then builds the ending or leaves for the menu.
    engine::Routine CorWaitEnding();
    Container* CharacterContainer() const;
    TwoDimensionalContainer* CharacterSets() const;
    /// The canvas on the current stage object's first child goes to the "UI" sorting layer.
    void StageCanvasToUI();
    void SetContainerObject(int index, bool active);
};

}  // namespace Tamsel::Dev
