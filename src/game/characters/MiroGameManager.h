#pragma once
// Miro's hair makeover: washing with foam and shower, drying with a fast and a
// basic dryer while the wet hair turns back to its dry colour, colouring three
// strands, and dressing Miro in clothes and an accessory before an ending that
// reacts to taps. Everything not overridden here is the makeover machine's.
#include <string>

#include "game/machine/MakeoverFramework.h"

namespace Tamsel::Dev {

class MiroGameManager : public MakeoverFramework {
public:
    /// Opacity of the water drops on the hair in stage 2.
    float waterAlpha = 0;
    /// Horizontal scale of the fast dryer as last seen; a change means it was flipped.
    float fastScale = 0;
    /// Body (clothes) animator of stage 4 and the ending.
    engine::Ref<engine::Animator> m_anim_2;
    /// Accessory animator of stage 4 and the ending.
    engine::Ref<engine::Animator> m_anim_3;
    engine::Ref<engine::GameObject> m_fx_changeItem1;
    engine::Ref<engine::GameObject> m_fx_changeItem2;
    engine::Ref<engine::GameObject> m_fx_miro_out;
    /// One child per clothes look.
    engine::Ref<engine::GameObject> m_clothesParents;
    /// One child per accessory look.
    engine::Ref<engine::GameObject> m_acsrParents;
    /// Suffix of the current clothes look; the animation states are built from it.
    std::string Anim_2_name = "basic";
    /// State played on the accessory animator when the clothes change.
    std::string Anim_3_name = "tap_body_basic";
    std::string Tap = "tap_";
    std::string Tap_Body = "tap_body_";

    void InitGame() override;
    engine::Routine StartMotion(engine::Vector3 pos) override;
    void AwakeStage01() override;
    void AwakeStage02() override;
    void AwakeStage03() override;
    void AwakeStage04() override;
    void Ending() override;
    void Update02Exception() override;
    void CharacterSpwanEvent() override;
    void NextMotion() override;
    void NextProcess() override;
    void WashStep01Exception() override;
    void WashStep02Exception() override;
    void Dry(const std::string& name) override;
    void DryAnimationStart() override;
    void DryAnimationEnd() override;
    void OnColorButton(ButtonInfo& btn) override;
    void ItemBtnAction(ButtonInfo& btn) override;
    /// The machine's stage 3, then the chosen colour of the strand in hand marked on its button.
    void UpdateStage03() override;
    /// The chosen clothes and accessory marked on their buttons.
    void UpdateStage04() override;

    /// Plays animName on the head and body, and on the accessory unless isException asks for Anim_3_name.
    void AnimUpdate(const std::string& animName, float animTime, bool isException);
    /// Fades the water drops and moves the hair from its wet to its dry colour with the bar.
    void MiroStateUpdate();
    /// Fills the bar while the fast dryer blows: the whole bar in 7 s.
    engine::Routine FastDryTrigger();
    /// Shows child `index` of `parent` (one look) and hides its siblings.
    engine::Routine ItemOneUpdate(int index, bool accessory);
    /// A tap in the ending cuts the previous reaction short and starts a new one.
    void EndingTouch(TouchInfo touch);

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void MoveCharacter(engine::Vector3 p);
    /// Shows the child "chosen" of the list button that is the choice of `page`, hides the others'.
    static void MarkChosen(engine::GameObject* list, int page);
    /// Tool i of the stage, or null.
    TouchReciever* ToolAt(int i) const;
};

}  // namespace Tamsel::Dev
