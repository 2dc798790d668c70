/*
 * Turns accumulated polygon coverage into blended pixels, with a solid or gradient colour worked
 * out per pixel. A caller fills the raster from Raster() with polygons and then calls Composite,
 * which blends them over the target and leaves the raster empty for the next piece. Canvas() wraps
 * the same target, which is held by reference and must outlive the painter.
 */
#pragma once
// Rasterizes the pieces of a shape sprite into the sprite's pixels.
#include "platform/render/Canvas2D.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShapePaint.h"
#include "platform/render/ShapeRaster.h"

namespace engine {
class TextEngine;
}

namespace engine::shapedesc {

class Painter {
public:
    Painter(RenderTarget& target, TextEngine& text) : m_target(target), m_raster(target.Width(), target.Height()), m_canvas(target, &text) {}

    shape::CoverageRaster& Raster() { return m_raster; }
    Canvas2D& Canvas() { return m_canvas; }

    /// Composites the raster's coverage with `paint`; gradients are evaluated in the
    /// shape's local space (`toPixels` maps it to the sprite), over `localBounds`.
    void Composite(const Paint& paint, const RectF& localBounds, const PixelTransform& toPixels, float opacity) {
        // Resolve is what clears the grid, so it runs even when nothing is painted; otherwise this
        // shape's coverage would be added to the next one's.
        if (paint.kind == Paint::Kind::None || opacity <= 0) {
            m_raster.Resolve([](int, int, float) {});
            return;
        }
        const PixelTransform inv = toPixels.Inverse();
        const RectF b = localBounds;
        const Vec2f centre{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
        const float rad = paint.angle * 3.14159265358979f / 180.0f;
        const Vec2f dir{std::cos(rad), std::sin(rad)};
        // Half the box's length along the gradient direction, which makes t run from 0 to 1 across
        // the box. A 100 by 40 box at 90 degrees has extent 20, so its top edge gets 0.5 - 20/40 =
        // 0 and its bottom edge 1.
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
                    // Offsets are divided by the box size, so the rings are ellipses in a box that
                    // is not square.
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

}  // namespace engine::shapedesc
