/*
 * Sets the alpha of sprites and UI graphics in place and wraps textures as sprites. The shorter
 * conversions each fill in one default and pass the texture on; only the three-argument form
 * creates the sprite, so a change to the settings belongs there.
 */
#include "game/characters/GraphicUtil.h"

#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"

namespace Tamsel::InteractiveCore::Utils {

// The value is stored as given, without clamping.
void GraphicUtil::SetAlpha(engine::SpriteRenderer& target, float value) { target.color.a = value; }

void GraphicUtil::SetAlpha(engine::Graphic& target, float value) { target.color.a = value; }

std::shared_ptr<const engine::Sprite> GraphicUtil::ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex) {
    return ConvertTextureToSprite(std::move(tex), {0, 0});
}

std::shared_ptr<const engine::Sprite> GraphicUtil::ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex,
                                                                          engine::Vector2 pivot) {
    // At 100 pixels per unit, a texture 200 pixels wide becomes a sprite 2 units wide.
    return ConvertTextureToSprite(std::move(tex), pivot, 100.f);
}

std::shared_ptr<const engine::Sprite> GraphicUtil::ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex,
                                                                          engine::Vector2 pivot, float pixelUnit) {
    engine::SpriteSettings settings;
    settings.pivot = {pivot.x, pivot.y};
    settings.pixelsPerUnit = pixelUnit;
    return engine::Sprite::Create("", std::move(tex), settings);
}

}  // namespace Tamsel::InteractiveCore::Utils
