// Picking a tool up and letting it go (the dragging itself is the framework's).
#include "game/machine/ToolObject.h"

#include "platform/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace Tamsel::Dev {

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
