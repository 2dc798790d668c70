#include "platform/render/ShapeSprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/Debug.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShapeRaster.h"
#include "platform/render/TextEngine.h"

namespace engine {
namespace {

using json = nlohmann::json;
using shape::Path;
using shape::Polyline;

constexpr int kMaxCanvas = 4096;

struct DescriptorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one JSON object and remembers which keys were read, so that a misspelt
// key is reported instead of silently drawing something else.
class Fields {
public:
    Fields(const json& j, std::string where) : m_j(j), m_where(std::move(where)) {
        if (!m_j.is_object()) Fail("must be an object");
    }

    [[noreturn]] void Fail(const std::string& msg) const { throw DescriptorError(m_where + ": " + msg); }
    const std::string& Where() const { return m_where; }

    bool Has(const char* key) const { return m_j.contains(key); }
    const json& Raw(const char* key) {
        m_used.insert(key);
        if (!m_j.contains(key)) Fail(fmt::format("missing '{}'", key));
        return m_j.at(key);
    }
    float Num(const char* key) {
        const json& v = Raw(key);
        if (!v.is_number()) Fail(fmt::format("'{}' must be a number", key));
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(fmt::format("'{}' is out of range", key));
        return static_cast<float>(d);
    }
    float Num(const char* key, float def) { return Has(key) ? Num(key) : (m_used.insert(key), def); }
    float Positive(const char* key, float def) {
        const float v = Num(key, def);
        if (v < 0) Fail(fmt::format("'{}' must not be negative", key));
        return v;
    }
    Vec2f Point(const json& v, const std::string& what) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            Fail(fmt::format("'{}' must be [x, y]", what));
        return {v[0].get<float>(), v[1].get<float>()};
    }
    Vec2f Vec(const char* key) { return Point(Raw(key), key); }
    Vec2f Vec(const char* key, Vec2f def) { return Has(key) ? Vec(key) : (m_used.insert(key), def); }
    /// A number n reads as [n, n].
    Vec2f VecOrNum(const char* key) {
        const json& v = Raw(key);
        if (v.is_number()) return {v.get<float>(), v.get<float>()};
        return Point(v, key);
    }
    Vec2f VecOrNum(const char* key, Vec2f def) { return Has(key) ? VecOrNum(key) : (m_used.insert(key), def); }
    std::vector<Vec2f> Points(const char* key) {
        const json& v = Raw(key);
        if (!v.is_array()) Fail(fmt::format("'{}' must be a list of [x, y]", key));
        std::vector<Vec2f> out;
        for (const auto& p : v) out.push_back(Point(p, key));
        return out;
    }
    std::string Str(const char* key) {
        const json& v = Raw(key);
        if (!v.is_string()) Fail(fmt::format("'{}' must be a string", key));
        return v.get<std::string>();
    }
    std::string Str(const char* key, const std::string& def) { return Has(key) ? Str(key) : (m_used.insert(key), def); }
    bool Bool(const char* key, bool def) {
        if (!Has(key)) return def;
        const json& v = Raw(key);
        if (!v.is_boolean()) Fail(fmt::format("'{}' must be true or false", key));
        return v.get<bool>();
    }
    Rgba Color(const char* key) { return ParseColor(Raw(key), key); }
    Rgba ParseColor(const json& v, const std::string& what) const {
        Rgba c;
        if (!v.is_string() || !ParseHtmlColor(v.get<std::string>(), c))
            Fail(fmt::format("'{}' is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")", what));
        return c;
    }
    /// Every key not read yet is an error.
    void Finish() const {
        for (const auto& [key, value] : m_j.items())
            if (!m_used.count(key) && key != "name" && key != "comment") Fail(fmt::format("unknown key '{}'", key));
    }
    void Allow(const char* key) { m_used.insert(key); }

private:
    const json& m_j;
    std::string m_where;
    std::set<std::string, std::less<>> m_used;
};

// --- paint: a solid colour or a gradient over the shape's own bounds ---

struct Paint {
    enum class Kind { None, Solid, Linear, Radial } kind = Kind::None;
    struct Stop {
        float t;
        float r, g, b, a;  // premultiplied, 0..255
    };
    std::vector<Stop> stops;
    float angle = 90.0f;
    Vec2f centre{0.5f, 0.5f};
    float radius = 0.5f;
    std::uint32_t solid = 0;

    static Stop MakeStop(float t, Rgba c) {
        const float a = c.a / 255.0f;
        return {t, c.r * a, c.g * a, c.b * a, static_cast<float>(c.a)};
    }
    std::uint32_t At(float t) const {
        t = std::clamp(t, 0.0f, 1.0f);
        std::size_t i = 0;
        while (i + 1 < stops.size() && stops[i + 1].t < t) ++i;
        const Stop& s0 = stops[i];
        const Stop& s1 = stops[std::min(i + 1, stops.size() - 1)];
        const float span = s1.t - s0.t;
        const float f = span > 1e-6f ? std::clamp((t - s0.t) / span, 0.0f, 1.0f) : (t >= s1.t ? 1.0f : 0.0f);
        auto mix = [f](float a, float b) { return static_cast<std::uint32_t>(a + (b - a) * f + 0.5f); };
        return PackPixel(mix(s0.r, s1.r), mix(s0.g, s1.g), mix(s0.b, s1.b), mix(s0.a, s1.a));
    }
};

Paint ReadPaint(Fields& f, const char* colourKey) {
    Paint p;
    if (f.Has("gradient")) {
        Fields g(f.Raw("gradient"), f.Where() + ".gradient");
        const std::string type = g.Str("type", "linear");
        if (type == "linear") {
            p.kind = Paint::Kind::Linear;
            p.angle = g.Num("angle", 90.0f);
        } else if (type == "radial") {
            p.kind = Paint::Kind::Radial;
            p.centre = g.Vec("center", {0.5f, 0.5f});
            p.radius = g.Num("radius", 0.5f);
            if (p.radius <= 0) g.Fail("'radius' must be positive");
        } else {
            g.Fail(fmt::format("unknown gradient type '{}' (linear, radial)", type));
        }
        if (g.Has("stops")) {
            const json& stops = g.Raw("stops");
            if (!stops.is_array() || stops.size() < 2) g.Fail("'stops' must list at least two [offset, colour] pairs");
            for (const auto& s : stops) {
                if (!s.is_array() || s.size() != 2 || !s[0].is_number()) g.Fail("each stop must be [offset, colour]");
                p.stops.push_back(Paint::MakeStop(std::clamp(s[0].get<float>(), 0.0f, 1.0f), g.ParseColor(s[1], "stops")));
            }
            std::stable_sort(p.stops.begin(), p.stops.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        } else {
            p.stops.push_back(Paint::MakeStop(0.0f, g.Color("from")));
            p.stops.push_back(Paint::MakeStop(1.0f, g.Color("to")));
        }
        g.Finish();
        if (f.Has(colourKey)) f.Allow(colourKey);  // a fill beside a gradient is the fallback colour; ignored
        return p;
    }
    if (f.Has(colourKey)) {
        const Rgba c = f.Color(colourKey);
        p.kind = Paint::Kind::Solid;
        p.solid = PremultiplyPixel(c);
    }
    return p;
}

// --- the painter: rasterizes pieces into the sprite's pixels ---

class Painter {
public:
    Painter(RenderTarget& target, TextEngine& text) : m_target(target), m_raster(target.Width(), target.Height()), m_canvas(target, &text) {}

    shape::CoverageRaster& Raster() { return m_raster; }
    Canvas2D& Canvas() { return m_canvas; }

    /// Composites the raster's coverage with `paint`; gradients are evaluated in the
    /// shape's local space (`toPixels` maps it to the sprite), over `localBounds`.
    void Composite(const Paint& paint, const RectF& localBounds, const PixelTransform& toPixels, float opacity) {
        if (paint.kind == Paint::Kind::None || opacity <= 0) {
            m_raster.Resolve([](int, int, float) {});
            return;
        }
        const PixelTransform inv = toPixels.Inverse();
        const RectF b = localBounds;
        const Vec2f centre{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
        const float rad = paint.angle * 3.14159265358979f / 180.0f;
        const Vec2f dir{std::cos(rad), std::sin(rad)};
        const float extent = std::fabs(b.w * 0.5f * dir.x) + std::fabs(b.h * 0.5f * dir.y);
        const Vec2f rc{b.x + paint.centre.x * b.w, b.y + paint.centre.y * b.h};
        m_raster.Resolve([&](int x, int y, float c) {
            std::uint32_t col = paint.solid;
            if (paint.kind != Paint::Kind::Solid) {
                const Vec2f p = inv.Apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                float t = 0;
                if (paint.kind == Paint::Kind::Linear) {
                    t = extent > 1e-6f ? 0.5f + ((p.x - centre.x) * dir.x + (p.y - centre.y) * dir.y) / (2 * extent) : 0;
                } else {
                    const float qx = b.w > 1e-6f ? (p.x - rc.x) / b.w : 0, qy = b.h > 1e-6f ? (p.y - rc.y) / b.h : 0;
                    t = std::sqrt(qx * qx + qy * qy) / paint.radius;
                }
                col = paint.At(t);
            }
            const float a = c * opacity;
            const std::uint32_t cov = a >= 1.0f ? 255u : static_cast<std::uint32_t>(a * 255.0f + 0.5f);
            if (!cov) return;
            std::uint32_t& dst = m_target.Row(y)[x];
            dst = pixel::Over(dst, cov == 255 ? col : pixel::Mul(col, cov));
        });
    }

private:
    RenderTarget& m_target;
    shape::CoverageRaster m_raster;
    Canvas2D m_canvas;
};

struct Context {
    PixelTransform m;
    float opacity = 1.0f;
    std::string where;
};

float ScaleOf(const PixelTransform& m) { return std::sqrt(std::fabs(m.Determinant())); }

PixelTransform About(Vec2f origin, const PixelTransform& inner) {
    return PixelTransform::Translate(origin.x, origin.y) * inner * PixelTransform::Translate(-origin.x, -origin.y);
}

// --- SVG-style path data: M L H V C S Q T Z, absolute and relative ---

Path ParsePathData(const std::string& d, const Fields& f) {
    Path path;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ',')) ++i;
    };
    auto number = [&]() -> float {
        skip();
        const char* begin = d.c_str() + i;
        char* end = nullptr;
        const float v = std::strtof(begin, &end);
        if (end == begin) f.Fail(fmt::format("bad number in path data at offset {}", i));
        i += static_cast<std::size_t>(end - begin);
        return v;
    };
    auto more = [&] {
        skip();
        return i < d.size() && (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-' || d[i] == '+' || d[i] == '.');
    };
    char cmd = 0;
    Vec2f lastCtrl{};
    char lastCmd = 0;
    while (true) {
        skip();
        if (i >= d.size()) break;
        if (std::isalpha(static_cast<unsigned char>(d[i]))) {
            cmd = d[i++];
        } else if (!cmd) {
            f.Fail("path data must start with a command");
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const Vec2f cur = path.Current();
        auto pt = [&]() {
            const float x = number(), y = number();
            return rel ? Vec2f{cur.x + x, cur.y + y} : Vec2f{x, y};
        };
        switch (std::toupper(static_cast<unsigned char>(cmd))) {
            case 'M': {
                path.MoveTo(pt());
                cmd = rel ? 'l' : 'L';  // further pairs are lines
                lastCmd = 'M';
                continue;
            }
            case 'L': path.LineTo(pt()); break;
            case 'H': {
                const float x = number();
                path.LineTo({rel ? cur.x + x : x, cur.y});
                break;
            }
            case 'V': {
                const float y = number();
                path.LineTo({cur.x, rel ? cur.y + y : y});
                break;
            }
            case 'C': {
                const Vec2f c1 = pt(), c2 = pt(), p = pt();
                path.CubicTo(c1, c2, p);
                lastCtrl = c2;
                lastCmd = 'C';
                if (!more()) cmd = 0;
                continue;
            }
            case 'S': {
                const Vec2f c1 = (lastCmd == 'C') ? cur * 2.0f - lastCtrl : cur;
                const Vec2f c2 = pt(), p = pt();
                path.CubicTo(c1, c2, p);
                lastCtrl = c2;
                lastCmd = 'C';
                if (!more()) cmd = 0;
                continue;
            }
            case 'Q': {
                const Vec2f c = pt(), p = pt();
                path.QuadTo(c, p);
                lastCtrl = c;
                lastCmd = 'Q';
                if (!more()) cmd = 0;
                continue;
            }
            case 'T': {
                const Vec2f c = (lastCmd == 'Q') ? cur * 2.0f - lastCtrl : cur;
                const Vec2f p = pt();
                path.QuadTo(c, p);
                lastCtrl = c;
                lastCmd = 'Q';
                if (!more()) cmd = 0;
                continue;
            }
            case 'Z':
                path.Close();
                cmd = 0;
                lastCmd = 'Z';
                continue;
            default:
                f.Fail(fmt::format("path command '{}' is not supported (M L H V C S Q T Z)", cmd));
        }
        lastCmd = 'L';
        if (!more()) cmd = 0;
    }
    if (path.Empty()) f.Fail("path data is empty");
    return path;
}

// --- layers ---

void DrawLayers(const json& layers, const Context& ctx, Painter& painter, TextEngine& text);


/// A layer's "opacity" times that of the groups around it.
float LayerOpacity(Fields& f, const Context& ctx) {
    return ctx.opacity * std::clamp(f.Num("opacity", 1.0f), 0.0f, 1.0f);
}

/// The group's transform with the layer's "rotation" about its "origin" (by default `centre`).
PixelTransform LayerTransform(Fields& f, const Context& ctx, Vec2f centre) {
    return ctx.m * About(f.Vec("origin", centre), PixelTransform::Rotate(f.Num("rotation", 0.0f)));
}

void FillAndOutline(Fields& f, Path local, const Context& ctx, Painter& painter) {
    const Paint fill = ReadPaint(f, "fill");
    Paint outline;
    float outlineWidth = 0;
    if (f.Has("outline")) {
        outline.kind = Paint::Kind::Solid;
        outline.solid = PremultiplyPixel(f.Color("outline"));
        outlineWidth = f.Positive("outlineWidth", 2.0f);
    } else if (f.Has("outlineWidth")) {
        f.Fail("'outlineWidth' needs an 'outline' colour");
    }
    if (fill.kind == Paint::Kind::None && outline.kind == Paint::Kind::None)
        f.Fail("draws nothing: give it a 'fill', a 'gradient' or an 'outline'");
    const float opacity = LayerOpacity(f, ctx);
    const RectF bounds = local.ControlBounds();
    const PixelTransform m = LayerTransform(f, ctx, {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f});
    f.Finish();

    Path px = local;
    px.Transform(m);
    const auto flat = px.Flatten();
    if (fill.kind != Paint::Kind::None) {
        for (const auto& sub : flat) painter.Raster().AddPolygon(sub.points);
        painter.Composite(fill, bounds, m, opacity);
    }
    if (outline.kind != Paint::Kind::None && outlineWidth > 0) {
        const float half = outlineWidth * ScaleOf(m) * 0.5f;
        std::vector<Polyline> pieces;
        for (const auto& sub : flat)
            shape::StrokePolyline(sub.points, std::vector<float>(sub.points.size(), half), sub.closed || fill.kind != Paint::Kind::None,
                                  shape::Cap::Round, pieces);
        for (const auto& piece : pieces) painter.Raster().AddPositive(piece);
        painter.Composite(outline, bounds, m, opacity);
    }
}

void StrokeLayer(Fields& f, Path local, bool closed, const Context& ctx, Painter& painter) {
    Paint paint = ReadPaint(f, "color");
    if (paint.kind == Paint::Kind::None) f.Fail("needs a 'color' (or a 'gradient')");
    const float width = f.Positive("width", 4.0f);
    const float widthEnd = f.Positive("widthEnd", width);
    const std::string capName = f.Str("cap", "round");
    if (capName != "round" && capName != "butt") f.Fail(fmt::format("unknown cap '{}' (round, butt)", capName));
    const float opacity = LayerOpacity(f, ctx);
    const RectF bounds = local.ControlBounds();
    const PixelTransform m = LayerTransform(f, ctx, {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f});
    f.Finish();

    Path px = local;
    px.Transform(m);
    const float s = ScaleOf(m);
    std::vector<Polyline> pieces;
    for (const auto& sub : px.Flatten()) {
        // A tapered line narrows along its length (hair strands, brush tips).
        std::vector<float> half(sub.points.size());
        float total = 0;
        std::vector<float> along(sub.points.size(), 0.0f);
        for (std::size_t i = 1; i < sub.points.size(); ++i) {
            const Vec2f d = sub.points[i] - sub.points[i - 1];
            total += std::sqrt(d.x * d.x + d.y * d.y);
            along[i] = total;
        }
        for (std::size_t i = 0; i < half.size(); ++i) {
            const float t = total > 0 ? along[i] / total : 0;
            half[i] = (width + (widthEnd - width) * t) * s * 0.5f;
        }
        shape::StrokePolyline(sub.points, half, closed || sub.closed, capName == "round" ? shape::Cap::Round : shape::Cap::Butt,
                              pieces);
    }
    for (const auto& piece : pieces) painter.Raster().AddPositive(piece);
    painter.Composite(paint, bounds, m, opacity);
}

void LabelLayer(Fields& f, const Context& ctx, Painter& painter, TextEngine& text) {
    const std::string str = f.Str("text");
    const Vec2f pos = f.Vec("position");
    const float size = f.Num("size", 32.0f);
    if (size <= 0 || size > 1000) f.Fail("'size' must be between 0 and 1000");
    const Rgba colour = f.Has("color") ? f.Color("color") : Rgba::Black();
    const std::string font = f.Str("font", "");
    if (!text.ResolveFont(font))
        f.Fail(font.empty() ? std::string("no default font found") : fmt::format("font '{}' not found", font));
    const std::string align = f.Str("align", "center"), valign = f.Str("valign", "middle");
    const float ax = align == "left" ? 0.0f : align == "center" ? 0.5f : align == "right" ? 1.0f : -1.0f;
    const float ay = valign == "top" ? 0.0f : valign == "middle" ? 0.5f : valign == "bottom" ? 1.0f : -1.0f;
    if (ax < 0) f.Fail(fmt::format("unknown align '{}' (left, center, right)", align));
    if (ay < 0) f.Fail(fmt::format("unknown valign '{}' (top, middle, bottom)", valign));
    const float wrap = f.Positive("wrapWidth", 0.0f);
    const float lineSpacing = f.Num("lineSpacing", 1.0f);
    Rgba outline{};
    float outlineWidth = 0;
    if (f.Has("outline")) {
        outline = f.Color("outline");
        outlineWidth = f.Positive("outlineWidth", 2.0f);
    }
    const float opacity = LayerOpacity(f, ctx);
    const PixelTransform m = LayerTransform(f, ctx, pos);
    f.Finish();

    // Render at the final pixel size so the glyphs stay sharp, then place it.
    const float s = std::max(1e-3f, ScaleOf(m));
    TextStyle style;
    style.font = font;
    style.size = std::max(1, static_cast<int>(std::lround(size * s)));
    style.align = ax == 0 ? TextAlign::Left : ax == 1 ? TextAlign::Right : TextAlign::Center;
    style.wrapWidth = static_cast<int>(std::lround(wrap * s));
    style.lineSpacing = lineSpacing;
    auto block = text.Render(str, style);
    if (!block || !block->texture) return;
    const float bw = static_cast<float>(block->boxWidth) / s, bh = static_cast<float>(block->height) / s;
    const PixelTransform place = m * PixelTransform::Translate(pos.x - ax * bw, pos.y - ay * bh) * PixelTransform::Scale(1.0f / s, 1.0f / s);
    const Texture& tex = *block->texture;
    const PixelRect all{0, 0, tex.Width(), tex.Height()};
    auto faded = [opacity](Rgba c) {
        c.a = static_cast<std::uint8_t>(std::lround(c.a * opacity));
        return c;
    };
    if (outlineWidth > 0) {
        // Stamping the glyphs around a circle gives a round outline of the text.
        const float r = outlineWidth * s;
        const int steps = std::clamp(static_cast<int>(std::ceil(r * 3)), 8, 32);
        for (float ring : {r, r * 0.5f})
            for (int k = 0; k < steps; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(steps);
                const PixelTransform off = PixelTransform::Translate(ring * std::cos(a), ring * std::sin(a)) * place;
                painter.Canvas().DrawTexture(tex, all, off, faded(outline));
            }
    }
    painter.Canvas().DrawTexture(tex, all, place, faded(colour));
}

void DrawLayer(const json& layer, const Context& ctx, Painter& painter, TextEngine& text) {
    std::string where = ctx.where;
    if (layer.is_object() && layer.contains("type") && layer["type"].is_string())
        where += " (" + layer["type"].get<std::string>() + ")";
    Fields f(layer, where);
    const std::string type = f.Str("type");
    if (type == "rect") {
        const json& r = f.Raw("rect");
        if (!r.is_array() || r.size() != 4) f.Fail("'rect' must be [x, y, width, height]");
        Path p;
        p.AddRect({r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "roundedRect") {
        const json& r = f.Raw("rect");
        if (!r.is_array() || r.size() != 4 || !r[0].is_number()) f.Fail("'rect' must be [x, y, width, height]");
        float radii[4];
        const json& rad = f.Raw("radius");
        if (rad.is_number()) {
            std::fill(radii, radii + 4, rad.get<float>());
        } else if (rad.is_array() && rad.size() == 4) {
            for (int i = 0; i < 4; ++i) radii[i] = rad[static_cast<std::size_t>(i)].get<float>();
        } else {
            f.Fail("'radius' must be a number or [topLeft, topRight, bottomRight, bottomLeft]");
        }
        Path p;
        p.AddRoundedRect({r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}, radii);
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "ellipse" || type == "circle") {
        const Vec2f c = f.Vec("center");
        const Vec2f r = f.VecOrNum("radius");
        if (r.x <= 0 || r.y <= 0) f.Fail("'radius' must be positive");
        Path p;
        p.AddEllipse(c, r);
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "polygon") {
        const auto pts = f.Points("points");
        if (pts.size() < 3) f.Fail("'points' needs at least three points");
        Path p;
        p.AddPoints(pts, true, f.Bool("smooth", false));
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "star") {
        const Vec2f c = f.Vec("center");
        const float R = f.Num("radius");
        const float r = f.Num("innerRadius", R * 0.5f);
        const int count = static_cast<int>(f.Num("count", 5.0f));
        if (R <= 0 || r <= 0 || count < 2 || count > 100) f.Fail("needs radius > 0, innerRadius > 0 and 2..100 points");
        const bool smooth = f.Bool("smooth", false);
        std::vector<Vec2f> pts;
        for (int i = 0; i < count * 2; ++i) {
            const float a = -3.14159265f / 2 + 3.14159265f * static_cast<float>(i) / static_cast<float>(count);
            const float rr = (i % 2 == 0) ? R : r;
            pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
        }
        Path p;
        p.AddPoints(pts, true, smooth);
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "heart") {
        const Vec2f c = f.Vec("center");
        const Vec2f sz = f.VecOrNum("size");
        if (sz.x <= 0 || sz.y <= 0) f.Fail("'size' must be positive");
        auto P = [&](float u, float v) { return Vec2f{c.x + (u - 0.5f) * sz.x, c.y + (v - 0.5f) * sz.y}; };
        Path p;
        p.MoveTo(P(0.5f, 0.25f));
        p.CubicTo(P(0.45f, 0.08f), P(0.33f, 0.0f), P(0.22f, 0.0f));
        p.CubicTo(P(0.08f, 0.0f), P(0.0f, 0.12f), P(0.0f, 0.3f));
        p.CubicTo(P(0.0f, 0.58f), P(0.3f, 0.78f), P(0.5f, 1.0f));
        p.CubicTo(P(0.7f, 0.78f), P(1.0f, 0.58f), P(1.0f, 0.3f));
        p.CubicTo(P(1.0f, 0.12f), P(0.92f, 0.0f), P(0.78f, 0.0f));
        p.CubicTo(P(0.67f, 0.0f), P(0.55f, 0.08f), P(0.5f, 0.25f));
        p.Close();
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "path") {
        Path p = ParsePathData(f.Str("d"), f);
        FillAndOutline(f, std::move(p), ctx, painter);
    } else if (type == "line" || type == "stroke") {
        const auto pts = f.Points("points");
        if (pts.size() < 2) f.Fail("'points' needs at least two points");
        const bool closed = f.Bool("closed", false);
        Path p;
        p.AddPoints(pts, closed, f.Bool("smooth", false));
        StrokeLayer(f, std::move(p), closed, ctx, painter);
    } else if (type == "arc") {
        const Vec2f c = f.Vec("center");
        const Vec2f r = f.VecOrNum("radius");
        if (r.x <= 0 || r.y <= 0) f.Fail("'radius' must be positive");
        Path p;
        p.AddArc(c, r, f.Num("start"), f.Num("end"));
        StrokeLayer(f, std::move(p), false, ctx, painter);
    } else if (type == "label") {
        LabelLayer(f, ctx, painter, text);
    } else if (type == "group") {
        Context inner = ctx;
        const Vec2f t = f.Vec("translate", {0, 0});
        const Vec2f origin = f.Vec("origin", {0, 0});
        const Vec2f scale = f.VecOrNum("scale", {1, 1});
        const float rot = f.Num("rotation", 0.0f);
        inner.m = ctx.m * PixelTransform::Translate(t.x, t.y) *
                  About(origin, PixelTransform::Rotate(rot) * PixelTransform::Scale(scale.x, scale.y));
        inner.opacity = ctx.opacity * std::clamp(f.Num("opacity", 1.0f), 0.0f, 1.0f);
        const bool mirrored = f.Has("mirrorX");
        const float axis = mirrored ? f.Num("mirrorX") : 0.0f;
        const json& layers = f.Raw("layers");
        f.Finish();
        inner.where = ctx.where + ".layers";
        DrawLayers(layers, inner, painter, text);
        if (mirrored) {
            // The mirror copy draws the same layers reflected about x = axis (both eyes from one).
            Context copy = inner;
            copy.m = inner.m * PixelTransform::Translate(axis, 0) * PixelTransform::Scale(-1, 1) * PixelTransform::Translate(-axis, 0);
            DrawLayers(layers, copy, painter, text);
        }
    } else {
        f.Fail(fmt::format("unknown type '{}'", type));
    }
}

void DrawLayers(const json& layers, const Context& ctx, Painter& painter, TextEngine& text) {
    if (!layers.is_array()) throw DescriptorError(ctx.where + ": 'layers' must be a list");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Context c = ctx;
        c.where = fmt::format("{}[{}]", ctx.where, i);
        DrawLayer(layers[i], c, painter, text);
    }
}

SpritePtr Rasterize(const json& desc, const std::string& name, TextEngine& text) {
    Fields f(desc, "descriptor");
    const Vec2f size = f.Vec("size");
    const float scale = f.Num("scale", 1.0f);
    if (scale <= 0 || scale > 16) f.Fail("'scale' must be in (0, 16]");
    const int w = static_cast<int>(std::ceil(size.x * scale - 1e-4f)), h = static_cast<int>(std::ceil(size.y * scale - 1e-4f));
    if (size.x <= 0 || size.y <= 0 || w > kMaxCanvas || h > kMaxCanvas)
        f.Fail(fmt::format("'size' times 'scale' must be between 1 and {} pixels", kMaxCanvas));
    const Vec2f pivot = f.Vec("pivot", {0.5f, 0.5f});
    const float ppu = f.Num("pixelsPerUnit", 100.0f);
    if (ppu <= 0) f.Fail("'pixelsPerUnit' must be positive");
    std::optional<SpriteBorder> border;
    if (f.Has("border")) {
        const json& b = f.Raw("border");
        if (!b.is_array() || b.size() != 4 || !b[0].is_number()) f.Fail("'border' must be [left, bottom, right, top]");
        auto px = [&](std::size_t i) { return static_cast<int>(std::lround(b[i].get<float>() * scale)); };
        border = SpriteBorder{px(0), px(1), px(2), px(3)};
    }
    const json& layers = f.Raw("layers");
    f.Finish();

    RenderTarget target(std::max(1, w), std::max(1, h));
    Painter painter(target, text);
    DrawLayers(layers, Context{PixelTransform::Scale(scale, scale), 1.0f, "layers"}, painter, text);
    return std::make_shared<const Sprite>(name, target.ToTexture(), target.Bounds(), pivot, ppu * scale, border);
}

void LogFailure(const std::string& name, const std::string& reason) {
    Debug::LogError(fmt::format("Failed to load shape sprite '{}': {}", name, reason));
}

}  // namespace

SpritePtr ShapeSprite::FromJson(const nlohmann::json& descriptor, const std::string& name, TextEngine* text) {
    try {
        return Rasterize(descriptor, name, text ? *text : TextEngine::Shared());
    } catch (const DescriptorError& e) {
        LogFailure(name, e.what());
    } catch (const nlohmann::json::exception& e) {
        LogFailure(name, e.what());
    }
    return nullptr;
}

SpritePtr ShapeSprite::FromString(std::string_view jsonText, const std::string& name, TextEngine* text) {
    json desc = json::parse(jsonText, nullptr, false);
    if (desc.is_discarded()) {
        LogFailure(name, "not valid JSON");
        return nullptr;
    }
    return FromJson(desc, name, text);
}

SpritePtr ShapeSprite::LoadFile(const std::string& path, TextEngine* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogFailure(path, "cannot open the file");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    SpritePtr sprite = FromString(ss.str(), path, text);
    if (!sprite) return nullptr;
    // Errors name the file; the sprite itself is named like a PNG sprite, by its stem.
    std::string stem = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (auto dot = stem.find('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return std::make_shared<const Sprite>(stem, sprite->GetTexture(), sprite->Rect(), sprite->Pivot(),
                                          sprite->PixelsPerUnit(), sprite->Border());
}

}  // namespace engine
