/*
 * Builds immutable sprites and answers geometry questions about them. Two frames run through the
 * code: m_rect is the picture's full rectangle, while m_texels and the base corner tell where its
 * pixels lie in the texture. They agree after construction and part ways in Trim, which swaps in a
 * smaller texture. Trim and Renamed change a fresh copy before handing it out as const, so a
 * sprite that is already shared stays as it was.
 */
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cstring>

#include "platform/Debug.h"

namespace engine {

Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, PixelRect rect, Vec2f pivot,
               float pixelsPerUnit, std::optional<SpriteBorder> border)
    : m_name(std::move(name)),
      m_texture(std::move(texture)),
      m_rect(rect),
      m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f),
      m_border(border) {
    // A rect reaching outside its texture would read past the pixels.
    const PixelRect whole{0, 0, m_texture ? m_texture->Width() : 0, m_texture ? m_texture->Height() : 0};
    // Clip before the copies below: the texel rect and the base corner must describe the clipped
    // rect, not the requested one.
    m_rect = m_rect.Intersect(whole);
    m_texels = m_rect;
    m_baseX = m_rect.x;
    m_baseY = m_rect.y;
    // A border with no positive side counts as none, which also keeps the sprite eligible for
    // Trim.
    if (m_border && !m_border->Any()) m_border.reset();
}

std::shared_ptr<const Sprite> Sprite::Trim(const std::shared_ptr<const Sprite>& sprite) {
    // A trimmed sprite is returned as it is because the scan below reads the texture at m_rect,
    // which after trimming no longer holds texture coordinates.
    if (!sprite || !sprite->m_texture || sprite->m_border || sprite->m_trimmed || sprite->m_rect.Empty()) return sprite;
    const Texture& tex = *sprite->m_texture;
    const PixelRect r = sprite->m_rect;
    // Bounds of the texels that are not clear (all four bytes zero), relative to the rect.
    int x0 = r.w, y0 = r.h, x1 = -1, y1 = -1;
    for (int y = 0; y < r.h; ++y) {
        const std::uint32_t* row = tex.Pixels() + static_cast<std::size_t>(r.y + y) * tex.Width() + r.x;
        int first = 0;
        while (first < r.w && row[first] == 0) ++first;
        // Past this check the row has a visible texel, so the backward search for the last one
        // needs no bound of its own.
        if (first == r.w) continue;
        int last = r.w - 1;
        while (row[last] == 0) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, y), y1 = y;
    }
    PixelRect keep;
    if (x1 < 0) {
        // Nothing to see: one clear texel stands for the whole rect.
        keep = {0, 0, 1, 1};
    } else {
        // One clear texel stays on each cut side: reads past the stored block clamp to it.
        const int left = std::max(0, x0 - 1), top = std::max(0, y0 - 1);
        // The ends are exclusive, hence x1 + 2 for one margin texel. With visible columns 10 to 19
        // in a rect 100 wide, left is 9 and the end 21, so 12 columns (9 to 20) are kept. Where
        // the art touches the rect's edge, nothing is cut and no margin is added.
        keep = {left, top, std::min(r.w, x1 + 2) - left, std::min(r.h, y1 + 2) - top};
    }
    // Worth a new texture only when it saves a good part of the pixels.
    if (static_cast<long long>(keep.w) * keep.h * 10 > static_cast<long long>(r.w) * r.h * 9) return sprite;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(keep.w) * keep.h, 0);
    if (x1 >= 0)
        for (int y = 0; y < keep.h; ++y)
            std::memcpy(px.data() + static_cast<std::size_t>(y) * keep.w,
                        tex.Pixels() + static_cast<std::size_t>(r.y + keep.y + y) * tex.Width() + r.x + keep.x,
                        static_cast<std::size_t>(keep.w) * sizeof(std::uint32_t));
    auto trimmed = std::make_shared<Sprite>(*sprite);
    trimmed->m_texture = std::make_shared<const Texture>(keep.w, keep.h, std::move(px));
    trimmed->m_rect = {0, 0, r.w, r.h};
    trimmed->m_texels = {0, 0, keep.w, keep.h};
    // The new texture begins at keep's corner, so the full rect's corner lies left of and above
    // it. With keep.x 9, column 10 of the rect becomes texel column 1.
    trimmed->m_baseX = -keep.x;
    trimmed->m_baseY = -keep.y;
    trimmed->m_trimmed = true;
    return trimmed;
}

std::shared_ptr<const Sprite> Sprite::Renamed(const std::shared_ptr<const Sprite>& sprite, std::string name) {
    if (!sprite || sprite->m_name == name) return sprite;
    auto copy = std::make_shared<Sprite>(*sprite);
    copy->m_name = std::move(name);
    return copy;
}

PixelRect Sprite::TexelWindow(PixelRect part) const { return {m_baseX + part.x, m_baseY + part.y, part.w, part.h}; }

std::shared_ptr<const Sprite> Sprite::Create(std::string name, std::shared_ptr<const Texture> texture,
                                             const SpriteSettings& settings) {
    if (!texture) return nullptr;
    // Read the size while the pointer is still held: the call below moves the texture away.
    const PixelRect rect{0, 0, texture->Width(), texture->Height()};
    return std::make_shared<const Sprite>(std::move(name), std::move(texture), rect, settings.pivot,
                                          settings.pixelsPerUnit, settings.border);
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::string& path, const SpriteSettings& settings) {
    auto texture = Texture::LoadFile(path);
    if (!texture) return nullptr;
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Cuts at the last dot, so "art/foam.v2.png" becomes "foam.v2". A leading dot is not taken for
    // an extension.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return Create(std::move(name), std::move(texture), settings);
}

std::shared_ptr<const Sprite> Sprite::Placeholder() {
    static const std::shared_ptr<const Sprite> sprite = [] {
        constexpr int kSize = 64, kCell = 8;
        std::vector<std::uint32_t> px(kSize * kSize);
        // Cells alternate by the parity of their column plus row: pixel (9, 3) is in cell (1, 0),
        // sum 1, and is black; pixel (9, 10) is in cell (1, 1), sum 2, and is magenta.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                px[y * kSize + x] = ((x / kCell + y / kCell) % 2 == 0) ? PackPixel(255, 0, 255, 255)
                                                                       : PackPixel(0, 0, 0, 255);
        auto tex = std::make_shared<const Texture>(kSize, kSize, std::move(px));
        return std::make_shared<const Sprite>("Placeholder", tex, PixelRect{0, 0, kSize, kSize});
    }();
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::White() {
    static const std::shared_ptr<const Sprite> sprite = [] {
        auto tex = std::make_shared<const Texture>(4, 4, std::vector<std::uint32_t>(16, PackPixel(255, 255, 255, 255)));
        return std::make_shared<const Sprite>("White", tex, PixelRect{0, 0, 4, 4});
    }();
    return sprite;
}

Vec2f Sprite::PivotPixels() const {
    // The pivot counts y upwards and pixels count it downwards, hence the 1 - y. Pivot (0.5, 0) of
    // a 100 by 40 rect gives (50, 40), the middle of the bottom edge.
    return {m_pivot.x * static_cast<float>(m_rect.w), (1.0f - m_pivot.y) * static_cast<float>(m_rect.h)};
}

Vec2f Sprite::WorldSize() const {
    return {static_cast<float>(m_rect.w) / m_pixelsPerUnit, static_cast<float>(m_rect.h) / m_pixelsPerUnit};
}

}  // namespace engine
