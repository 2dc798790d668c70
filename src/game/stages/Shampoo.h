#pragma once
// A foam tool: while it is dragged, a few foam pieces jump to random spots of
// its foam area every frame. Template fields: "bubbles" (object references),
// "x", "y" (centre of the foam area, tool space), "random" (half-width).
#include <vector>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace Tamsel::Dev {

class Shampoo : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> bubbles;
    /// The last position handed to a foam piece.
    engine::Vector3 m_bubblePosition{};
    float x = 0;
    float y = 0;
    float random = 0;

    /// Moves 4 or 5 randomly picked foam pieces to random points of the foam area.
    void BubblesSpwan();

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
