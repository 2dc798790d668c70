#pragma once
// A button whose pressed look follows the finger at once: sliding back onto
// it while still pressing shows the pressed look without a fade, sliding off
// shows the normal look at once.
#include "platform/ui/Button.h"

namespace Tamsel::Dev {

class UICustomButton : public engine::Button {
public:
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;

    /// Does nothing.
    void CreateEventTrigger();
    /// Sizes the button's image to the image's native size.
    void OnEventTriggerCallback();
};

}  // namespace Tamsel::Dev
