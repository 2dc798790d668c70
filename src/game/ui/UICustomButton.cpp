/*
 * Lets the base button handle the pointer first, then makes a second transition that overrides the
 * look the base chose.
 */
#include "game/ui/UICustomButton.h"

#include "platform/GameObject.h"
#include "platform/ui/Image.h"

namespace Tamsel::Dev {

void UICustomButton::OnPointerEnter(engine::PointerEventData& e) {
    Button::OnPointerEnter(e);
    if (IsPressed()) DoStateTransition(SelectionState::Pressed, true);
}

void UICustomButton::OnPointerExit(engine::PointerEventData& e) {
    Button::OnPointerExit(e);
    // Applied without asking IsPressed, so the normal look wins even while the press goes on.
    DoStateTransition(SelectionState::Normal, true);
}

void UICustomButton::CreateEventTrigger() {}

void UICustomButton::OnEventTriggerCallback() {
    if (auto* image = GetComponent<engine::Image>()) image->SetNativeSize();
}

}  // namespace Tamsel::Dev
