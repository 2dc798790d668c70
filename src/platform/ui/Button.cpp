/*
 * Turns a left click or a direct Press call into onClick, provided the button is active and
 * interactable at that moment.
 */
#include "platform/ui/Button.h"

#include "platform/LoadContext.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::Load(const Json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    onClick.LoadField(data, "onClick", ctx);
}

}  // namespace engine
