#pragma once
// Small value types of the 2D renderer: colours, points, rectangles and
// affine transforms. Pixel space is y-down with the origin at the top-left
// corner; pixel (x, y) covers [x, x+1) x [y, y+1), its centre is (x+0.5, y+0.5).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace engine {

/// An 8-bit colour with straight (not premultiplied) alpha, as authors write it.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr bool operator==(const Rgba&) const = default;
    static constexpr Rgba White() { return {255, 255, 255, 255}; }
    static constexpr Rgba Black() { return {0, 0, 0, 255}; }
    static constexpr Rgba Transparent() { return {0, 0, 0, 0}; }
};

/// Parses "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a basic colour name
/// ("red", "white", "magenta", ...); false leaves `out` untouched.
bool ParseHtmlColor(std::string_view text, Rgba& out);

struct Vec2f {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2f&) const = default;
    constexpr Vec2f operator+(Vec2f o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2f operator-(Vec2f o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2f operator*(float s) const { return {x * s, y * s}; }
};

/// Integer rectangle, half-open: covers [x, x+w) x [y, y+h).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    constexpr bool operator==(const PixelRect&) const = default;
    constexpr bool Empty() const { return w <= 0 || h <= 0; }
    constexpr int Right() const { return x + w; }
    constexpr int Bottom() const { return y + h; }
    constexpr bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    constexpr PixelRect Intersect(const PixelRect& o) const {
        const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const int x1 = std::min(Right(), o.Right()), y1 = std::min(Bottom(), o.Bottom());
        if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RectF&) const = default;
    constexpr float Right() const { return x + w; }
    constexpr float Bottom() const { return y + h; }
};

/// Which edges of a drawn quad are anti-aliased (the others cut at pixel centres
/// so that pieces sharing an edge, like 9-slice cells, meet without seams).
enum EdgeFlags : unsigned {
    kEdgeLeft = 1,
    kEdgeTop = 2,
    kEdgeRight = 4,
    kEdgeBottom = 8,
    kEdgeNone = 0,
    kEdgeAll = 15,
};

/// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct PixelTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr PixelTransform Identity() { return {}; }
    static constexpr PixelTransform Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr PixelTransform Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Rotation by `degrees`; positive turns clockwise on the y-down screen.
    static PixelTransform Rotate(float degrees) {
        const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
        // Exact quarter turns keep axis-aligned fast paths reachable.
        double s = std::sin(r), co = std::cos(r);
        if (std::fabs(s) < 1e-12) s = 0;
        if (std::fabs(co) < 1e-12) co = 0;
        return {static_cast<float>(co), static_cast<float>(s), static_cast<float>(-s), static_cast<float>(co), 0, 0};
    }
    /// Translate(pos) * Rotate(deg) * Scale(scale): the usual placement of an object.
    static PixelTransform TRS(Vec2f pos, float degrees, Vec2f scale) {
        return Translate(pos.x, pos.y) * Rotate(degrees) * Scale(scale.x, scale.y);
    }

    /// Composition: (this * o)(p) == this(o(p)).
    constexpr PixelTransform operator*(const PixelTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vec2f Apply(Vec2f p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Applies the linear part only (directions, sizes).
    constexpr Vec2f ApplyVector(Vec2f v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float Determinant() const { return a * d - b * c; }
    /// Inverse map; a singular map yields a map that sends everything to the origin.
    PixelTransform Inverse() const {
        const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
        if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        const double id = 1.0 / det;
        const double na = d * id, nb = -b * id, nc = -c * id, nd = a * id;
        return {static_cast<float>(na), static_cast<float>(nb), static_cast<float>(nc), static_cast<float>(nd),
                static_cast<float>(-(na * tx + nc * ty)), static_cast<float>(-(nb * tx + nd * ty))};
    }
};

}  // namespace engine
