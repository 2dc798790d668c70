/*
 * Turns local outlines into world-space Box2D shapes and tests them against points and each other.
 * ConvexPieces cuts an outline into convex counter-clockwise pieces; Build maps such pieces
 * through the object's matrix, has MakePolygon check and fill them, and gathers their bounds. As
 * the vertices are then in world space, the tests hand Box2D identity transforms.
 */
#include "platform/physics/ColliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr float kMinEdge = 1e-6f;
constexpr float kMinArea = 1e-10f;

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a. (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for counter-clockwise outlines; ConvexPieces uses the sign to settle the
// winding.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

bool IsConvexCcw(const std::vector<Vector2>& p) {
    for (size_t i = 0, n = p.size(); i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -kMinArea) return false;
    return true;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a vertex that just
// touches a candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

// Writes the fields directly, which keeps the caller's vertices and their order;
// b2PolygonShape::Set would compute a hull and add a skin radius. When it returns false, out may
// be partly filled.
bool MakePolygon(const Vector2* v, int count, b2PolygonShape& out) {
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    out.m_count = count;
    out.m_radius = 0;  // exact outlines: no skin around the shape
    float area = 0;
    b2Vec2 centroid(0, 0);
    // Areas and centroid are summed relative to the first vertex, which loses less precision far
    // from the world origin; ref is added back at the end.
    const b2Vec2 ref = ToB2(v[0]);
    for (int i = 0; i < count; ++i) {
        b2Vec2 a = ToB2(v[i]);
        b2Vec2 b = ToB2(v[(i + 1) % count]);
        b2Vec2 edge = b - a;
        if (edge.Length() < kMinEdge) return false;
        out.m_vertices[i] = a;
        // Turns the edge clockwise by a right angle, which is outward for counter-clockwise
        // vertices: edge (1, 0) gives normal (0, -1).
        out.m_normals[i] = b2Cross(edge, 1.0f);
        out.m_normals[i].Normalize();
        b2Vec2 e1 = a - ref, e2 = b - ref;
        float tri = 0.5f * b2Cross(e1, e2);
        area += tri;
        centroid += tri * (1.0f / 3.0f) * (e1 + e2);
    }
    // The area is signed, so clockwise vertices are refused along with flat ones.
    if (area <= kMinArea) return false;
    out.m_centroid = (1.0f / area) * centroid + ref;
    return true;
}

std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> p) {
    std::vector<std::vector<Vector2>> out;
    // Drop repeated points (including the closing one).
    std::vector<Vector2> clean;
    for (const Vector2& q : p)
        if (clean.empty() || Vector2::Distance(clean.back(), q) > kMinEdge) clean.push_back(q);
    while (clean.size() > 1 && Vector2::Distance(clean.front(), clean.back()) <= kMinEdge) clean.pop_back();
    if (clean.size() < 3) return out;
    float area = SignedArea(clean);
    if (std::fabs(area) <= kMinArea) return out;
    // From here on the outline is counter-clockwise, which the convexity test and the ear test
    // both assume.
    if (area < 0) std::reverse(clean.begin(), clean.end());
    if (IsConvexCcw(clean) && clean.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        out.push_back(std::move(clean));
        return out;
    }
    // Ear clipping; a self-crossing outline keeps the ears found before it jams.
    std::vector<Vector2> rest = clean;
    // Each pass removes one vertex, a collinear point or the tip of an ear, and then starts over
    // because n and the indices are stale. An L of six corners ends as four triangles.
    while (rest.size() > 3) {
        bool clipped = false;
        for (size_t i = 0, n = rest.size(); i < n; ++i) {
            Vector2 a = rest[(i + n - 1) % n], b = rest[i], c = rest[(i + 1) % n];
            float turn = Cross(a, b, c);
            if (turn <= kMinArea) {
                if (std::fabs(turn) <= kMinArea) {  // collinear middle point: drop it
                    rest.erase(rest.begin() + static_cast<long>(i));
                    clipped = true;
                    break;
                }
                continue;
            }
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                if (InTriangle(rest[j], a, b, c)) ear = false;
            }
            if (!ear) continue;
            out.push_back({a, b, c});
            rest.erase(rest.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > kMinArea) out.push_back(rest);
    return out;
}

void ColliderGeometry::Build(const LocalShape& local, const Affine2D& m) {
    polygons.clear();
    hasCircle = false;
    hasShape = false;
    const float det = m.a * m.d - m.b * m.c;
    // Mirroring turns counter-clockwise into clockwise, so the vertices are read backwards;
    // MakePolygon would refuse them otherwise.
    const bool mirrored = det < 0;
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    auto grow = [&](Vector2 p, float r) {
        lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r)};
        hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r)};
    };
    Vector2 world[b2_maxPolygonVertices];
    for (const auto& piece : local.polygons) {
        int n = static_cast<int>(piece.size());
        if (n < 3 || n > b2_maxPolygonVertices) continue;
        for (int i = 0; i < n; ++i) world[i] = m.Apply(piece[mirrored ? n - 1 - i : i]);
        b2PolygonShape shape;
        if (!MakePolygon(world, n, shape)) continue;
        // Bounds grow only after the piece is accepted, so collapsed pieces don't widen them.
        for (int i = 0; i < n; ++i) grow(world[i], 0);
        polygons.push_back(shape);
    }
    // An object seen edge on (one axis scaled to nothing) has no area, round or not.
    if (local.hasCircle && std::fabs(det) > kMinArea) {
        float sx = std::sqrt(m.a * m.a + m.b * m.b);
        float sy = std::sqrt(m.c * m.c + m.d * m.d);
        // The larger axis scale wins: with a = 2, d = 3 and b = c = 0, a radius of 0.5 becomes
        // 1.5.
        float r = local.radius * std::max(sx, sy);
        if (r > kMinEdge) {
            hasCircle = true;
            circle.m_p = ToB2(m.Apply(local.center));
            circle.m_radius = r;
            grow(FromB2(circle.m_p), r);
        }
    }
    hasShape = hasCircle || !polygons.empty();
    axisBox = false;
    if (hasShape) {
        aabb.lowerBound = ToB2(lo);
        aabb.upperBound = ToB2(hi);
        if (!hasCircle && polygons.size() == 1 && polygons[0].m_count == 4) {
            axisBox = true;
            for (int i = 0; i < 4 && axisBox; ++i) {
                const b2Vec2& v = polygons[0].m_vertices[i];
                // The comparison is exact on purpose: a box turned even slightly fails it and
                // takes the full shape test.
                axisBox = (v.x == lo.x || v.x == hi.x) && (v.y == lo.y || v.y == hi.y);
            }
        }
    }
}

bool ColliderGeometry::TestPoint(Vector2 p) const {
    if (!hasShape) return false;
    b2Vec2 q = ToB2(p);
    if (q.x < aabb.lowerBound.x || q.y < aabb.lowerBound.y || q.x > aabb.upperBound.x || q.y > aabb.upperBound.y)
        return false;
    b2Transform id;
    id.SetIdentity();
    if (hasCircle && circle.TestPoint(id, q)) return true;
    for (const auto& s : polygons)
        if (s.TestPoint(id, q)) return true;
    return false;
}

bool ColliderGeometry::Overlaps(const ColliderGeometry& o) const {
    if (!hasShape || !o.hasShape || !b2TestOverlap(aabb, o.aabb)) return false;
    // The bounds already overlap, and for two unturned boxes that is the whole answer. Touching
    // counts, so boxes sharing just an edge overlap.
    if (axisBox && o.axisBox) return true;
    b2Transform id;
    id.SetIdentity();
    auto test = [&](const b2Shape& a, const b2Shape& b) { return b2TestOverlap(&a, 0, &b, 0, id, id); };
    for (const auto& a : polygons) {
        for (const auto& b : o.polygons)
            if (test(a, b)) return true;
        if (o.hasCircle && test(a, o.circle)) return true;
    }
    if (hasCircle) {
        for (const auto& b : o.polygons)
            if (test(circle, b)) return true;
        if (o.hasCircle && test(circle, o.circle)) return true;
    }
    return false;
}

}  // namespace engine::detail
