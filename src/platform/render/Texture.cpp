#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "platform/Debug.h"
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
    m_opaque = true;
    for (std::uint32_t p : m_pixels)
        if (PixelAlpha(p) != 255) {
            m_opaque = false;
            break;
        }
}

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
