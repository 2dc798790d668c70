#pragma once
// A draggable tool of the washing and drying stages. The stage machine reads
// its level when it wires the drying tools; picking the tool up and dropping
// it arrive with the tool stages. Template fields: "m_glow", "m_particle",
// "m_changeObj" (object references), "toolLevel".
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace Tamsel::Dev {

class ToolObject : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_glow;
    engine::Ref<engine::GameObject> m_particle;
    engine::Ref<engine::GameObject> m_changeObj;
    /// The tool is being held.
    bool isTouched = false;
    /// 0 for a basic tool; above 0 marks a special one.
    int32_t toolLevel = 0;
    /// Local position at creation, where the tool goes back after a drag.
    engine::Vector3 posi{};

    /// Marks the tool held; always true.
    bool OnDragImage();
    /// Hides the first-use highlights and shows the in-use look.
    void OnPickUp();
    /// Lets go: back to where the tool was created, normal look.
    void OnEndDrag();

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
