#pragma once
// Geometry behind shape sprites (internal to the renderer): paths of cubic
// segments, their flattening into polylines, strokes built as unions of
// positively wound pieces, and an exact-area coverage rasterizer.
//
// The rasterizer accumulates signed area per pixel and resolves it with one
// running sum per row (the approach of several well-known font rasterizers),
// so anti-aliasing is exact for each polygon edge. Coverage is the absolute
// winding clamped to 1: pieces wound the same way unite, a contour wound the
// other way inside another cuts a hole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace engine::shape {

using Polyline = std::vector<Vec2f>;

/// A path in one coordinate space: subpaths of cubic segments (lines are cubics
/// whose controls sit on their ends).
class Path {
public:
    struct Segment {
        Vec2f c1, c2, p;
    };
    struct SubPath {
        Vec2f start;
        std::vector<Segment> segments;
        bool closed = false;
    };

    void MoveTo(Vec2f p);
    void LineTo(Vec2f p);
    void QuadTo(Vec2f c, Vec2f p);
    void CubicTo(Vec2f c1, Vec2f c2, Vec2f p);
    void Close();
    /// Current point (the last end point, or the subpath start).
    Vec2f Current() const { return m_current; }
    bool Empty() const { return m_subs.empty(); }

    void AddRect(RectF r);
    /// Corner radii clockwise from top-left; each is limited to half the shorter side.
    void AddRoundedRect(RectF r, const float radii[4]);
    void AddEllipse(Vec2f centre, Vec2f radii);
    /// Elliptic arc from `startDeg` to `endDeg` (0 = +x, 90 = down), as an open subpath.
    void AddArc(Vec2f centre, Vec2f radii, float startDeg, float endDeg, bool moveFirst = true);
    /// Points joined by straight lines, or by a Catmull-Rom curve through them when `smooth`.
    void AddPoints(const std::vector<Vec2f>& pts, bool closed, bool smooth);

    /// Applies `m` to every point (cubics stay cubics under affine maps).
    void Transform(const PixelTransform& m);
    /// Bounds of all points including control points.
    RectF ControlBounds() const;
    const std::vector<SubPath>& SubPaths() const { return m_subs; }

    /// Polylines of every subpath; curves are split finely enough for `tolerance` pixels.
    struct Flat {
        Polyline points;
        bool closed;
    };
    std::vector<Flat> Flatten(float tolerance = 0.1f) const;

private:
    SubPath& Sub();
    std::vector<SubPath> m_subs;
    Vec2f m_current{};
};

enum class Cap { Butt, Round };

/// Builds the stroke of a polyline as polygons (all wound the same way);
/// `halfWidths` holds one half width per point.
void StrokePolyline(const Polyline& pts, const std::vector<float>& halfWidths, bool closed, Cap cap,
                    std::vector<Polyline>& out);
/// A circle polygon fine enough for `radius` pixels.
Polyline CirclePolygon(Vec2f c, float radius);

/// Exact-area coverage of polygons on a w x h grid.
class CoverageRaster {
public:
    CoverageRaster(int width, int height);
    /// Adds a closed polygon as it is wound.
    void AddPolygon(const Polyline& pts);
    /// Adds a closed polygon wound positively, so that it unites with its neighbours.
    void AddPositive(const Polyline& pts);
    /// Calls fn(x, y, coverage 0..1) for every covered pixel, then resets the grid.
    template <class F>
    void Resolve(F&& fn);
    bool Touched() const { return m_minY <= m_maxY; }

private:
    void Line(Vec2f a, Vec2f b);
    void LineInside(Vec2f a, Vec2f b);
    int m_w, m_h, m_stride;
    std::vector<float> m_acc;
    int m_minY, m_maxY, m_minX, m_maxX;
};

template <class F>
void CoverageRaster::Resolve(F&& fn) {
    if (!Touched()) return;
    for (int y = m_minY; y <= m_maxY; ++y) {
        float* row = m_acc.data() + static_cast<std::size_t>(y) * m_stride;
        float sum = 0.0f;
        for (int x = m_minX; x <= m_maxX; ++x) {
            sum += row[x];
            row[x] = 0.0f;
            if (x >= m_w) continue;
            const float c = std::min(1.0f, std::fabs(sum));
            if (c > 1.0f / 1024.0f) fn(x, y, c);
        }
    }
    m_minY = m_minX = 1 << 30;
    m_maxY = m_maxX = -1;
}

}  // namespace engine::shape
