#pragma once
// Draws a sprite at its object's transform in the world, tinted, mirrored on
// request, sorted by sorting layer, order in layer and then hierarchy order.
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace engine {

class Sprite;

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public Behaviour {
public:
    /// Null draws nothing.
    std::shared_ptr<const Sprite> sprite;
    /// Multiplies the sprite's pixels.
    Color color = Color::white();
    /// Mirrors about the sprite's pivot.
    bool flipX = false;
    bool flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    /// Sliced: the box size in world units (the corners keep their size).
    Vector2 size{1, 1};

    /// Index of the sorting layer in draw order.
    int sortingLayerOrder() const;
    /// The drawn area in world units (axis-aligned around the rotated quad); empty without a sprite.
    Rect bounds() const;

    /// Fields: "sprite" (resource path), "color", "flipX", "flipY", "sortingLayerName",
    /// "sortingOrder", "drawMode" ("Simple" or "Sliced"), "size" [w, h].
    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine

namespace engine {
/// Registers SpriteRenderer and the sprite loaders (idempotent).
void RegisterRenderComponents();
}  // namespace engine
