/*
 * Shows rendered frames in an SDL window, scaled to fit with black bars, through either an SDL
 * renderer or the window's own surface. ForWindow makes that choice once, and a null renderer
 * marks the surface path from then on. Present uploads or rescales the changed parts when the last
 * picture still stands, and the whole frame otherwise. On the surface path a frame can also be
 * scaled while it is being drawn: RowsListener hands out a feed, drawing drives it, and FinishRows
 * shows the result or tells the caller to use Present. All paths share the viewport, the last
 * output and frame sizes, and a flag that window events set when the picture may be gone.
 */
#include "platform/render/WindowPresenter.h"

#include <SDL.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/render/RenderWorkers.h"

namespace engine {

namespace {

// True for an "accelerated" GL renderer whose driver is a software rasterizer.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Without information about the renderer it is kept, as if it were hardware.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    const std::string name = info.name;
    // A prefix test, so "opengles2" passes as well as "opengl". Other back ends have no GL context
    // to ask.
    if (name.rfind("opengl", 0) != 0) return false;
    // The renderer's context is current after creation; glGetString(GL_RENDERER) names the driver.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* driver = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!driver) return false;
    const std::string d = reinterpret_cast<const char*>(driver);
    return d.find("llvmpipe") != std::string::npos || d.find("softpipe") != std::string::npos ||
           d.find("Software Rasterizer") != std::string::npos || d.find("swrast") != std::string::npos;
}

// Rows per unit of work in PresentSurface; smaller strips share the load more evenly but cost more
// hand-overs.
constexpr int kStripRows = 32;
// Output pixels below which scaling stays on the calling thread.
constexpr long long kOneThreadOutputPixels = 192 * 1024;

// The renderer's drawing threads (MAKEOVER_DRAW_THREADS=1 keeps all on the main thread).
int ScalingThreads() {
    // Read once, at the first call, so later changes to the variable have no effect. Unset or
    // empty means 4; zero, a negative number or text that is not a number ends up as 1.
    static const int threads = [] {
        const char* env = std::getenv("MAKEOVER_DRAW_THREADS");
        return env && *env ? std::max(1, std::atoi(env)) : 4;
    }();
    return threads;
}

// True for the two 32-bit layouts the scaler writes directly; `bgra` tells which.
bool DirectLayout(const SDL_Surface* surface, bool& bgra) {
    const Uint32 format = surface->format->format;
    // SDL names packed formats from the high byte down, so on a little-endian machine ARGB8888
    // lies in memory as B, G, R, A and ABGR8888 as R, G, B, A, the frame's own order. The 888
    // formats are the same with an unused fourth byte.
    bgra = SDL_BYTEORDER == SDL_LIL_ENDIAN && (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888);
    const bool rgba = SDL_BYTEORDER == SDL_LIL_ENDIAN && (format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888);
    return bgra || rgba;
}

}  // namespace

// Finds the largest centred rectangle with the source's proportions. A 1280x720 frame in 1920x1200
// compares 1382400 with 1536000, so the width is kept, the height becomes 1080 and y is 60.
PixelRect WindowPresenter::Letterbox(int outW, int outH, int srcW, int srcH) {
    if (outW <= 0 || outH <= 0 || srcW <= 0 || srcH <= 0) return {0, 0, 0, 0};
    // Integer cross-multiplication keeps the bars symmetric and exact.
    const long long lhs = static_cast<long long>(outW) * srcH, rhs = static_cast<long long>(outH) * srcW;
    int w = outW, h = outH;
    if (lhs > rhs) {
        // Adding half the divisor rounds to nearest. A very thin source can still round to zero,
        // which gives an empty viewport that PresentSurface and WindowToFrame check for.
        w = static_cast<int>((static_cast<long long>(outH) * srcW + srcH / 2) / srcH);
    } else if (lhs < rhs) {
        h = static_cast<int>((static_cast<long long>(outW) * srcH + srcW / 2) / srcW);
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

WindowPresenter::WindowPresenter(SDL_Window* window, SDL_Renderer* renderer, bool ownsWindow)
    : m_window(window), m_renderer(renderer), m_ownsWindow(ownsWindow) {
    // SDL keeps the raw pointer to this object, so the destructor has to remove the watch with the
    // same pair of arguments.
    SDL_AddEventWatch(&WindowPresenter::WatchWindowEvents, this);
}

int WindowPresenter::WatchWindowEvents(void* self, SDL_Event* event) {
    auto* p = static_cast<WindowPresenter*>(self);
    // A watch sees the events of the whole program, so those of other windows are passed over.
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(p->m_window)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Only a flag is set here; the next PresentRects reads it and draws everything. A
                // watch runs when an event is queued, so this does not wait for the program to
                // poll.
                p->m_lostPicture = true;
                break;
            default:
                break;
        }
    }
    // SDL ignores the result of an event watch.
    return 1;
}

// Sizes are in pixels, not in the points that high-dpi windows use for events. Both start at zero,
// so a failing query does not leave them unset.
void WindowPresenter::OutputSize(int& w, int& h) const {
    w = h = 0;
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &w, &h);
    else SDL_GetWindowSizeInPixels(m_window, &w, &h);
}

// Compares against the output size recorded by the last PresentRects, so a resize is noticed even
// if no event has been seen.
bool WindowPresenter::NeedsRepaint() const {
    if (m_lostPicture) return true;
    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    return outW != m_outW || outH != m_outH;
}

std::unique_ptr<WindowPresenter> WindowPresenter::Create(const std::string& title, int width, int height,
                                                         bool fullscreen) {
    // Remembers whether video was started here, so that it is shut down again only in that case,
    // both on the failure paths and in the destructor.
    const bool startedVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (startedVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogError(fmt::format("Cannot open a window: {}", SDL_GetError()));
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        Debug::LogError(fmt::format("Cannot open a window: {}", SDL_GetError()));
        if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // ForWindow returns a presenter that does not own the window. Ownership is set only after it
    // succeeds, so on failure the window is destroyed once, right here.
    auto presenter = ForWindow(window);
    if (!presenter) {
        SDL_DestroyWindow(window);
        if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    presenter->m_ownsWindow = true;
    presenter->m_ownsVideo = startedVideo;
    return presenter;
}

std::unique_ptr<WindowPresenter> WindowPresenter::ForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && DrawsOnTheCpu(renderer)) {
        // A GL driver that rasterizes on the CPU spends a core's worth on every frame it scales.
        SDL_DestroyRenderer(renderer);
        // Falls through to the surface path below, as if no renderer could be created.
        renderer = nullptr;
    }
    if (!renderer) {
        // Without a graphics processor (CI, dummy video, a remote display) frames go to the
        // window surface. SDL would back that surface with a texture on a GL renderer, the
        // software one again; the plain framebuffer of the video driver is what is wanted.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Only a test that the window has a usable surface. The pointer is not kept, because a
        // resize makes it invalid; PresentSurface asks again for each frame.
        if (!SDL_GetWindowSurface(window)) {
            Debug::LogError(fmt::format("Cannot draw into the window: {}", SDL_GetError()));
            return nullptr;
        }
    }
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(window, renderer, false));
}

// The order matters: the watch goes first so that no event reaches a half-destroyed object, the
// texture before its renderer, the renderer before its window, and video last.
WindowPresenter::~WindowPresenter() {
    SDL_DelEventWatch(&WindowPresenter::WatchWindowEvents, this);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_staging) SDL_FreeSurface(m_staging);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_ownsWindow && m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A null list means the whole frame, while an empty list means that nothing has changed.
bool WindowPresenter::Present(const RenderTarget& frame) { return PresentRects(frame, nullptr); }

// `changed` is in frame pixels and must cover everything that differs from the frame presented
// before; anything left out keeps its old picture.
bool WindowPresenter::Present(const RenderTarget& frame, const std::vector<PixelRect>& changed) {
    return PresentRects(frame, &changed);
}

bool WindowPresenter::PresentRects(const RenderTarget& frame, const std::vector<PixelRect>* changed) {
    if (frame.Width() <= 0 || frame.Height() <= 0) return false;
    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    // Anything but the same frame size into the same output, with the picture still there,
    // is presented whole.
    if (m_lostPicture || outW != m_outW || outH != m_outH || frame.Width() != m_frameW || frame.Height() != m_frameH)
        changed = nullptr;
    // Recorded only after the comparison above, which needs the previous values.
    m_outW = outW;
    m_outH = outH;
    // Both paths read the viewport, so it has to be current before either runs.
    m_viewport = Letterbox(outW, outH, frame.Width(), frame.Height());
    m_frameW = frame.Width();
    m_frameH = frame.Height();
    const bool ok = m_renderer ? PresentTexture(frame, changed) : PresentSurface(frame, changed);
    // The flag is cleared only after success. After a failure the zero sizes cannot match a real
    // frame, so the following call drops its list of changes.
    if (ok) m_lostPicture = false;
    else m_frameW = m_frameH = 0;  // the next frame goes whole
    return ok;
}

bool WindowPresenter::PresentTexture(const RenderTarget& frame, const std::vector<PixelRect>* changed) {
    // The texture has the frame's size, not the window's, so resizing the window does not recreate
    // it; the graphics processor does the scaling.
    if (!m_texture || m_texW != frame.Width() || m_texH != frame.Height()) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                      frame.Height());
        if (!m_texture) {
            Debug::LogError(fmt::format("Cannot create the frame texture: {}", SDL_GetError()));
            return false;
        }
        // The frame is opaque once a background is drawn; copying skips blending.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
        m_texW = frame.Width();
        m_texH = frame.Height();
        // A new texture has no defined content, so a partial upload would leave the rest of it
        // undefined.
        changed = nullptr;
    }
    const std::vector<PixelRect> whole{frame.Bounds()};
    for (const PixelRect& part : changed ? *changed : whole) {
        // SDL needs a rectangle inside the texture, and the source pointer below must stay inside
        // the frame.
        const PixelRect r = part.Intersect(frame.Bounds());
        if (r.Empty()) continue;
        const SDL_Rect rect{r.x, r.y, r.w, r.h};
        // The pitch is that of the whole frame even for a narrow rectangle, because the source
        // rows lie that far apart.
        if (SDL_UpdateTexture(m_texture, &rect, frame.Row(r.y) + r.x, frame.Width() * 4) != 0) {
            Debug::LogError(fmt::format("Cannot upload the frame: {}", SDL_GetError()));
            return false;
        }
    }
    // The back buffer is undefined after each present, so the bars and the full picture are drawn
    // again even when little or nothing was uploaded.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    const SDL_Rect dst{m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
    return true;
}

bool WindowPresenter::PresentSurface(const RenderTarget& frame, const std::vector<PixelRect>* changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) {
        Debug::LogError(fmt::format("Cannot draw into the window: {}", SDL_GetError()));
        return false;
    }
    // There is no room for a picture, which counts as success: drawing again would not help until
    // the size changes.
    if (m_viewport.Empty()) return true;
    const PixelRect vp = m_viewport;
    // The scaler is set up again only when a size differs. RowsListener relies on this setup
    // staying in place between frames.
    if (!m_scaler.ConfiguredFor(frame.Width(), frame.Height(), vp.w, vp.h))
        m_scaler.Configure(frame.Width(), frame.Height(), vp.w, vp.h);
    // The scaler writes the two byte orders of 32-bit surfaces; others take a copy through SDL.
    bool bgra = false;
    const bool direct = DirectLayout(surface, bgra);
    // The staging surface is as large as the viewport, without the bars, and is replaced when that
    // size changes.
    if (!direct && (!m_staging || m_staging->w != vp.w || m_staging->h != vp.h)) {
        if (m_staging) SDL_FreeSurface(m_staging);
        m_staging = SDL_CreateRGBSurfaceWithFormat(0, vp.w, vp.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!m_staging) {
            Debug::LogError(fmt::format("Cannot make the frame surface: {}", SDL_GetError()));
            return false;
        }
        // Makes the later blit a plain copy, so the alpha in the frame does not mix with what the
        // window showed before.
        SDL_SetSurfaceBlendMode(m_staging, SDL_BLENDMODE_NONE);
    }
    std::vector<PixelRect> parts;  // output pixels, relative to the viewport
    if (!changed) {
        // The bars too: the window may hold anything there.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        parts.push_back({0, 0, vp.w, vp.h});
    } else {
        // Frame rectangles become output rectangles; those that touch no output pixel are dropped.
        for (const PixelRect& r : *changed)
            if (const PixelRect o = m_scaler.OutputOf(r); !o.Empty()) parts.push_back(o);
        // Leaves before the surface is locked, so there is nothing to undo.
        if (parts.empty()) return true;
    }
    // Only the direct path writes pixels itself. The staging path must leave the surface unlocked,
    // because SDL does not blit to a locked one.
    if (direct && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        Debug::LogError(fmt::format("Cannot draw into the window: {}", SDL_GetError()));
        return false;
    }
    // Counted in pixels rather than bytes, since `out` points at 32-bit values.
    const std::size_t pitch = static_cast<std::size_t>(direct ? surface->pitch : m_staging->pitch) / 4;
    // On the window surface `out` starts at the viewport's corner, on the staging surface at its
    // first pixel, so the same viewport-relative parts fit both.
    std::uint32_t* out = direct ? static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::size_t>(vp.y) * pitch + vp.x
                                : static_cast<std::uint32_t*>(m_staging->pixels);
    // In strips on the renderer's threads: a whole frame is some 1 M pixels to resample.
    std::vector<PixelRect> strips;
    // A part 70 rows high becomes strips of 32, 32 and 6 rows.
    for (const PixelRect& o : parts)
        for (int y = o.y; y < o.Bottom(); y += kStripRows) strips.push_back({o.x, y, o.w, std::min(kStripRows, o.Bottom() - y)});
    // A few changed parts are scaled on this thread: the frame's pixels it reads were mostly
    // just drawn here, and waking the other threads would cost about what they save.
    long long outputPixels = 0;
    for (const PixelRect& o : parts) outputPixels += static_cast<long long>(o.w) * o.h;
    // The limit is 196608 pixels: a 400x400 part (160000) stays on this thread, while a 1280x720
    // picture (921600) is shared out.
    const int threads = outputPixels < kOneThreadOutputPixels ? 1 : ScalingThreads();
    RunInParallel(static_cast<int>(strips.size()), threads, [&](int i, int) {
        m_scaler.Scale(frame.Pixels(), static_cast<std::size_t>(frame.Width()), out, pitch,
                       strips[static_cast<std::size_t>(i)], bgra);
    });
    // Has to come before the window update, which must not run on a locked surface.
    if (direct && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::vector<SDL_Rect> rects;
    rects.reserve(parts.size());
    for (const PixelRect& o : parts) {
        SDL_Rect d{o.x + vp.x, o.y + vp.y, o.w, o.h};
        if (!direct) {
            SDL_Rect s{o.x, o.y, o.w, o.h};
            SDL_BlitSurface(m_staging, &s, surface, &d);
            // SDL_BlitSurface writes the clipped rectangle back into `d`, so it is set again
            // before being stored for the update.
            d = {o.x + vp.x, o.y + vp.y, o.w, o.h};
        }
        rects.push_back(d);
    }
    // A whole frame also repainted the bars, so the full surface is shown; otherwise only the
    // scaled parts are.
    const int status = changed ? SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()))
                               : SDL_UpdateWindowSurface(m_window);
    if (status != 0) {
        Debug::LogError(fmt::format("Cannot show the frame: {}", SDL_GetError()));
        return false;
    }
    return true;
}

// Offers a feed that scales rows into the window while the frame is still being drawn. It returns
// null unless the last picture stands, the sizes match and the scaler is already set up, so a
// whole frame has to go through Present first. The caller then falls back to Present.
ReplayListener* WindowPresenter::RowsListener(const RenderTarget& frame) {
    // Drops any earlier hand-over, so FinishRows returns false unless Planned succeeds for this
    // frame.
    m_rows.taken = false;
    if (m_renderer || NeedsRepaint() || frame.Width() != m_frameW || frame.Height() != m_frameH || m_viewport.Empty() ||
        !m_scaler.ConfiguredFor(frame.Width(), frame.Height(), m_viewport.w, m_viewport.h))
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || !DirectLayout(surface, m_rows.bgra)) return nullptr;
    m_rows.presenter = this;
    // Only the address is kept, so the frame must stay alive and in place until drawing has ended.
    m_rows.frame = &frame;
    m_rows.surface = surface;
    return &m_rows;
}

// Must run before BandDrawn and Drawn, which use the parts, pitch and output pointer set here.
// `damage` is in frame pixels and the stored parts are relative to the viewport.
bool WindowPresenter::RowFeed::Planned(const std::vector<PixelRect>& damage) {
    const FrameScaler& scaler = presenter->m_scaler;
    parts.clear();
    for (const PixelRect& r : damage)
        if (const PixelRect o = scaler.OutputOf(r); !o.Empty()) parts.push_back(o);
    // On failure `taken` stays false, so FinishRows neither unlocks nor updates anything and sends
    // the caller to Present.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    pitch = static_cast<std::size_t>(surface->pitch) / 4;
    const PixelRect vp = presenter->m_viewport;
    out = static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::size_t>(vp.y) * pitch + vp.x;
    // Set only once the lock is held; from here the surface stays locked until FinishRows.
    taken = true;
    return true;
}

void WindowPresenter::RowFeed::BandDrawn(int y0, int y1) {
    // The window rows that read this band alone; those reading two bands wait for Drawn. Bands
    // are disjoint, so are the rows they write.
    const FrameScaler& scaler = presenter->m_scaler;
    // Gives the half-open range of output rows whose source rows all lie within the band, going by
    // the contract of the two steps.
    int lo = 0, hi = 0;
    scaler.OutputRowsWithin(y0, y1, lo, hi);
    for (const PixelRect& o : parts) {
        // Cuts that range to the part: rows 10 to 40 against a part from 30 to 60 leave 30 to 40.
        // An empty overlap is skipped.
        const int a = std::max(lo, o.y), b = std::min(hi, o.Bottom());
        if (a < b)
            scaler.Scale(frame->Pixels(), static_cast<std::size_t>(frame->Width()), out, pitch, {o.x, a, o.w, b - a}, bgra);
    }
}

// Picks up the rows that BandDrawn left out, so it must run after all bands are finished, when
// both source bands hold their final pixels.
void WindowPresenter::RowFeed::Drawn() {
    const FrameScaler& scaler = presenter->m_scaler;
    constexpr int T = Canvas2D::kTileSize;
    for (const PixelRect& o : parts)
        for (int y = o.y; y < o.Bottom(); ++y)
            if (scaler.SourceRowsBegin(y) / T != (scaler.SourceRowsEnd(y) - 1) / T)
                scaler.Scale(frame->Pixels(), static_cast<std::size_t>(frame->Width()), out, pitch, {o.x, y, o.w, 1}, bgra);
}

// Call after drawing has ended. False means that the frame is not on screen and has to go through
// Present; true means that it has been shown or that no window pixel changed.
bool WindowPresenter::FinishRows() {
    if (!m_rows.taken) return false;
    // Cleared at once, so a second call cannot unlock or show the same rows again.
    m_rows.taken = false;
    // Comes before the check for empty parts, because Planned takes the lock even when no part is
    // left.
    if (SDL_MUSTLOCK(m_rows.surface)) SDL_UnlockSurface(m_rows.surface);
    if (m_rows.parts.empty()) return true;
    std::vector<SDL_Rect> rects;
    rects.reserve(m_rows.parts.size());
    for (const PixelRect& o : m_rows.parts) rects.push_back({o.x + m_viewport.x, o.y + m_viewport.y, o.w, o.h});
    if (SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size())) != 0) {
        Debug::LogError(fmt::format("Cannot show the frame: {}", SDL_GetError()));
        m_frameW = m_frameH = 0;  // the next frame goes whole
        return false;
    }
    return true;
}

// Turns a position in window points into frame coordinates. It returns false before the first
// successful present, leaving `fx` and `fy` untouched; for a point on the bars it returns false
// too, but still sets them, to values outside the frame.
bool WindowPresenter::WindowToFrame(float wx, float wy, float& fx, float& fy) const {
    if (m_viewport.Empty() || m_frameW <= 0) return false;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(m_window, &winW, &winH);
    OutputSize(outW, outH);
    // High-dpi windows report events in points but render in pixels.
    const float sx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
    const float sy = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1.0f;
    // An 800x600 window with 1600x1200 pixels shows a 1280x720 frame at y 150, 900 high. Point
    // (400, 300) becomes (800, 600), then (800, 450) in the viewport and (640, 360) in the frame.
    const float ox = wx * sx - static_cast<float>(m_viewport.x), oy = wy * sy - static_cast<float>(m_viewport.y);
    fx = ox * static_cast<float>(m_frameW) / static_cast<float>(m_viewport.w);
    fy = oy * static_cast<float>(m_frameH) / static_cast<float>(m_viewport.h);
    // The right and bottom edges are excluded, so an accepted point lies on a viewport pixel.
    return ox >= 0 && oy >= 0 && ox < static_cast<float>(m_viewport.w) && oy < static_cast<float>(m_viewport.h);
}

}  // namespace engine
