#pragma once
// The base of the interactive widgets: interactable or not, and a look per
// state (normal, highlighted, pressed, selected, disabled) shown by tinting
// the target graphic or swapping its sprite.
#include <memory>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Sprite;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    /// Seconds a tint takes to change (real time).
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<const Sprite> highlightedSprite;
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> selectedSprite;
    std::shared_ptr<const Sprite> disabledSprite;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    /// The graphic that shows the state; the object's own graphic when unset.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return m_interactable; }
    /// Turning it off also drops the event system's selection of this object.
    void SetInteractable(bool value);
    /// Interactable, and no canvas group above forbids interaction.
    bool IsInteractable() const;
    /// Held down by a pointer right now.
    bool IsPressed() const { return isActiveAndEnabled() && IsInteractable() && m_isPointerDown; }
    bool IsHighlighted() const { return isActiveAndEnabled() && IsInteractable() && m_isPointerInside; }
    SelectionState currentSelectionState() const;

    /// Makes this the event system's selection.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    /// Shows the look of a state; `instant` skips the fade.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState();
    bool isPointerDown() const { return m_isPointerDown; }
    bool isPointerInside() const { return m_isPointerInside; }

private:
    bool m_interactable = true;
    bool m_isPointerDown = false;
    bool m_isPointerInside = false;
    bool m_hasSelection = false;
};

}  // namespace engine
