#pragma once
#include <memory>

#include "platform/Math.h"

namespace engine {
class Graphic;
class Sprite;
class SpriteRenderer;
class Texture;
}  // namespace engine

namespace Tamsel::InteractiveCore::Utils {

class GraphicUtil {
public:
    GraphicUtil() = delete;
    /// Keeps the colour's red, green and blue and sets its alpha.
    static void SetAlpha(engine::SpriteRenderer& target, float value);
    static void SetAlpha(engine::Graphic& target, float value);
    /// A sprite over the whole texture, pivot at its bottom-left corner, 100 pixels per unit.
    static std::shared_ptr<const engine::Sprite> ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex);
    static std::shared_ptr<const engine::Sprite> ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex,
                                                                        engine::Vector2 pivot);
    static std::shared_ptr<const engine::Sprite> ConvertTextureToSprite(std::shared_ptr<const engine::Texture> tex,
                                                                        engine::Vector2 pivot, float pixelUnit);
};

}  // namespace Tamsel::InteractiveCore::Utils
