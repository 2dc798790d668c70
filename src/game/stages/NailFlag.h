#pragma once
// The nail game's drill-contact marker: shows its effect while its trigger
// touches any nail (an object with a DrilTrigger). Template field: "particle".
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"

class NailFlag : public engine::Behaviour {
public:
    /// Nails touched now.
    int32_t otherCount = 0;
    engine::Ref<engine::GameObject> particle;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};
