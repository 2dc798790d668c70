#pragma once
// Pixel storage shared by textures and render targets.
//
// Every pixel buffer of the renderer holds PREMULTIPLIED RGBA8: each pixel is
// one std::uint32_t whose bytes in memory are R, G, B, A (SDL's
// SDL_PIXELFORMAT_RGBA32), and R, G, B have already been multiplied by A.
// Premultiplied pixels blend with one multiply per channel and filter
// without dark fringes; conversion to straight alpha happens only at the
// edges (PNG files, ReadPixel).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace engine {

/// Packs a premultiplied pixel from its channels.
constexpr std::uint32_t PackPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}
constexpr std::uint32_t PixelAlpha(std::uint32_t p) { return p >> 24; }
/// Premultiplies a straight colour into a pixel.
std::uint32_t PremultiplyPixel(Rgba c);
/// Turns a premultiplied pixel back into a straight colour (rounded).
Rgba UnpremultiplyPixel(std::uint32_t p);

/// An immutable picture in premultiplied RGBA8; shared by sprites.
class Texture {
public:
    /// Takes ownership of `pixels` (premultiplied, width*height entries).
    Texture(int width, int height, std::vector<std::uint32_t> pixels);

    /// Decodes a PNG (or any picture SDL_image reads); nullptr after one error line naming the file.
    static std::shared_ptr<const Texture> LoadFile(const std::string& path);
    /// Builds a texture from straight-alpha RGBA bytes (4 per pixel, rows top to bottom).
    static std::shared_ptr<const Texture> FromStraightRgba(int width, int height, const std::uint8_t* rgba);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    std::uint32_t At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    /// True when every pixel has alpha 255 (lets blits copy instead of blend).
    bool Opaque() const { return m_opaque; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    bool m_opaque;
};

}  // namespace engine
