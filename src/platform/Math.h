/*
 * Provides small value types and scalar helpers that work on copies, so results depend only on
 * their arguments; on the vectors, just += and -= modify an operand. Interpolation differs by
 * type: the vector Lerps extrapolate outside 0..1, while Color::Lerp and Mathf::Lerp clamp t.
 * Equality on the value types is exact, and Mathf::Approximately is there for a tolerance on
 * single floats. Random differs from the rest, as its static functions share one generator and
 * depend on call order.
 */
#pragma once
// Small value types of the engine: vectors, colours, rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared, but the other side must be squared
    // too: (3, 4) gives 25 here and 5 from magnitude().
    float sqrMagnitude() const { return x * x + y * y; }
    // Vectors no longer than 1e-6 become zero instead of being divided by a vanishing length, so
    // callers can get a result that is not of unit length.
    Vector2 normalized() const { float m = magnitude(); return m > 1e-6f ? Vector2{x / m, y / m} : Vector2{}; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Conversion works implicitly in both directions, so a Vector3 passed through a Vector2
    // silently comes back with z = 0.
    constexpr operator Vector2() const { return {x, y}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Multiplies component by component: (1, 2, 3) and (4, 5, 6) give (4, 10, 18).
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};

// The default is opaque white, which leaves another colour unchanged under operator*. Neither the
// constructor nor the product clamps channels, so values above 1 survive until something else
// limits them.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        // Keeps the result between the two colours; alpha is blended in the same way as the other
        // channels.
        t = std::clamp(t, 0.f, 1.f);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

/// Parses "#RGB", "#RRGGBB", "#RRGGBBAA" and the named colours the engine knows
/// ("red", "white", ...), as an HTML colour string. False on anything else.
bool TryParseHtmlString(const std::string& text, Color& out);
/// "#RRGGBBAA" upper case.
std::string ToHtmlStringRGBA(const Color& c);

// Stored as a corner and a size, so changing x or y moves the whole rectangle. The xMin and yMin
// names hold for sizes of zero or more; a negative width puts xMax below xMin.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vector2 size() const { return {width, height}; }
    // The lower edges are inside and the upper ones outside, so a point on the border of two
    // adjoining rectangles belongs to one only: x = 10 is outside 0..10 and inside 10..20. A zero
    // width or height contains nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// Requires lo <= hi, since std::clamp is undefined for reversed bounds; the int overload has the
// same condition.
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 instead of dividing by zero. Descending ranges work too: from 10 to 0, the
// value 2.5 gives -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
// Lands exactly on the target instead of overshooting: steps of 3 from 0 to 10 give 3, 6, 9, 10. A
// negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
/// Rounds half to even (the floating-point default): halves spread evenly up and
/// down, so positions rounded every frame do not drift one way.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Follows the same rule as RoundToInt but stays a float: 2.5 gives 2 and 3.5 gives 4.
inline float Round(float v) { return std::nearbyint(v); }
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 near 1000. The tiny floor keeps
    // the strict comparison true for two zeros.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-45f * 8);
}
// Using floor wraps negative input upwards: Repeat(-1, 4) is -1 + 4 = 3. The clamp catches
// rounding just outside the range; length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // Folds a cycle of twice the length into a rise and a fall: with length 3, t = 4 gives 3 - |4
    // - 3| = 2.
    return length - std::fabs(t - length);
}
}  // namespace Mathf

/// The engine's random numbers: seedable so headless runs repeat exactly.
class Random {
public:
    // Restarts the sequence that both Range overloads and value() draw from, so one extra draw
    // anywhere shifts the later results.
    static void InitState(uint32_t seed);
    /// Integer in [minInclusive, maxExclusive).
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();
};

}  // namespace engine
