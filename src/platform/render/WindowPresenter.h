#pragma once
// Shows a RenderTarget in an SDL2 window: the framebuffer is uploaded to a
// streaming texture each frame and scaled into the window with letterboxing
// (black bars keep the aspect ratio whatever size the window has).
#include <memory>
#include <string>

#include "platform/render/RenderTarget.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {

class WindowPresenter {
public:
    /// Opens a resizable window (initialising SDL video if needed); nullptr after one error line.
    static std::unique_ptr<WindowPresenter> Create(const std::string& title, int width, int height,
                                                   bool fullscreen = false);
    /// Presents into a window someone else owns (it is not destroyed with the presenter).
    static std::unique_ptr<WindowPresenter> ForWindow(SDL_Window* window);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    /// Uploads and shows `frame`; false (with an error line) when SDL refuses.
    bool Present(const RenderTarget& frame);

    /// True when the window lost its picture (shown again, resized) since the last Present, so
    /// that an unchanged frame must still be presented.
    bool NeedsRepaint() const;

    SDL_Window* Window() const { return m_window; }
    /// Where the last frame landed in the renderer's output, in output pixels.
    PixelRect Viewport() const { return m_viewport; }
    /// Maps a window coordinate (as in SDL mouse/touch events) to frame pixels;
    /// false when the point lies on a letterbox bar.
    bool WindowToFrame(float wx, float wy, float& fx, float& fy) const;

    /// The largest rectangle of the source's aspect centred in the output.
    static PixelRect Letterbox(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight);

private:
    WindowPresenter(SDL_Window* window, SDL_Renderer* renderer, bool ownsWindow);
    static int WatchWindowEvents(void* self, SDL_Event* event);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_ownsWindow = false;
    bool m_ownsVideo = false;
    int m_texW = 0, m_texH = 0;
    int m_frameW = 0, m_frameH = 0;
    PixelRect m_viewport;
    bool m_lostPicture = true;
    int m_outW = 0, m_outH = 0;  // output size at the last Present
};

}  // namespace engine
