#pragma once
// Tuvi's face makeover: washing with foam and a shower, brushing the teeth with
// an electric and a plain toothbrush until the three germs have left, picking
// the colour of a bath bomb, and choosing an accessory and a face painting
// before an ending in which five bubbles of the bath-bomb colour float up and
// pop under the child's taps. Everything not overridden here is the makeover
// machine's.
#include <cstdint>
#include <string>
#include <vector>

#include "game/machine/MakeoverFramework.h"
#include "game/stages/TwoDimensionalContainer.h"

namespace Tamsel::Dev {

class TuviGameManager : public MakeoverFramework {
public:
    /// The ending's bubble group: the first child of the background.
    engine::Ref<engine::GameObject> m_endingBubble;
    /// Stage 2: the object "germs", whose children are the germs; cleared when stage 2 ends.
    engine::Ref<engine::GameObject> m_germsParent;
    /// Stage 3: colour choices made so far.
    std::int32_t m_colorChoiceCount = 0;
    /// Ending: bubbles popped since the bubble scene last (re)started.
    std::int32_t m_endingCount = 0;
    /// Stage 2: the bar value at which the next germ leaves.
    float m_cleanPer = 0;
    /// Child indexes of the germs still there, in order.
    std::vector<std::int32_t> m_germs{0, 1, 2};
    /// The bubble group's local position when the ending began; the replay starts from it.
    engine::Vector3 endingPos{};

    void InitGame() override;
    void NextProcess() override;
    void CharacterSpwanEvent() override;
    void AwakeStage01() override;
    engine::Routine StartMotion(engine::Vector3 pos) override;
    void WashStep02Exception() override;
    void AwakeStage02() override;
    void Dry(const std::string& name) override;
    engine::Routine BehaviorInduce() override;
    void AwakeStage03() override;
    /// Nothing: this game has no outlines to blink.
    void UpdateStage03() override;
    void OnColorButton(ButtonInfo& btn) override;
    void AwakeStage04() override;
    void ItemBtnAction(ButtonInfo& btn) override;
    void Ending() override;

    /// Switches to the wash look while foam is on, back to the plain one near the end of washing.
    engine::Routine IfBubbleUp();
    /// One of the two stage 3 introductions, to its end.
    engine::Routine Stage03Speech();
    /// Taps at the colour list and, while the child has not chosen, previews the third bath bomb.
    engine::Routine TuviStage03Tutorial();
    /// Shows the objects of element `index` of `set` and hides those of the others (1001: all off).
    engine::Routine ItemOneUpdate(int index, std::vector<Element> set);
    /// The ending dance for as long as the ending speech lasts, then the bubbles.
    engine::Routine EndingMotionWait();
    /// Brings the five bubbles up one by one; `replay` starts the bubble scene again after all popped.
    engine::Routine EndingTap(bool replay);
    /// A bubble's button was pressed: `anim` is that bubble's animator.
    void BubbleTap(engine::Animator* anim);

private:
    void MoveCharacter(engine::Vector3 p);
    TouchReciever* ToolAt(int i) const;
    /// The sprite of the bath-bomb colour chosen in stage 3, or null when none is (or it has no sprite).
    std::shared_ptr<const engine::Sprite> ChosenBubbleSprite() const;
    /// The canvas on the stage object's first child goes in front of the characters.
    void StageCanvasToUI();
    /// Bubble i of the ending's group, or null.
    engine::GameObject* Bubble(int i) const;
};

/// On a bubble's button (its second child): the template wires the button's click to Pop, which
/// hands the bubble's animator to the face game. Template fields: "m_anim", "m_game" (references).
class BubbleButton : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_anim;
    engine::Ref<TuviGameManager> m_game;

    void Pop();
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
