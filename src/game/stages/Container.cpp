/*
 * Fills the component's renderer and object lists from template data; a missing key leaves its
 * list as it was.
 */
#include "game/stages/Container.h"

#include "platform/LoadContext.h"

namespace Tamsel::Dev {

void Container::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("sprites")) ctx.ReferenceList(data["sprites"], sprites);
    if (data.contains("objs")) ctx.ReferenceList(data["objs"], objs);
}

}  // namespace Tamsel::Dev
