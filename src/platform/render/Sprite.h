#pragma once
// A sprite is a rectangle of a texture plus how it sits in the world: its
// pivot, how many texture pixels make one world unit, and an optional
// 9-slice border. Sprites are immutable and shared.
//
// A trimmed sprite stores only the texels around its visible pixels: Rect()
// keeps the full rectangle (size, pivot and placement are unchanged), while
// TexelRect() is the part actually held by the texture. Drawing through
// StoredPart() gives the same picture as the untrimmed sprite.
#include <memory>
#include <optional>
#include <string>

#include "platform/render/Texture.h"

namespace engine {

/// 9-slice border in texture pixels, measured inwards from each edge of the sprite rect.
struct SpriteBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

/// How a loaded picture becomes a sprite.
struct SpriteSettings {
    /// Pivot in the engine's convention: (0,0) bottom-left, (1,1) top-right of the rect.
    Vec2f pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::optional<SpriteBorder> border;
};

class Sprite {
public:
    /// A sprite over `rect` of `texture` (rect is in texture pixels, y-down from the top-left).
    Sprite(std::string name, std::shared_ptr<const Texture> texture, PixelRect rect, Vec2f pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f, std::optional<SpriteBorder> border = std::nullopt);

    /// A sprite covering the whole texture.
    static std::shared_ptr<const Sprite> Create(std::string name, std::shared_ptr<const Texture> texture,
                                                const SpriteSettings& settings = {});
    /// Loads a PNG file; on failure logs one error line naming the file and returns nullptr.
    static std::shared_ptr<const Sprite> LoadPng(const std::string& path, const SpriteSettings& settings = {});
    /// `sprite` with its texture cut down to the texels that are not clear plus a one-texel clear
    /// margin (what bilinear reads at the cut clamp to), or `sprite` itself when that saves
    /// little, it has a 9-slice border, or it is null. Drawn through TexelWindow it gives the
    /// very pixels of the untrimmed sprite.
    static std::shared_ptr<const Sprite> Trim(const std::shared_ptr<const Sprite>& sprite);
    /// The same sprite under another name (shares the texture); null stays null.
    static std::shared_ptr<const Sprite> Renamed(const std::shared_ptr<const Sprite>& sprite, std::string name);

    /// The magenta/black checker shown where a sprite is missing (shared, never null).
    static std::shared_ptr<const Sprite> Placeholder();
    /// A small opaque white sprite for plain coloured boxes (tint it).
    static std::shared_ptr<const Sprite> White();

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<const Texture>& GetTexture() const { return m_texture; }
    /// The sprite's rectangle (y-down, in the coordinates of the untrimmed picture).
    const PixelRect& Rect() const { return m_rect; }
    /// The texels the texture holds for it, in texture coordinates (equal to Rect() unless trimmed).
    const PixelRect& TexelRect() const { return m_texels; }
    bool Trimmed() const { return m_trimmed; }
    /// Where `part` (a rectangle relative to Rect()'s top-left corner) lies in the texture. For a
    /// trimmed sprite it may reach past the texture: the texels there are clear (draw it with
    /// Canvas2D::DrawTextureWindow).
    PixelRect TexelWindow(PixelRect part) const;
    Vec2f Pivot() const { return m_pivot; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    const std::optional<SpriteBorder>& Border() const { return m_border; }

    /// The pivot in sprite pixels, y-down from the rect's top-left (the origin the canvas places).
    Vec2f PivotPixels() const;
    /// Size in world units (rect size / pixelsPerUnit).
    Vec2f WorldSize() const;

private:
    std::string m_name;
    std::shared_ptr<const Texture> m_texture;
    PixelRect m_rect;
    PixelRect m_texels;
    int m_baseX = 0, m_baseY = 0;  // texture coordinates of Rect()'s corner (negative when trimmed)
    bool m_trimmed = false;
    Vec2f m_pivot;
    float m_pixelsPerUnit;
    std::optional<SpriteBorder> m_border;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
