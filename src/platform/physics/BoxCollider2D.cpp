/*
 * Builds a box as one four-cornered local polygon, wound counter-clockwise as
 * ColliderGeometry::Build needs, and reads its size after the base fields.
 */
#include "platform/physics/BoxCollider2D.h"

#include <algorithm>

#include "platform/LoadContext.h"
#include "platform/physics/ColliderGeometry.h"

namespace engine {

void BoxCollider2D::BuildLocalShape(detail::LocalShape& out) const {
    Vector2 h{size.x / 2, size.y / 2};
    // Size {2, 1} at offset zero gives (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5).
    out.polygons.push_back({offset + Vector2{-h.x, -h.y}, offset + Vector2{h.x, -h.y}, offset + Vector2{h.x, h.y},
                            offset + Vector2{-h.x, h.y}});
    // A box given a negative size is the same box.
    if (size.x * size.y < 0) std::reverse(out.polygons.back().begin(), out.polygons.back().end());
}

void BoxCollider2D::Load(const Json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    if (data.contains("size")) size = ctx.ReadVector2(data["size"], size);
}

}  // namespace engine
