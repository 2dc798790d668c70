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
    if (data.contains("onClick")) {
        std::string saved = ctx.path();
        ctx.SetPath(saved + "/onClick");
        onClick.Load(data["onClick"], ctx);
        ctx.SetPath(saved);
    }
}

}  // namespace engine
