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
#include <optional>
#include <string>
#include <string_view>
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

/// Width and height from a PNG's or JPEG's header; nothing when `bytes` is neither.
struct PictureHeader {
    int width = 0;
    int height = 0;
    bool png = false;
};
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

/// An immutable picture in premultiplied RGBA8; shared by sprites.
class Texture {
public:
    /// Takes ownership of `pixels` (premultiplied, width*height entries).
    Texture(int width, int height, std::vector<std::uint32_t> pixels);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Decodes a PNG (or any picture SDL_image reads); nullptr after one error line naming the file.
    static std::shared_ptr<const Texture> LoadFile(const std::string& path);
    /// Decodes a PNG or JPEG held in memory (a download) whose header says it is at most
    /// `maxSide` pixels wide and high; the size is read from the header before any pixel is
    /// decoded, so a small file that claims a huge picture costs nothing. nullptr with the reason
    /// in `error` for anything else.
    static std::shared_ptr<const Texture> DecodeMemory(std::string_view bytes, int maxSide, std::string* error = nullptr);
    /// Builds a texture from straight-alpha RGBA bytes (4 per pixel, rows top to bottom).
    static std::shared_ptr<const Texture> FromStraightRgba(int width, int height, const std::uint8_t* rgba);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    std::uint32_t At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    /// True when every pixel has alpha 255 (lets blits copy instead of blend).
    bool Opaque() const { return m_opaque; }
    /// True when no texel of the rectangle [x0, x1] x [y0, y1] (inclusive, clamped to the
    /// texture) has any alpha; answered from 16x16 tiles, so "false" may be a tile's doing.
    bool EmptyIn(int x0, int y0, int x1, int y1) const { return TileCount(m_tilesUsed, x0, y0, x1, y1) == 0; }
    /// True when every texel of the rectangle is fully opaque (same tiles, same caution).
    bool OpaqueIn(int x0, int y0, int x1, int y1) const { return TileCount(m_tilesSeeThrough, x0, y0, x1, y1) == 0; }

    /// A number no other texture of this run has (addresses are reused; this is not).
    std::uint64_t Id() const { return m_id; }
    /// Bytes of pixels held.
    std::size_t Bytes() const { return m_pixels.size() * sizeof(std::uint32_t); }

private:
    static constexpr int kTileShift = 4;
    // Summed-area tables over the tiles ((tilesX + 1) x (tilesY + 1)): how many tiles in the
    // rectangle hold any alpha, and how many hold any texel that is not fully opaque.
    int TileCount(const std::vector<std::uint32_t>& sums, int x0, int y0, int x1, int y1) const;
    void BuildTiles();

    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    bool m_opaque;
    std::uint64_t m_id;
    int m_tilesX = 0, m_tilesY = 0;
    std::vector<std::uint32_t> m_tilesUsed, m_tilesSeeThrough;
};

}  // namespace engine
