#include "game/machine/TutorialTouch.h"

#include "game/machine/MakeoverFramework.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"

namespace Tamsel::Dev {

void TutorialTouch::Awake() {
    m_main = nullptr;
    if (engine::GameObject* manager = engine::GameObject::Find("GameManager"))
        m_main = manager->GetComponent<MakeoverFramework>();
    m_pointPosition = {150, -150, 0};
    engine::Transform& t = transform();
    m_UpFinger = t.childCount() > 0 ? &t.GetChild(0)->gameObject() : nullptr;
    m_DownFinger = t.childCount() > 1 ? &t.GetChild(1)->gameObject() : nullptr;
}

void TutorialTouch::TutorialStop() {
    if (m_UpFinger) m_UpFinger->SetActive(false);
    if (m_DownFinger) m_DownFinger->SetActive(false);
}

void TutorialTouch::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_pointPosition")) m_pointPosition = ctx.ReadVector3(data["m_pointPosition"], m_pointPosition);
}

}  // namespace Tamsel::Dev
