/*
 * Reads an outline of points and splits it into convex pieces, adding the offset only then, so
 * `points` stays as loaded.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/LoadContext.h"
#include "platform/physics/ColliderGeometry.h"

namespace engine {

void PolygonCollider2D::BuildLocalShape(detail::LocalShape& out) const {
    std::vector<Vector2> outline;
    outline.reserve(points.size());
    for (const Vector2& p : points) outline.push_back(p + offset);
    out.polygons = detail::ConvexPieces(std::move(outline));
}

void PolygonCollider2D::Load(const Json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    if (!data.contains("points")) return;
    const Json& pts = data["points"];
    if (!pts.is_array()) {
        ctx.Error("field 'points' must be an array of [x, y] pairs");
        return;
    }
    // Cleared only after the checks above, so a missing or malformed field keeps the outline
    // already there.
    points.clear();
    for (const Json& p : pts) points.push_back(ctx.ReadVector2(p, {}));
}

}  // namespace engine
