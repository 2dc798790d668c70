#include "game/machine/ToolObject.h"

#include "platform/LoadContext.h"
#include "platform/Transform.h"

namespace Tamsel::Dev {

void ToolObject::Awake() {
    isTouched = false;
    posi = transform().localPosition();
}

void ToolObject::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_glow")) ctx.Reference(data["m_glow"], m_glow);
    if (data.contains("m_particle")) ctx.Reference(data["m_particle"], m_particle);
    if (data.contains("m_changeObj")) ctx.Reference(data["m_changeObj"], m_changeObj);
    toolLevel = ctx.Get<int32_t>(data, "toolLevel", toolLevel);
}

}  // namespace Tamsel::Dev
