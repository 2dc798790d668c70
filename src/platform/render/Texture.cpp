#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <bit>
#include <cctype>
#include <cstring>
#include <fmt/format.h>

#include "platform/Debug.h"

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

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    Rgba color;
};
// The basic names every HTML-colour parser of a component engine accepts.
constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},     {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},      {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},  {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},
    {"brown", {165, 42, 42, 255}},   {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},   {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}}, {"transparent", {0, 0, 0, 0}},
};
}  // namespace

bool ParseHtmlColor(std::string_view text, Rgba& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower(text);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const auto& n : kNamedColors)
            if (lower == n.name) {
                out = n.color;
                return true;
            }
        return false;
    }
    const std::string_view hex = text.substr(1);
    int digits[8];
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (std::size_t i = 0; i < hex.size(); ++i)
        if ((digits[i] = HexDigit(hex[i])) < 0) return false;
    std::uint8_t ch[4] = {0, 0, 0, 255};
    if (hex.size() <= 4) {
        for (std::size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<std::uint8_t>(digits[i] * 17);
    } else {
        for (std::size_t i = 0; i < hex.size() / 2; ++i)
            ch[i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace engine
