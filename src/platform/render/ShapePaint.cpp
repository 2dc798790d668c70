/*
 * Reads a layer's paint from either its "gradient" object or the colour key the caller names, the
 * gradient winning when both are there. With neither, the paint comes back as constructed, and
 * callers test its kind for None to decide whether that is an error.
 */
#include "platform/render/ShapePaint.h"

namespace engine::shapedesc {

Paint ReadPaint(Fields& f, const char* colourKey) {
    Paint p;
    if (f.Has("gradient")) {
        // The nested object has its own reader and its own Finish, so misspelt gradient keys are
        // reported under ".gradient".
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
        // "stops" replaces "from" and "to"; giving them together fails in Finish, as the pair is
        // then never read.
        if (g.Has("stops")) {
            const json& stops = g.Raw("stops");
            if (!stops.is_array() || stops.size() < 2) g.Fail("'stops' must list at least two [offset, colour] pairs");
            for (const auto& s : stops) {
                if (!s.is_array() || s.size() != 2 || !s[0].is_number()) g.Fail("each stop must be [offset, colour]");
                p.stops.push_back(Paint::MakeStop(std::clamp(s[0].get<float>(), 0.0f, 1.0f), g.ParseColor(s[1], "stops")));
            }
            // A stable sort keeps stops with equal offsets in the order written, so which colour
            // comes first at a hard edge is preserved.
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

}  // namespace engine::shapedesc
