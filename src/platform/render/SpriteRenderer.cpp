/*
 * Reads a sprite renderer's fields from template data and works out the world area it covers. Load
 * leaves a field at its current value when the data does not mention it, and bounds then depends
 * on the sprite, draw mode, size, flips and the object's transform.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"

namespace engine {

int SpriteRenderer::sortingLayerOrder() const { return SortingLayerOrder(sortingLayerName); }

Rect SpriteRenderer::bounds() const {
    if (!sprite) return {};
    const float ppu = sprite->PixelsPerUnit();
    const Vec2f pivot = sprite->Pivot();
    // A sliced sprite is stretched to size, which is already in world units; a simple one is 200
    // pixels / 100 per unit = 2 units wide.
    Vector2 full = drawMode == SpriteDrawMode::Sliced
                       ? size
                       : Vector2{static_cast<float>(sprite->Rect().w) / ppu, static_cast<float>(sprite->Rect().h) / ppu};
    float x0 = -pivot.x * full.x, y0 = -pivot.y * full.y;
    // Mirroring about the pivot swaps the two ends: with width 4 and pivot 0.25 the span -1 to 3
    // becomes -3 to 1.
    if (flipX) x0 = -(x0 + full.x);
    if (flipY) y0 = -(y0 + full.y);
    Affine2D m = transform().LocalToWorld();
    // All four corners are needed, since under rotation any of them can be the outermost.
    Vector2 corners[4] = {m.Apply({x0, y0}), m.Apply({x0 + full.x, y0}), m.Apply({x0, y0 + full.y}),
                          m.Apply({x0 + full.x, y0 + full.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void SpriteRenderer::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (auto it = data.find("sprite"); it != data.end()) sprite = LoadSpriteReference(*it, ctx);
    if (auto it = data.find("color"); it != data.end()) color = ctx.ReadColor(*it, color);
    flipX = ctx.Get<bool>(data, "flipX", flipX);
    flipY = ctx.Get<bool>(data, "flipY", flipY);
    sortingLayerName = ctx.Get<std::string>(data, "sortingLayerName", sortingLayerName);
    // An unknown layer is reported, but the name is kept as written.
    if (std::find(SortingLayers().begin(), SortingLayers().end(), sortingLayerName) == SortingLayers().end())
        ctx.Error("unknown sorting layer '" + sortingLayerName + "'");
    sortingOrder = ctx.Get<int>(data, "sortingOrder", sortingOrder);
    std::string mode = ctx.Get<std::string>(data, "drawMode", "Simple");
    if (mode == "Sliced") drawMode = SpriteDrawMode::Sliced;
    else if (mode != "Simple") ctx.Error("drawMode is Simple or Sliced");
    if (auto it = data.find("size"); it != data.end()) size = ctx.ReadVector2(*it, size);
}

}  // namespace engine
