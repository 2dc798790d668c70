#pragma once
// Paint of a shape sprite layer: a solid colour or a gradient over the shape's own bounds.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/render/ShapeFields.h"
#include "platform/render/Texture.h"

namespace engine::shapedesc {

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

/// Reads "gradient" or the solid colour at `colourKey`; Kind::None when neither is given.
Paint ReadPaint(Fields& f, const char* colourKey);

}  // namespace engine::shapedesc
