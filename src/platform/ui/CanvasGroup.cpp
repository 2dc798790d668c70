/*
 * Reads the settings of both components from scene data; each read passes the member's present
 * value as the fallback, so a key left out keeps the default.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/LoadContext.h"

namespace engine {

void CanvasGroup::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    alpha = ctx.Get<float>(data, "alpha", alpha);
    interactable = ctx.Get<bool>(data, "interactable", interactable);
    blocksRaycasts = ctx.Get<bool>(data, "blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = ctx.Get<bool>(data, "ignoreParentGroups", ignoreParentGroups);
}

void Mask::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    showMaskGraphic = ctx.Get<bool>(data, "showMaskGraphic", showMaskGraphic);
}

}  // namespace engine
