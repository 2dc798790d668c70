#pragma once
// Shows a RenderTarget in an SDL2 window, letterboxed (black bars keep the aspect ratio whatever
// size the window has). Where the machine has a graphics processor the frame goes to a streaming
// texture that it scales. Without one (a software GL driver counts as none) the frame is scaled
// by our own code straight into the window's surface, and only the rectangles that changed are
// scaled and sent: SDL's own software scaling of a whole frame costs as much as drawing it.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Canvas2D.h"
#include "platform/render/FrameScaler.h"
#include "platform/render/RenderTarget.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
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
    /// The same when only `changed` (frame pixels) differs from the frame presented last: only
    /// those parts are scaled and sent, unless the window lost its picture meanwhile.
    bool Present(const RenderTarget& frame, const std::vector<PixelRect>& changed);
    /// For a frame about to be drawn again where only its damage changes: a listener for that
    /// replay which scales each band into the window surface as soon as it is drawn, on the
    /// thread that drew it, while its rows are still in the cache. Null where that cannot be done (a graphics processor, a lost
    /// picture, a surface layout the scaler does not write, a changed size). When the replay
    /// took it (RowsTaken), FinishRows sends the picture instead of Present.
    ReplayListener* RowsListener(const RenderTarget& frame);
    bool RowsTaken() const { return m_rows.taken; }
    bool FinishRows();
    /// True when frames are scaled by the graphics processor, false when by our own code.
    bool Accelerated() const { return m_renderer != nullptr; }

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
    bool PresentRects(const RenderTarget& frame, const std::vector<PixelRect>* changed);
    bool PresentTexture(const RenderTarget& frame, const std::vector<PixelRect>* changed);
    bool PresentSurface(const RenderTarget& frame, const std::vector<PixelRect>* changed);
    void OutputSize(int& w, int& h) const;

    // Scales the bands of a replay on one thread as they are drawn.
    struct RowFeed final : ReplayListener {
        WindowPresenter* presenter = nullptr;
        const RenderTarget* frame = nullptr;
        SDL_Surface* surface = nullptr;
        std::uint32_t* out = nullptr;
        std::size_t pitch = 0;
        bool bgra = false;
        bool taken = false;
        std::vector<PixelRect> parts;  // output pixels, relative to the viewport
        bool Planned(const std::vector<PixelRect>& damage) override;
        void BandDrawn(int y0, int y1) override;
        void Drawn() override;
    };

    SDL_Window* m_window = nullptr;
    RowFeed m_rows;
    SDL_Renderer* m_renderer = nullptr;  // null: frames go to the window surface
    SDL_Texture* m_texture = nullptr;
    FrameScaler m_scaler;
    SDL_Surface* m_staging = nullptr;  // for window surfaces of a layout the scaler does not write
    bool m_ownsWindow = false;
    bool m_ownsVideo = false;
    int m_texW = 0, m_texH = 0;
    int m_frameW = 0, m_frameH = 0;
    PixelRect m_viewport;
    bool m_lostPicture = true;
    int m_outW = 0, m_outH = 0;  // output size at the last Present
};

}  // namespace engine
