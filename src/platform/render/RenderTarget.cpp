/*
 * Keeps a frame as one row-major vector of premultiplied pixels with no padding between rows.
 * Colours are premultiplied when they fill the frame and turned back to straight alpha when read
 * or saved. Resize sets the dimensions and the vector together, and the index arithmetic relies on
 * that.
 */
#include "platform/render/RenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fmt/format.h>

#include "platform/Debug.h"

namespace engine {

RenderTarget::RenderTarget(int width, int height) { Resize(width, height); }

// Negative sizes become 0. The assign may reallocate, so pointers from Row or Pixels must be
// fetched again afterwards.
void RenderTarget::Resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, 0u);
}

void RenderTarget::Clear(Rgba color) { std::fill(m_pixels.begin(), m_pixels.end(), PremultiplyPixel(color)); }

std::uint32_t RenderTarget::RawPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

Rgba RenderTarget::ReadPixel(int x, int y) const { return UnpremultiplyPixel(RawPixel(x, y)); }

bool RenderTarget::SavePng(const std::string& path) const {
    // At least 1x1 is requested, so an empty target still gets a surface while the loops copy
    // nothing.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, m_width), std::max(1, m_height), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Debug::LogError(fmt::format("Failed to write PNG '{}': {}", path, SDL_GetError()));
        return false;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < m_height; ++y) {
        // Surface rows are stepped by pitch in bytes, since SDL may pad them beyond 4 * m_width.
        auto* out = reinterpret_cast<std::uint8_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                    static_cast<std::size_t>(y) * surface->pitch);
        const std::uint32_t* in = Row(y);
        for (int x = 0; x < m_width; ++x) {
            const Rgba c = UnpremultiplyPixel(in[x]);
            out[4 * x + 0] = c.r;
            out[4 * x + 1] = c.g;
            out[4 * x + 2] = c.b;
            out[4 * x + 3] = c.a;
        }
    }
    SDL_UnlockSurface(surface);
    const int rc = IMG_SavePNG(surface, path.c_str());
    // Freed before rc is tested, so success and failure both release it.
    SDL_FreeSurface(surface);
    if (rc != 0) {
        Debug::LogError(fmt::format("Failed to write PNG '{}': {}", path, IMG_GetError()));
        return false;
    }
    return true;
}

std::shared_ptr<const Texture> RenderTarget::ToTexture() const {
    return std::make_shared<const Texture>(m_width, m_height, m_pixels);
}

}  // namespace engine
