/*
 * Decodes pictures into immutable premultiplied textures and builds the tables that let callers
 * skip empty areas or copy opaque ones. Files and in-memory bytes both end up as an SDL surface,
 * which is converted to straight RGBA bytes, premultiplied pixel by pixel and handed to the
 * constructor. Bytes from memory first pass a header check, so their claimed size is known before
 * a decoder runs. The constructor fixes the pixel count, builds the tile sums, takes an id and
 * adds the size to the texture statistics, which the destructor takes back.
 */
#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/FrameStats.h"
#include "platform/Math.h"

// PackPixel puts red in the low byte, which is the first byte in memory only on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian machine");

namespace engine {

// Adding 127 before dividing rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
std::uint32_t PremultiplyPixel(Rgba c) {
    const std::uint32_t a = c.a;
    auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return PackPixel(mul(c.r), mul(c.g), mul(c.b), a);
}

// The round trip can lose a step: 100 at alpha 128 comes back as (25500 + 64) / 128 = 199, not
// 200. The cap at 255 matters only for a channel larger than its alpha, which would otherwise wrap
// in the byte cast.
Rgba UnpremultiplyPixel(std::uint32_t p) {
    const std::uint32_t a = PixelAlpha(p);
    if (a == 0) return Rgba::Transparent();
    auto un = [a](std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a)); };
    return {un(p & 0xFF), un((p >> 8) & 0xFF), un((p >> 16) & 0xFF), static_cast<std::uint8_t>(a)};
}

Texture::Texture(int width, int height, std::vector<std::uint32_t> pixels)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_pixels(std::move(pixels)) {
    // Makes the buffer match the clamped size, padding with transparent pixels or dropping extras,
    // because BuildTiles and At index it by width and height.
    m_pixels.resize(static_cast<std::size_t>(m_width) * m_height, 0);
    BuildTiles();
    // Ids start at 1, so 0 is not handed out. Relaxed order is enough, since only uniqueness
    // counts.
    static std::atomic<std::uint64_t> nextId{1};
    m_id = nextId.fetch_add(1, std::memory_order_relaxed);
    FrameStats::Textures().Add(static_cast<std::int64_t>(Bytes()));
}

void Texture::BuildTiles() {
    // Rounds up so a partial tile at the edge counts: 20 pixels give (20 + 15) >> 4 = 2 tiles.
    m_tilesX = (m_width + (1 << kTileShift) - 1) >> kTileShift;
    m_tilesY = (m_height + (1 << kTileShift) - 1) >> kTileShift;
    const std::size_t stride = static_cast<std::size_t>(m_tilesX) + 1;
    // The extra first row and column stay zero, so the sums below and TileCount need no special
    // case at the edges.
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
    // A texture without pixels also ends up opaque, because no texel says otherwise.
    m_opaque = allOpaque;
    for (auto* sums : {&m_tilesUsed, &m_tilesSeeThrough})
        for (int ty = 1; ty <= m_tilesY; ++ty)
            for (int tx = 1; tx <= m_tilesX; ++tx) {
                auto& v = *sums;
                const std::size_t i = static_cast<std::size_t>(ty) * stride + static_cast<std::size_t>(tx);
                // Row by row, left to right, the cells to the left and above already hold sums
                // while this one still holds its own 0 or 1. The upper-left sum is contained in
                // both neighbours, so it is subtracted once.
                v[i] += v[i - 1] + v[i - stride] - v[i - stride - 1];
            }
}

int Texture::TileCount(const std::vector<std::uint32_t>& sums, int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width - 1), y1 = std::min(y1, m_height - 1);
    // A rectangle wholly outside the texture counts no tiles, so EmptyIn and OpaqueIn both answer
    // true for it.
    if (x1 < x0 || y1 < y0) return 0;
    const std::size_t stride = static_cast<std::size_t>(m_tilesX) + 1;
    // The upper index is one past the last tile touched: x from 10 to 20 gives 0 and 2, covering
    // tiles 0 and 1 in full.
    const std::size_t tx0 = static_cast<std::size_t>(x0 >> kTileShift), tx1 = static_cast<std::size_t>(x1 >> kTileShift) + 1;
    const std::size_t ty0 = static_cast<std::size_t>(y0 >> kTileShift), ty1 = static_cast<std::size_t>(y1 >> kTileShift) + 1;
    return static_cast<int>(sums[ty1 * stride + tx1] - sums[ty0 * stride + tx1] - sums[ty1 * stride + tx0] +
                            sums[ty0 * stride + tx0]);
}

// Balances the constructor's entry, which works because the pixel count does not change in
// between.
Texture::~Texture() { FrameStats::Textures().Add(-static_cast<std::int64_t>(Bytes())); }

// `rgba` must hold width * height * 4 bytes with no padding between rows.
std::shared_ptr<const Texture> Texture::FromStraightRgba(int width, int height, const std::uint8_t* rgba) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint8_t* s = rgba + i * 4;
        px[i] = PremultiplyPixel({s[0], s[1], s[2], s[3]});
    }
    return std::make_shared<const Texture>(width, height, std::move(px));
}

namespace {
// Takes `loaded` (freed here) into a texture; the decoder's own idea of the size must be inside
// `maxSide` too.
std::shared_ptr<const Texture> FromSurface(SDL_Surface* loaded, int maxSide, std::string* error) {
    auto fail = [error](std::string why) -> std::shared_ptr<const Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Whatever format the decoder chose, the copy below can then rely on four bytes per pixel in
    // R, G, B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    if (rgba->w > maxSide || rgba->h > maxSide || rgba->w <= 0 || rgba->h <= 0) {
        SDL_FreeSurface(rgba);
        return fail("picture size does not match its header");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than its width times four.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    // The size is read out before the surface that holds it is freed.
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return Texture::FromStraightRgba(w, h, bytes.data());
}
}  // namespace

// No limit on the side applies here, unlike DecodeMemory; INT32_MAX leaves only FromSurface's
// check for an empty size in force.
std::shared_ptr<const Texture> Texture::LoadFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        Debug::LogError(fmt::format("Failed to load picture '{}': {}", path, IMG_GetError()));
        return nullptr;
    }
    std::string error;
    auto texture = FromSurface(loaded, INT32_MAX, &error);
    if (!texture) Debug::LogError(fmt::format("Failed to load picture '{}': {}", path, error));
    return texture;
}

namespace {
// The caller must make sure that `at + n` stays inside `b`. The cast to an unsigned byte stops
// values from 0x80 up from sign-extending; bytes 01 2C read as 300.
std::uint32_t BigEndian(std::string_view b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::string_view b) {
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    // IHDR is the first chunk of a PNG, so its type sits at byte 12, after the signature and chunk
    // length, and 24 bytes reach the end of the height.
    if (b.size() >= 24 && b.substr(0, 8) == kPng && b.substr(12, 4) == "IHDR") {
        const std::uint32_t w = BigEndian(b, 16, 4), h = BigEndian(b, 20, 4);
        // The upper bound keeps both values inside a signed int.
        if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
        return PictureHeader{static_cast<int>(w), static_cast<int>(h), true};
    }
    if (b.size() < 4 || static_cast<std::uint8_t>(b[0]) != 0xFF || static_cast<std::uint8_t>(b[1]) != 0xD8)
        return std::nullopt;
    // JPEG: walk the marker segments to the first start-of-frame.
    std::size_t at = 2;
    // Four bytes must remain: the marker's two and the segment length's two.
    while (at + 4 <= b.size()) {
        if (static_cast<std::uint8_t>(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = static_cast<std::uint8_t>(b[at + 1]);
        // Extra 0xFF bytes may pad the space before a marker, so step over one and look again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::uint32_t length = BigEndian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the start-of-frame range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // A frame segment holds its length at 2, precision at 4, height at 5 and width at 7,
            // so nine bytes are read.
            if (at + 9 > b.size()) return std::nullopt;
            const std::uint32_t h = BigEndian(b, at + 5, 2), w = BigEndian(b, at + 7, 2);
            if (w == 0 || h == 0) return std::nullopt;
            return PictureHeader{static_cast<int>(w), static_cast<int>(h), false};
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads on to 2 + 2 + 16 = 20.
        at += 2 + length;
    }
    return std::nullopt;
}

std::shared_ptr<const Texture> Texture::DecodeMemory(std::string_view bytes, int maxSide, std::string* error) {
    auto fail = [error](std::string why) -> std::shared_ptr<const Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const auto header = ReadPictureHeader(bytes);
    if (!header) return fail("not a PNG or JPEG picture");
    if (header->width > maxSide || header->height > maxSide)
        return fail(fmt::format("picture of {}x{} pixels, more than {} on a side", header->width, header->height, maxSide));
    // SDL takes the size of a memory stream as an int.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return fail("picture too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The decoder follows the signature already checked, so SDL_image does not try its other
    // formats on these bytes.
    SDL_Surface* loaded = header->png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // These loaders leave the stream open, and the decoded surface has its own pixels, so it can
    // be closed before the result is checked.
    SDL_RWclose(rw);
    if (!loaded) return fail(std::string("cannot decode the picture: ") + IMG_GetError());
    return FromSurface(loaded, maxSide, error);
}

// `out` is left unchanged when the text is not a colour.
bool ParseHtmlColor(std::string_view text, Rgba& out) {
    // One reading of colour texts for templates and shape sprites alike.
    Color c;
    if (!TryParseHtmlString(std::string(text), c)) return false;
    // Clamping comes before rounding so that the cast cannot wrap; 0.5 becomes 127.5 and rounds to
    // 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    out = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    return true;
}

}  // namespace engine
