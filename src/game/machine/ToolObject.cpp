#include "game/machine/ToolObject.h"

#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/render/SpriteRenderer.h"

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

// Picking the tool up and letting it go (the dragging itself is the framework's).
bool ToolObject::OnDragImage() {
    isTouched = true;
    return true;
}

void ToolObject::OnPickUp() {
    if (m_glow) m_glow->SetActive(false);
    if (m_particle) m_particle->SetActive(false);
    if (m_changeObj) {
        // The in-use look replaces the tool's own picture while it is held.
        if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->color = {1, 1, 1, 0};
        m_changeObj->SetActive(true);
    }
}

void ToolObject::OnEndDrag() {
    isTouched = false;
    transform().SetLocalPosition(posi);
    if (m_changeObj) {
        if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->color = {1, 1, 1, 1};
        m_changeObj->SetActive(false);
    }
}

}  // namespace Tamsel::Dev
