#pragma once
// A collider's shape in world space as Box2D shapes: convex polygons (3 to 8
// vertices) and at most one circle. Internal to the physics folder.
#include <box2d/box2d.h>

#include <vector>

#include "platform/Math.h"
#include "platform/Transform.h"

namespace engine::detail {

/// A shape in the collider's local space: convex counter-clockwise pieces and/or a circle.
struct LocalShape {
    std::vector<std::vector<Vector2>> polygons;
    bool hasCircle = false;
    Vector2 center{};
    float radius = 0;
};

struct ColliderGeometry {
    std::vector<b2PolygonShape> polygons;
    bool hasCircle = false;
    b2CircleShape circle;
    /// Tight bounds of all pieces; valid only when hasShape.
    b2AABB aabb{};
    bool hasShape = false;
    /// A single polygon that fills its bounds (an unturned box): bounds tests are exact.
    bool axisBox = false;

    /// Rebuilds from a local shape seen through `m`; pieces that collapse are left out.
    void Build(const LocalShape& local, const Affine2D& m);
    bool TestPoint(Vector2 p) const;
    /// Whether any piece of this overlaps any piece of `o`.
    bool Overlaps(const ColliderGeometry& o) const;
};

/// Fills a b2PolygonShape from convex counter-clockwise vertices; false when degenerate.
bool MakePolygon(const Vector2* v, int count, b2PolygonShape& out);
/// Splits a simple polygon (any winding) into convex pieces of at most 8 vertices.
std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> points);

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace engine::detail
