#pragma once
// What the UI needs to know about sprites, kept apart from the renderer's
// headers: their size in pixels, pixels per unit and 9-slice border, and
// loading one named in a template.
#include <memory>
#include <string>

#include "platform/Math.h"

namespace engine {

class Sprite;
class LoadContext;

struct UISpriteMetrics {
    /// Size of the sprite's rectangle in texture pixels.
    Vector2 size;
    float pixelsPerUnit = 100;
    /// 9-slice border in pixels: left, bottom, right, top.
    float left = 0, bottom = 0, right = 0, top = 0;
    bool hasBorder() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

/// The metrics of a sprite; false for null.
bool GetSpriteMetrics(const Sprite* sprite, UISpriteMetrics& out);

/// The sprite at a resource path; an error line through `ctx` when there is none.
std::shared_ptr<const Sprite> LoadUISprite(const std::string& path, LoadContext& ctx);

/// Writes a template error line (defined where the load context is known).
void ReportLoadError(LoadContext& ctx, const std::string& message);

/// A sprite's name, for logs and tests.
std::string SpriteName(const Sprite* sprite);

}  // namespace engine
