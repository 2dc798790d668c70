#pragma once
// Reach into a character's parts for the games: its colourable renderers and
// switchable objects. Template fields: "sprites", "objs" (references).
#include <vector>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace Tamsel::Dev {

class Container : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
    std::vector<engine::Ref<engine::GameObject>> objs;

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
