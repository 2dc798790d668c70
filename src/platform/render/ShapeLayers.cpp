/*
 * Turns a list of JSON layers into painted shapes, text and nested groups. DrawLayers walks the
 * list in order and DrawLayer picks a branch by "type"; shape branches build a path in the layer's
 * own units and pass it on with its Fields to FillAndOutline or StrokeLayer, while labels go to
 * LabelLayer. Those helpers read the remaining keys, call Finish and only then paint, so an
 * unknown key stops a layer before it leaves a mark. Groups call DrawLayers again with a changed
 * Context, so transforms and opacity build up on the way down.
 */
#include "platform/render/ShapeLayers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/ShapePaint.h"
#include "platform/render/ShapePainter.h"
#include "platform/render/ShapePathData.h"
#include "platform/render/TextEngine.h"

namespace engine::shapedesc {
namespace {

using shape::Path;
using shape::Polyline;

// One scale factor for widths and font sizes: the square root of the area scale. Scaling by 4 and
// 1 gives 2, the same as scaling by 2 both ways; the absolute value keeps mirrored transforms
// usable.
float ScaleOf(const PixelTransform& m) { return std::sqrt(std::fabs(m.Determinant())); }

// Moves `origin` to zero, applies `inner` there and moves back, so `origin` itself stays where it
// is.
PixelTransform About(Vec2f origin, const PixelTransform& inner) {
    return PixelTransform::Translate(origin.x, origin.y) * inner * PixelTransform::Translate(-origin.x, -origin.y);
}

/// A layer's "opacity" times that of the groups around it.
float LayerOpacity(Fields& f, const Context& ctx) {
    // The layer's own value is clamped before multiplying, so it can never raise the group's
    // opacity: 0.5 inside a group of 0.5 gives 0.25.
    return ctx.opacity * std::clamp(f.Num("opacity", 1.0f), 0.0f, 1.0f);
}

/// The group's transform with the layer's "rotation" about its "origin" (by default `centre`).
PixelTransform LayerTransform(Fields& f, const Context& ctx, Vec2f centre) {
    return ctx.m * About(f.Vec("origin", centre), PixelTransform::Rotate(f.Num("rotation", 0.0f)));
}

// The last fields every drawn layer reads, once its own are read: its opacity and placement (turned
// about its centre unless it names an origin); then the path in pixels.
struct Placed {
    float opacity;
    // Bounds before the transform, in the layer's own units; `m` goes with them to Composite.
    RectF bounds;
    PixelTransform m;
    Path px;
};

// Call this after the layer's own keys are read, because Finish rejects whatever is still unread.
Placed Place(Fields& f, Path local, const Context& ctx) {
    const float opacity = LayerOpacity(f, ctx);
    // Taken before `local` is transformed below. These are the bounds of the control points, which
    // can reach beyond the curve itself, and their centre is the default pivot.
    const RectF bounds = local.ControlBounds();
    const PixelTransform m = LayerTransform(f, ctx, {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f});
    f.Finish();
    local.Transform(m);
    return {opacity, bounds, m, std::move(local)};
}

// Paints the fill first and the outline over it, both from the same flattened path. A layer with
// neither is an error rather than an invisible shape.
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
    auto [opacity, bounds, m, px] = Place(f, std::move(local), ctx);
    // Flattened after the transform, so the curves are split into segments at their final pixel
    // size.
    const auto flat = px.Flatten();
    if (fill.kind != Paint::Kind::None) {
        // Every subpath goes into the raster before the single Composite, so the shape is painted
        // as a whole.
        for (const auto& sub : flat) painter.Raster().AddPolygon(sub.points);
        painter.Composite(fill, bounds, m, opacity);
    }
    if (outline.kind != Paint::Kind::None && outlineWidth > 0) {
        // The path is already in pixels, so the width must be scaled too: width 2 at scale 3 gives
        // 3 pixels to each side.
        const float half = outlineWidth * ScaleOf(m) * 0.5f;
        std::vector<Polyline> pieces;
        for (const auto& sub : flat)
            shape::StrokePolyline(sub.points, std::vector<float>(sub.points.size(), half), sub.closed || fill.kind != Paint::Kind::None,
                                  shape::Cap::Round, pieces);
        for (const auto& piece : pieces) painter.Raster().AddPositive(piece);
        painter.Composite(outline, bounds, m, opacity);
    }
}

// Strokes a path with a width that may change along it; without "widthEnd" the width stays
// constant. `closed` closes each subpath even where the path does not say so.
void StrokeLayer(Fields& f, Path local, bool closed, const Context& ctx, Painter& painter) {
    Paint paint = ReadPaint(f, "color");
    if (paint.kind == Paint::Kind::None) f.Fail("needs a 'color' (or a 'gradient')");
    const float width = f.Positive("width", 4.0f);
    const float widthEnd = f.Positive("widthEnd", width);
    const std::string capName = f.Str("cap", "round");
    if (capName != "round" && capName != "butt") f.Fail(fmt::format("unknown cap '{}' (round, butt)", capName));
    auto [opacity, bounds, m, px] = Place(f, std::move(local), ctx);
    const float s = ScaleOf(m);
    std::vector<Polyline> pieces;
    for (const auto& sub : px.Flatten()) {
        // A tapered line narrows along its length (hair strands, brush tips).
        std::vector<float> half(sub.points.size());
        // Each subpath is measured by itself, so the taper starts afresh in each one.
        float total = 0;
        std::vector<float> along(sub.points.size(), 0.0f);
        for (std::size_t i = 1; i < sub.points.size(); ++i) {
            const Vec2f d = sub.points[i] - sub.points[i - 1];
            total += std::sqrt(d.x * d.x + d.y * d.y);
            along[i] = total;
        }
        for (std::size_t i = 0; i < half.size(); ++i) {
            // Going by length rather than point index keeps the taper even when points are
            // unevenly spaced. With width 4, widthEnd 0 and points at 0, 30 and 40 along the line,
            // t is 0, 0.75 and 1 and the widths are 4, 1 and 0. A line of zero length keeps its
            // starting width and avoids a division by zero.
            const float t = total > 0 ? along[i] / total : 0;
            half[i] = (width + (widthEnd - width) * t) * s * 0.5f;
        }
        shape::StrokePolyline(sub.points, half, closed || sub.closed, capName == "round" ? shape::Cap::Round : shape::Cap::Butt,
                              pieces);
    }
    // All pieces are collected before the one Composite, so the paint is applied once to the
    // stroke as a whole.
    for (const auto& piece : pieces) painter.Raster().AddPositive(piece);
    painter.Composite(paint, bounds, m, opacity);
}

// Renders the text to a texture and places it so that "position" is the point named by "align" and
// "valign". A rotation turns about that point by default, not about the centre of the text.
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
    // The factors are the share of the block that lies before the position; -1 marks an unknown
    // word, reported below.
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
    // No texture means nothing to draw, which is not an error.
    if (!block || !block->texture) return;
    // Back from pixels to layer units: a box 100 pixels wide at scale 2 is 50 units, so centred
    // text starts 25 units left of the position.
    const float bw = static_cast<float>(block->boxWidth) / s, bh = static_cast<float>(block->height) / s;
    // The last factor cancels the scale already in `m`, since the glyphs were rendered at final
    // size; leaving it out would apply that scale twice.
    const PixelTransform place = m * PixelTransform::Translate(pos.x - ax * bw, pos.y - ay * bh) * PixelTransform::Scale(1.0f / s, 1.0f / s);
    const Texture& tex = *block->texture;
    const PixelRect all{0, 0, tex.Width(), tex.Height()};
    auto faded = [opacity](Rgba c) {
        // Only alpha changes, rounded to the nearest step: 255 at opacity 0.5 becomes 128.
        c.a = static_cast<std::uint8_t>(std::lround(c.a * opacity));
        return c;
    };
    if (outlineWidth > 0) {
        // Stamping the glyphs around a circle gives a round outline of the text.
        const float r = outlineWidth * s;
        // About three stamps per pixel of radius, within limits: r = 2 gives 8, r = 5 gives 15 and
        // r = 20 gives 32.
        const int steps = std::clamp(static_cast<int>(std::ceil(r * 3)), 8, 32);
        // The inner ring at half the radius helps fill the space between the glyph and a wide
        // outer ring.
        for (float ring : {r, r * 0.5f})
            for (int k = 0; k < steps; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(steps);
                // The offset is multiplied on the left of `place`, so it is in final pixels and is
                // not scaled or turned again. That is why `r` already includes `s`.
                const PixelTransform off = PixelTransform::Translate(ring * std::cos(a), ring * std::sin(a)) * place;
                painter.Canvas().DrawTexture(tex, all, off, faded(outline));
            }
    }
    // The text itself comes last, so it covers the stamps beneath it.
    painter.Canvas().DrawTexture(tex, all, place, faded(colour));
}

// Branches read only the keys special to their type and must not call Finish before handing `f`
// on, as the helpers still read colours, opacity and rotation. The group branch finishes by
// itself.
void DrawLayer(const json& layer, const Context& ctx, Painter& painter, TextEngine& text) {
    std::string where = ctx.where;
    // The type is added to the error place only if it can be read; Fields and Str report the other
    // cases.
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
        // Fractions are cut off, so 5.9 gives a star of five points.
        const int count = static_cast<int>(f.Num("count", 5.0f));
        if (R <= 0 || r <= 0 || count < 2 || count > 100) f.Fail("needs radius > 0, innerRadius > 0 and 2..100 points");
        const bool smooth = f.Bool("smooth", false);
        std::vector<Vec2f> pts;
        for (int i = 0; i < count * 2; ++i) {
            // Starts straight up, as y grows downwards, and alternates outer and inner corners.
            // With count 5 there are ten corners 36 degrees apart: the first outer one at -90
            // degrees, the next inner one at -54.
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
        // Maps the unit square onto a box of size `sz` centred on `c`. For centre (50, 50) and
        // size 40, the notch P(0.5, 0.25) lands at (50, 40) and the tip P(0.5, 1) at (50, 70).
        auto P = [&](float u, float v) { return Vec2f{c.x + (u - 0.5f) * sz.x, c.y + (v - 0.5f) * sz.y}; };
        Path p;
        // Runs from the notch over the left half to the tip and back up the right. The right half
        // repeats the left with u replaced by 1 - u in reverse order, so change both together to
        // keep it symmetric.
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
        // Points are scaled, then rotated, both about `origin`, then translated, then given the
        // outer transform. Scale 2 about (10, 10) with translate (5, 0) takes (12, 10) to (14, 10)
        // and on to (19, 10).
        inner.m = ctx.m * PixelTransform::Translate(t.x, t.y) *
                  About(origin, PixelTransform::Rotate(rot) * PixelTransform::Scale(scale.x, scale.y));
        inner.opacity = ctx.opacity * std::clamp(f.Num("opacity", 1.0f), 0.0f, 1.0f);
        // Presence is kept apart from the value because 0 is a valid axis.
        const bool mirrored = f.Has("mirrorX");
        const float axis = mirrored ? f.Num("mirrorX") : 0.0f;
        const json& layers = f.Raw("layers");
        // Checked before the children are drawn, so an unknown group key fails before anything in
        // the group is painted.
        f.Finish();
        inner.where = ctx.where + ".layers";
        DrawLayers(layers, inner, painter, text);
        if (mirrored) {
            // The mirror copy draws the same layers reflected about x = axis (both eyes from one).
            Context copy = inner;
            // Reflects x to 2 * axis - x in the group's own units, before its rotation and scale:
            // with axis 50, x = 30 goes to 70. The copy is painted over the first set.
            copy.m = inner.m * PixelTransform::Translate(axis, 0) * PixelTransform::Scale(-1, 1) * PixelTransform::Translate(-axis, 0);
            DrawLayers(layers, copy, painter, text);
        }
    } else {
        f.Fail(fmt::format("unknown type '{}'", type));
    }
}

}  // namespace

// An empty list draws nothing. An error ends the walk at once, with the layers before it already
// painted.
void DrawLayers(const json& layers, const Context& ctx, Painter& painter, TextEngine& text) {
    if (!layers.is_array()) throw DescriptorError(ctx.where + ": 'layers' must be a list");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Each layer gets its own copy, so the index added to `where` does not pile up from one
        // layer to the next.
        Context c = ctx;
        c.where = fmt::format("{}[{}]", ctx.where, i);
        DrawLayer(layers[i], c, painter, text);
    }
}

}  // namespace engine::shapedesc
