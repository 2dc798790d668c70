#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/FrameStats.h"
#include "platform/Math.h"

static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian machine");

namespace engine {

std::uint32_t PremultiplyPixel(Rgba c) {
    const std::uint32_t a = c.a;
    auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return PackPixel(mul(c.r), mul(c.g), mul(c.b), a);
}

Rgba UnpremultiplyPixel(std::uint32_t p) {
    const std::uint32_t a = PixelAlpha(p);
    if (a == 0) return Rgba::Transparent();
    auto un = [a](std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a)); };
    return {un(p & 0xFF), un((p >> 8) & 0xFF), un((p >> 16) & 0xFF), static_cast<std::uint8_t>(a)};
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> pixels)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_pixels(std::move(pixels)) {
    m_pixels.resize(static_cast<std::size_t>(m_width) * m_height, 0);
    BuildTiles();
    static std::atomic<std::uint64_t> nextId{1};
    m_id = nextId.fetch_add(1, std::memory_order_relaxed);
    FrameStats::Textures().Add(static_cast<std::int64_t>(Bytes()));
}

void Texture::BuildTiles() {
    m_tilesX = (m_width + (1 << kTileShift) - 1) >> kTileShift;
    m_tilesY = (m_height + (1 << kTileShift) - 1) >> kTileShift;
    const std::size_t stride = static_cast<std::size_t>(m_tilesX) + 1;
    m_tilesUsed.assign(stride * (static_cast<std::size_t>(m_tilesY) + 1), 0);
    m_tilesSeeThrough.assign(m_tilesUsed.size(), 0);
    // Per tile first (1 or 0, stored at the tile's own cell), then prefix sums in place.
    bool allOpaque = true;
    for (int y = 0; y < m_height; ++y) {
        const std::uint32_t* row = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
        const std::size_t cellRow = (static_cast<std::size_t>(y >> kTileShift) + 1) * stride;
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t a = PixelAlpha(row[x]);
            const std::size_t cell = cellRow + static_cast<std::size_t>(x >> kTileShift) + 1;
            if (a) m_tilesUsed[cell] = 1;
            if (a != 255) {
                m_tilesSeeThrough[cell] = 1;
                allOpaque = false;
            }
        }
    }
    m_opaque = allOpaque;
    for (auto* sums : {&m_tilesUsed, &m_tilesSeeThrough})
        for (int ty = 1; ty <= m_tilesY; ++ty)
            for (int tx = 1; tx <= m_tilesX; ++tx) {
                auto& v = *sums;
                const std::size_t i = static_cast<std::size_t>(ty) * stride + static_cast<std::size_t>(tx);
                v[i] += v[i - 1] + v[i - stride] - v[i - stride - 1];
            }
}

int Texture::TileCount(const std::vector<std::uint32_t>& sums, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width - 1), y1 = std::min(y1, m_height - 1);
    if (x1 < x0 || y1 < y0) return 0;
    const std::size_t stride = static_cast<std::size_t>(m_tilesX) + 1;
    const std::size_t tx0 = static_cast<std::size_t>(x0 >> kTileShift), tx1 = static_cast<std::size_t>(x1 >> kTileShift) + 1;
    const std::size_t ty0 = static_cast<std::size_t>(y0 >> kTileShift), ty1 = static_cast<std::size_t>(y1 >> kTileShift) + 1;
    return static_cast<int>(sums[ty1 * stride + tx1] - sums[ty0 * stride + tx1] - sums[ty1 * stride + tx0] +
                            sums[ty0 * stride + tx0]);
}

Texture::~Texture() { FrameStats::Textures().Add(-static_cast<std::int64_t>(Bytes())); }

std::shared_ptr<const Texture> Texture::FromStraightRgba(int width, int height, const std::uint8_t* rgba) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint8_t* s = rgba + i * 4;
        px[i] = PremultiplyPixel({s[0], s[1], s[2], s[3]});
    }
    return std::make_shared<const Texture>(width, height, std::move(px));
}

std::shared_ptr<const Texture> Texture::LoadFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        Debug::LogError(fmt::format("Failed to load picture '{}': {}", path, IMG_GetError()));
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Debug::LogError(fmt::format("Failed to load picture '{}': {}", path, SDL_GetError()));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return FromStraightRgba(w, h, bytes.data());
}

bool ParseHtmlColor(std::string_view text, Rgba& out) {
    // One reading of colour texts for templates and shape sprites alike.
    Color c;
    if (!TryParseHtmlString(std::string(text), c)) return false;
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    out = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    return true;
}

}  // namespace engine
