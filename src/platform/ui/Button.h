#pragma once
// A button: raises onClick when a pointer presses and releases on it.
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    /// Raises onClick when the button is active and interactable.
    void Press();

    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine
