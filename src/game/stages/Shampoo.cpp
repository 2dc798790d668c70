/*
 * Scatters randomly picked foam pieces around a centre point, in the tool's local space.
 */
#include "game/stages/Shampoo.h"

#include "platform/LoadContext.h"
#include "platform/Transform.h"

namespace Tamsel::Dev {

void Shampoo::BubblesSpwan() {
    // The integer range leaves out its upper bound, which gives 4 or 5 here and a valid index
    // below. The same piece can be picked twice, so fewer pieces may move.
    const int count = engine::Random::Range(4, 6);
    for (int i = 0; i < count; ++i) {
        m_bubblePosition = {x + engine::Random::Range(-random, random), y + engine::Random::Range(-random, random), 0};
        if (bubbles.empty()) continue;
        auto& piece = bubbles[engine::Random::Range(0, static_cast<int>(bubbles.size()))];
        if (piece) piece->transform().SetLocalPosition(m_bubblePosition);
    }
}

void Shampoo::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("bubbles")) ctx.ReferenceList(data["bubbles"], bubbles);
    x = ctx.Get<float>(data, "x", x);
    y = ctx.Get<float>(data, "y", y);
    random = ctx.Get<float>(data, "random", random);
}

}  // namespace Tamsel::Dev
