#include "platform/render/Sprite.h"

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
    m_rect = m_rect.Intersect(whole);
    if (m_border && !m_border->Any()) m_border.reset();
}

std::shared_ptr<const Sprite> Sprite::Create(std::string name, std::shared_ptr<const Texture> texture,
                                             const SpriteSettings& settings) {
    if (!texture) return nullptr;
    const PixelRect rect{0, 0, texture->Width(), texture->Height()};
    return std::make_shared<const Sprite>(std::move(name), std::move(texture), rect, settings.pivot,
                                          settings.pixelsPerUnit, settings.border);
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::string& path, const SpriteSettings& settings) {
    auto texture = Texture::LoadFile(path);
    if (!texture) return nullptr;
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return Create(std::move(name), std::move(texture), settings);
}

std::shared_ptr<const Sprite> Sprite::Placeholder() {
    static const std::shared_ptr<const Sprite> sprite = [] {
        constexpr int kSize = 64, kCell = 8;
        std::vector<std::uint32_t> px(kSize * kSize);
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
    return {m_pivot.x * static_cast<float>(m_rect.w), (1.0f - m_pivot.y) * static_cast<float>(m_rect.h)};
}

Vec2f Sprite::WorldSize() const {
    return {static_cast<float>(m_rect.w) / m_pixelsPerUnit, static_cast<float>(m_rect.h) / m_pixelsPerUnit};
}

}  // namespace engine
