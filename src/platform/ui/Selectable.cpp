/*
 * Turns pointer and selection events into one visible state for a widget. The handlers record
 * flags for pressed, inside and selected, then EvaluateAndTransitionToSelectionState derives the
 * state from them and DoStateTransition applies it as a tint or a sprite. Nothing stores the
 * resulting state; it is worked out again from the flags and the canvas groups whenever it is
 * needed. Enabling applies the look at once, and disabling clears the flags and resets the
 * graphic.
 */
#include "platform/ui/Selectable.h"

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/SpriteAccess.h"

namespace engine {

void Selectable::SetInteractable(bool value) {
    if (m_interactable == value) return;
    // The flag changes before the selection is dropped, so a state evaluated during that call
    // already comes out as Disabled.
    m_interactable = value;
    if (!value)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    EvaluateAndTransitionToSelectionState();
}

// Walks from this object to the root, and one enabled group with interactable off is enough to
// refuse. Disabled groups are skipped entirely, including their ignoreParentGroups.
bool Selectable::IsInteractable() const {
    if (!m_interactable) return false;
    for (Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) stop = true;
        }
        // Tested after the inner loop so that the remaining groups on the same object can still
        // refuse; just the ancestors are cut off.
        if (stop) break;
    }
    return true;
}

// The order of the tests is the priority. A selected widget under the pointer shows Selected, not
// Highlighted, and one held down stays Pressed after the pointer leaves, until the release clears
// the flag.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_isPointerDown) return SelectionState::Pressed;
    if (m_hasSelection) return SelectionState::Selected;
    if (m_isPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Keeps a call made from inside a selection change from starting a second one.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(&gameObject());
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (!gameObject().activeInHierarchy()) return;
    Graphic* g = targetGraphic.get();
    switch (transition) {
        case Transition::None:
            return;
        case Transition::ColorTint: {
            if (!g) return;
            Color c;
            switch (state) {
                case SelectionState::Normal: c = colors.normalColor; break;
                case SelectionState::Highlighted: c = colors.highlightedColor; break;
                case SelectionState::Pressed: c = colors.pressedColor; break;
                case SelectionState::Selected: c = colors.selectedColor; break;
                case SelectionState::Disabled: c = colors.disabledColor; break;
            }
            // The multiplier scales alpha too: 2 turns an alpha of 0.25 into 0.5.
            c = {c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
                 c.a * colors.colorMultiplier};
            g->CrossFadeColor(c, instant ? 0.f : colors.fadeDuration, true, true);
            return;
        }
        case Transition::SpriteSwap: {
            if (!g) return;
            std::shared_ptr<const Sprite> s;
            switch (state) {
                // Normal leaves the pointer null, which removes the override and brings back the
                // graphic's own sprite. A state with no sprite assigned ends the same way. The
                // swap is immediate, so `instant` has no effect here.
                case SelectionState::Normal: break;
                case SelectionState::Highlighted: s = spriteState.highlightedSprite; break;
                case SelectionState::Pressed: s = spriteState.pressedSprite; break;
                case SelectionState::Selected: s = spriteState.selectedSprite; break;
                case SelectionState::Disabled: s = spriteState.disabledSprite; break;
            }
            g->SetOverrideSprite(std::move(s));
            return;
        }
    }
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    if (!isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    if (IsInteractable())
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
    // Recorded even when the widget is not interactable. The state is Disabled for now, but turns
    // to Pressed if interaction is allowed again while the button is still held.
    m_isPointerDown = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    m_isPointerDown = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_isPointerInside = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_isPointerInside = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    m_hasSelection = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_hasSelection = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// OnDisable cleared the selection flag, so it is read back from the event system, which may still
// have this object selected. The look is applied without a fade, so a widget does not appear in
// its old colours and then change.
void Selectable::OnEnable() {
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
        m_hasSelection = true;
    m_isPointerDown = false;
    DoStateTransition(currentSelectionState(), true);
}

// Resets the graphic directly, because DoStateTransition returns early when the object is inactive
// in the hierarchy, which may be why this runs.
void Selectable::OnDisable() {
    m_isPointerDown = false;
    m_isPointerInside = false;
    m_hasSelection = false;
    // Back to the plain look, so that a widget shown again does not keep a pressed tint.
    if (transition == Transition::ColorTint && targetGraphic)
        targetGraphic->CrossFadeColor(Color::white(), 0, true, true);
    else if (transition == Transition::SpriteSwap && targetGraphic)
        targetGraphic->SetOverrideSprite(nullptr);
}

void Selectable::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // Written straight to the field, without a transition; OnEnable shows the matching look.
    m_interactable = ctx.Get<bool>(data, "interactable", m_interactable);
    std::string t = ctx.Get<std::string>(data, "transition", "");
    if (t == "None") transition = Transition::None;
    else if (t == "ColorTint") transition = Transition::ColorTint;
    else if (t == "SpriteSwap") transition = Transition::SpriteSwap;
    if (auto it = data.find("colors"); it != data.end() && it->is_object()) {
        const Json& c = *it;
        // A missing key keeps the current colour, so data can override a single state.
        auto col = [&](const char* key, Color& out) {
            if (c.contains(key)) out = ctx.ReadColor(c[key], out);
        };
        col("normalColor", colors.normalColor);
        col("highlightedColor", colors.highlightedColor);
        col("pressedColor", colors.pressedColor);
        col("selectedColor", colors.selectedColor);
        col("disabledColor", colors.disabledColor);
        colors.colorMultiplier = ctx.Get<float>(c, "colorMultiplier", colors.colorMultiplier);
        colors.fadeDuration = ctx.Get<float>(c, "fadeDuration", colors.fadeDuration);
    }
    if (data.contains("targetGraphic")) ctx.Reference(data["targetGraphic"], targetGraphic);
    if (auto it = data.find("spriteState"); it != data.end() && it->is_object()) {
        const Json& s = *it;
        auto spr = [&](const char* key, std::shared_ptr<const Sprite>& out) {
            if (s.contains(key) && s[key].is_string()) out = LoadUISprite(s[key].get<std::string>(), ctx);
        };
        spr("highlightedSprite", spriteState.highlightedSprite);
        spr("pressedSprite", spriteState.pressedSprite);
        spr("selectedSprite", spriteState.selectedSprite);
        spr("disabledSprite", spriteState.disabledSprite);
    }
}

}  // namespace engine
