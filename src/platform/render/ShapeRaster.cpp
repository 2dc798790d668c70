/*
 * Builds shape outlines and turns them into per-pixel coverage. Path stores each outline as cubic
 * segments, Flatten cuts those into polylines, and StrokePolyline widens a polyline into
 * overlapping pieces. CoverageRaster then adds the edges of polygons to a grid as signed changes
 * along each row, which Resolve sums from left to right. Since overlapping pieces only unite when
 * they are wound alike, stroke pieces are emitted with positive signed area.
 */
#include "platform/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace engine::shape {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// Control distance of a cubic quarter circle.
constexpr float kKappa = 0.5522847498f;

float Length(Vec2f v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2f Lerp(Vec2f a, Vec2f b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Shoelace sum: positive for a contour that runs clockwise on screen, as y points down. The unit
// square (0,0), (1,0), (1,1), (0,1) gives (0 + 1 + 1 + 0) / 2 = 1. An empty polyline gives 0.
float SignedArea(const Polyline& p) {
    double a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2f& u = p[i];
        const Vec2f& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

}  // namespace

Path::SubPath& Path::Sub() {
    if (m_subs.empty()) MoveTo(m_current);
    return m_subs.back();
}

void Path::MoveTo(Vec2f p) {
    m_subs.push_back({p, {}, false});
    m_current = p;
}

void Path::LineTo(Vec2f p) {
    Sub().segments.push_back({m_current, p, p});
    m_current = p;
}

// Raises the quadratic to an equal cubic by placing both controls two thirds of the way from the
// ends to c. From 0 to 6 with c at 3, they land on 2 and 4.
void Path::QuadTo(Vec2f c, Vec2f p) {
    const Vec2f p0 = m_current;
    CubicTo(p0 + (c - p0) * (2.0f / 3.0f), p + (c - p) * (2.0f / 3.0f), p);
}

void Path::CubicTo(Vec2f c1, Vec2f c2, Vec2f p) {
    Sub().segments.push_back({c1, c2, p});
    m_current = p;
}

// Also moves the current point back to the subpath's start, from which relative path data after a
// Z is measured.
void Path::Close() {
    if (m_subs.empty()) return;
    m_subs.back().closed = true;
    m_current = m_subs.back().start;
}

void Path::AddRect(RectF r) {
    MoveTo({r.x, r.y});
    LineTo({r.Right(), r.y});
    LineTo({r.Right(), r.Bottom()});
    LineTo({r.x, r.Bottom()});
    Close();
}

void Path::AddRoundedRect(RectF r, const float radii[4]) {
    const float lim = std::max(0.0f, std::min(r.w, r.h) * 0.5f);
    const float tl = std::clamp(radii[0], 0.0f, lim), tr = std::clamp(radii[1], 0.0f, lim);
    const float br = std::clamp(radii[2], 0.0f, lim), bl = std::clamp(radii[3], 0.0f, lim);
    const float x0 = r.x, y0 = r.y, x1 = r.Right(), y1 = r.Bottom();
    // A corner curve starts a full radius from the corner and its control must lie kappa times the
    // radius further on, which leaves 1 - kappa, about 0.448 of the radius, from control to
    // corner.
    const float k = 1.0f - kKappa;
    MoveTo({x0 + tl, y0});
    LineTo({x1 - tr, y0});
    if (tr > 0) CubicTo({x1 - tr * k, y0}, {x1, y0 + tr * k}, {x1, y0 + tr});
    LineTo({x1, y1 - br});
    if (br > 0) CubicTo({x1, y1 - br * k}, {x1 - br * k, y1}, {x1 - br, y1});
    LineTo({x0 + bl, y1});
    if (bl > 0) CubicTo({x0 + bl * k, y1}, {x0, y1 - bl * k}, {x0, y1 - bl});
    LineTo({x0, y0 + tl});
    if (tl > 0) CubicTo({x0, y0 + tl * k}, {x0 + tl * k, y0}, {x0 + tl, y0});
    Close();
}

void Path::AddEllipse(Vec2f c, Vec2f r) {
    const float kx = r.x * kKappa, ky = r.y * kKappa;
    MoveTo({c.x + r.x, c.y});
    CubicTo({c.x + r.x, c.y + ky}, {c.x + kx, c.y + r.y}, {c.x, c.y + r.y});
    CubicTo({c.x - kx, c.y + r.y}, {c.x - r.x, c.y + ky}, {c.x - r.x, c.y});
    CubicTo({c.x - r.x, c.y - ky}, {c.x - kx, c.y - r.y}, {c.x, c.y - r.y});
    CubicTo({c.x + kx, c.y - r.y}, {c.x + r.x, c.y - ky}, {c.x + r.x, c.y});
    Close();
}

void Path::AddArc(Vec2f c, Vec2f r, float startDeg, float endDeg, bool moveFirst) {
    const float sweep = endDeg - startDeg;
    // At most 90 degrees per cubic, as longer arcs drift from the ellipse. A sweep of 270 gives 3
    // pieces; the small subtraction keeps rounding noise just above a multiple of 90 from adding
    // another.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0f - 1e-4f)));
    const float step = sweep / static_cast<float>(pieces) * kPi / 180.0f;
    float a0 = startDeg * kPi / 180.0f;
    const Vec2f first{c.x + r.x * std::cos(a0), c.y + r.y * std::sin(a0)};
    if (moveFirst)
        MoveTo(first);
    else
        LineTo(first);
    // Carries the sign of the sweep, so the tangent steps below also point the right way for an
    // arc that runs backwards. For 90 degrees it is about 0.5523, the same as kKappa.
    const float k = 4.0f / 3.0f * std::tan(step / 4.0f);
    for (int i = 0; i < pieces; ++i) {
        const float a1 = a0 + step;
        const Vec2f p0{c.x + r.x * std::cos(a0), c.y + r.y * std::sin(a0)};
        const Vec2f p3{c.x + r.x * std::cos(a1), c.y + r.y * std::sin(a1)};
        const Vec2f t0{-r.x * std::sin(a0), r.y * std::cos(a0)};
        const Vec2f t1{-r.x * std::sin(a1), r.y * std::cos(a1)};
        CubicTo(p0 + t0 * k, p3 - t1 * k, p3);
        a0 = a1;
    }
}

void Path::AddPoints(const std::vector<Vec2f>& pts, bool closed, bool smooth) {
    if (pts.empty()) return;
    MoveTo(pts[0]);
    const std::size_t n = pts.size();
    if (!smooth || n < 3) {
        for (std::size_t i = 1; i < n; ++i) LineTo(pts[i]);
    } else {
        // Neighbour lookup past the ends: a closed curve wraps, so -1 is the last point, while an
        // open one repeats its end point.
        auto at = [&](std::ptrdiff_t i) -> Vec2f {
            if (closed) return pts[static_cast<std::size_t>((i % static_cast<std::ptrdiff_t>(n) + n) % n)];
            return pts[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
        };
        const std::ptrdiff_t segs = closed ? static_cast<std::ptrdiff_t>(n) : static_cast<std::ptrdiff_t>(n) - 1;
        for (std::ptrdiff_t i = 0; i < segs; ++i) {
            const Vec2f p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            // Each inner control is offset by a sixth of the chord between the neighbours, the
            // Bezier form of a Catmull-Rom segment, so adjacent segments share a tangent at their
            // common point.
            CubicTo(p1 + (p2 - p0) * (1.0f / 6.0f), p2 - (p3 - p1) * (1.0f / 6.0f), p2);
        }
    }
    if (closed) Close();
}

void Path::Transform(const PixelTransform& m) {
    for (auto& s : m_subs) {
        s.start = m.Apply(s.start);
        for (auto& g : s.segments) {
            g.c1 = m.Apply(g.c1);
            g.c2 = m.Apply(g.c2);
            g.p = m.Apply(g.p);
        }
    }
    m_current = m.Apply(m_current);
}

// A cubic stays within the hull of its controls, so this box encloses the curves but can be larger
// than them. An empty path gives a zero rectangle.
RectF Path::ControlBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Vec2f p) {
        if (!any) {
            x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    for (const auto& s : m_subs) {
        add(s.start);
        for (const auto& g : s.segments) add(g.c1), add(g.c2), add(g.p);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Path::Flat> Path::Flatten(float tolerance) const {
    std::vector<Flat> out;
    for (const auto& s : m_subs) {
        Flat f{{s.start}, s.closed};
        Vec2f p0 = s.start;
        for (const auto& g : s.segments) {
            // Largest second difference of the controls. A chord over 1/n of the curve strays by
            // at most 0.75 * dd / n^2, so dd = 10 with a tolerance of 0.1 needs sqrt(75) = 8.7,
            // hence 9 pieces.
            const float dd = std::max(Length(p0 - g.c1 * 2.0f + g.c2), Length(g.c1 - g.c2 * 2.0f + g.p));
            const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75f * dd / tolerance))), 1, 512);
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n), u = 1.0f - t;
                const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                const Vec2f q{b0 * p0.x + b1 * g.c1.x + b2 * g.c2.x + b3 * g.p.x,
                              b0 * p0.y + b1 * g.c1.y + b2 * g.c2.y + b3 * g.p.y};
                if (Length(q - f.points.back()) > 1e-4f) f.points.push_back(q);
            }
            p0 = g.p;
        }
        // The closing edge is implied, so a last point that repeats the first is dropped.
        if (f.closed && f.points.size() > 1 && Length(f.points.back() - f.points.front()) <= 1e-4f) f.points.pop_back();
        out.push_back(std::move(f));
    }
    return out;
}

Polyline CirclePolygon(Vec2f c, float radius) {
    int n = 8;
    // Chooses n so that the middle of each side lies within 0.1 of the circle, up to the cap of
    // 256: radius 10 gives pi / acos(0.99) = 22.2, so 23 sides. At 0.2 or less the fixed 8 sides
    // are used.
    if (radius > 0.2f) n = std::clamp(static_cast<int>(std::ceil(kPi / std::acos(1.0f - 0.1f / radius))), 8, 256);
    Polyline p;
    p.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    return p;
}

void StrokePolyline(const Polyline& in, const std::vector<float>& halfIn, bool closed, Cap cap,
                    std::vector<Polyline>& out) {
    // Coincident points have no direction; drop them (keeping the wider half width).
    Polyline pts;
    std::vector<float> half;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float h = i < halfIn.size() ? halfIn[i] : (halfIn.empty() ? 0.5f : halfIn.back());
        if (!pts.empty() && Length(in[i] - pts.back()) < 1e-3f) {
            half.back() = std::max(half.back(), h);
            continue;
        }
        pts.push_back(in[i]);
        half.push_back(h);
    }
    if (closed && pts.size() > 2 && Length(pts.back() - pts.front()) < 1e-3f) {
        pts.pop_back();
        half.pop_back();
    }
    const std::size_t n = pts.size();
    if (n == 0) return;
    // All points coincide, so there is no direction to widen along; a round cap still leaves a
    // dot.
    if (n == 1) {
        if (cap == Cap::Round && half[0] > 0) out.push_back(CirclePolygon(pts[0], half[0]));
        return;
    }
    auto positive = [&out](Polyline p) {
        if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
        out.push_back(std::move(p));
    };
    const std::size_t segs = closed ? n : n - 1;
    auto normal = [&](std::size_t i) {
        const Vec2f d = pts[(i + 1) % n] - pts[i];
        const float len = Length(d);
        return Vec2f{-d.y / len, d.x / len};
    };
    for (std::size_t i = 0; i < segs; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vec2f nn = normal(i);
        const float h0 = half[i], h1 = half[j];
        if (h0 <= 0 && h1 <= 0) continue;
        positive({pts[i] + nn * h0, pts[j] + nn * h1, pts[j] - nn * h1, pts[i] - nn * h0});
    }
    // Joins: a bevel is indistinguishable from a round join at the small turns of
    // flattened curves and costs far fewer edges.
    for (std::size_t i = 0; i < n; ++i) {
        const bool interior = closed || (i > 0 && i + 1 < n);
        if (!interior || half[i] <= 0) continue;
        const Vec2f n0 = normal((i + n - 1) % n), n1 = normal(i);
        const float cosTurn = n0.x * n1.x + n0.y * n1.y;
        // Below a turn of about 20 degrees (cosine 0.94) a triangle is added on each side, which
        // saves finding out which side is the outer one.
        if (cosTurn > 0.94f) {
            const Vec2f p = pts[i];
            const float h = half[i];
            positive({p, p + n0 * h, p + n1 * h});
            positive({p, p - n0 * h, p - n1 * h});
        } else {
            out.push_back(CirclePolygon(pts[i], half[i]));
        }
    }
    if (!closed && cap == Cap::Round) {
        if (half[0] > 0) out.push_back(CirclePolygon(pts[0], half[0]));
        if (half[n - 1] > 0) out.push_back(CirclePolygon(pts[n - 1], half[n - 1]));
    }
}

// Two spare cells per row: an edge at x = m_w writes its changes to cells m_w and m_w + 1, which
// would otherwise spill into the next row.
CoverageRaster::CoverageRaster(int width, int height)
    : m_w(std::max(1, width)), m_h(std::max(1, height)), m_stride(m_w + 2),
      m_acc(static_cast<std::size_t>(m_stride) * m_h, 0.0f) {
    // Minimum above maximum marks the grid as untouched, so Resolve returns at once.
    m_minY = m_minX = 1 << 30;
    m_maxY = m_maxX = -1;
}

void CoverageRaster::AddPolygon(const Polyline& pts) {
    for (std::size_t i = 0, n = pts.size(); i < n && n >= 3; ++i) Line(pts[i], pts[(i + 1) % n]);
}

void CoverageRaster::AddPositive(const Polyline& pts) {
    if (SignedArea(pts) >= 0) {
        AddPolygon(pts);
    } else {
        Polyline r(pts.rbegin(), pts.rend());
        AddPolygon(r);
    }
}

void CoverageRaster::Line(Vec2f a, Vec2f b) {
    if (a.y == b.y) return;
    const float fh = static_cast<float>(m_h), fw = static_cast<float>(m_w);
    if ((a.y <= 0 && b.y <= 0) || (a.y >= fh && b.y >= fh)) return;
    // Split where the segment leaves [0, w]; outside parts slide onto the border,
    // where they still carry their winding into the row.
    float ts[4] = {0, 0, 0, 1};
    int nt = 1;
    // For a segment from (-5, 0) to (5, 10), the crossing of x = 0 is at t = 0.5: the first half
    // becomes a vertical edge on the border from y 0 to 5, and the rest stays as it is.
    for (float X : {0.0f, fw})
        if ((a.x - X) * (b.x - X) < 0) ts[nt++] = (X - a.x) / (b.x - a.x);
    ts[nt++] = 1.0f;
    // At most two crossings: order them by hand.
    if (nt == 4 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    for (int i = 0; i + 1 < nt; ++i) {
        Vec2f p = Lerp(a, b, ts[i]), q = Lerp(a, b, ts[i + 1]);
        if (i == 0) p = a;
        if (i + 2 == nt) q = b;
        p.x = std::clamp(p.x, 0.0f, fw);
        q.x = std::clamp(q.x, 0.0f, fw);
        LineInside(p, q);
    }
}

void CoverageRaster::LineInside(Vec2f a, Vec2f b) {
    if (a.y == b.y) return;
    // Edges are walked downwards; dir keeps the original direction as the sign of the winding.
    float dir = 1.0f;
    if (a.y > b.y) {
        std::swap(a, b);
        dir = -1.0f;
    }
    const float dxdy = (b.x - a.x) / (b.y - a.y);
    const int y0 = std::max(0, static_cast<int>(std::floor(a.y)));
    const int y1 = std::min(m_h, static_cast<int>(std::ceil(b.y)));
    if (y0 >= y1) return;
    m_minY = std::min(m_minY, y0);
    m_maxY = std::max(m_maxY, y1 - 1);
    for (int y = y0; y < y1; ++y) {
        const float ya = std::max(static_cast<float>(y), a.y), yb = std::min(static_cast<float>(y + 1), b.y);
        if (yb <= ya) continue;
        const float d = (yb - ya) * dir;
        const float xa = a.x + (ya - a.y) * dxdy, xb = a.x + (yb - a.y) * dxdy;
        const float x0 = std::clamp(std::min(xa, xb), 0.0f, static_cast<float>(m_w));
        const float x1 = std::clamp(std::max(xa, xb), 0.0f, static_cast<float>(m_w));
        float* row = m_acc.data() + static_cast<std::size_t>(y) * m_stride;
        const int x0i = static_cast<int>(std::floor(x0));
        const float x1c = std::ceil(x1);
        const int x1i = static_cast<int>(x1c);
        if (x1i <= x0i + 1) {
            // The edge stays in one pixel column, so the mean x splits the change: with x from 2.2
            // to 2.6, cell 2 gets 0.6 of d and cell 3 the other 0.4. From cell 3 on, the running
            // sum holds the full d.
            const float xm = 0.5f * (x0 + x1) - static_cast<float>(x0i);
            row[x0i] += d * (1.0f - xm);
            row[x0i + 1] += d * xm;
            m_minX = std::min(m_minX, x0i);
            m_maxX = std::max(m_maxX, x0i + 1);
        } else {
            // The edge spans several columns, and the shares added to the cells sum to d. From x
            // 1.5 to 3.5, s is 0.5 and a0 and am are 0.0625, so cells 1 to 4 get 0.0625, 0.4375,
            // 0.4375 and 0.0625 of d.
            const float s = 1.0f / (x1 - x0);
            const float x0f = x0 - static_cast<float>(x0i);
            const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
            const float x1f = x1 - x1c + 1.0f;
            const float am = 0.5f * s * x1f * x1f;
            row[x0i] += d * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += d * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                row[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += d * (1.0f - a2 - am);
            }
            row[x1i] += d * am;
            m_minX = std::min(m_minX, x0i);
            m_maxX = std::max(m_maxX, x1i);
        }
    }
}

}  // namespace engine::shape
