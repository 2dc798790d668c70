#pragma once
// A mutable framebuffer in premultiplied RGBA8 (see Texture.h for the layout).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace engine {

class RenderTarget {
public:
    /// A transparent target of the given size (1920x1080 is the reference screen).
    RenderTarget(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelRect Bounds() const { return {0, 0, m_width, m_height}; }
    std::uint32_t* Pixels() { return m_pixels.data(); }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    std::uint32_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint32_t* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }

    /// Resizes and clears to transparent.
    void Resize(int width, int height);
    /// Fills every pixel (ignores any canvas clip).
    void Clear(Rgba color);

    /// The pixel as a straight-alpha colour; transparent outside the target.
    Rgba ReadPixel(int x, int y) const;
    /// The stored premultiplied pixel; 0 outside the target.
    std::uint32_t RawPixel(int x, int y) const;

    /// Writes a PNG (straight alpha); false after one error line naming the file.
    bool SavePng(const std::string& path) const;
    /// A texture snapshot of the current contents.
    std::shared_ptr<const Texture> ToTexture() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace engine
