#pragma once
// Draws the world into a frame of the screen's size (Screen::width x height):
// the main camera's background, every active SpriteRenderer seen by it,
// sorted by sorting layer, order in layer, then hierarchy order; the UI of
// camera and world-space canvases merged into that order by their canvas's
// sorting layer and order (after the sprites of the same layer and order);
// overlay canvases above; the native dialogs and the toast last.
//
// Window mode (a window attached) draws and presents every frame, the frame
// letterboxed into the window; only the tiles whose draws changed since the
// last frame are drawn, and only they are presented. Headless runs draw only when asked: a capture
// (Screenshots), or Render() from code. After the first frame of every newly
// active scene it asks for a capture "scene_<name>" by itself.
#include <memory>
#include <string>

#include "platform/World.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/WindowPresenter.h"

struct SDL_Window;

namespace engine {

/// A component that draws itself among the world's sprites (particle systems):
/// collected with the SpriteRenderers of active objects the camera sees, and
/// sorted by the same sorting layer, order and hierarchy order.
class WorldDrawable {
public:
    virtual ~WorldDrawable() = default;
    /// Index of its sorting layer in draw order, and its order in that layer.
    virtual int drawSortingLayer() const = 0;
    virtual int drawSortingOrder() const = 0;
    /// False leaves it out of this frame.
    virtual bool HasSomethingToDraw() const = 0;
    /// `worldToTarget` maps world units to frame pixels (y down).
    virtual void DrawWorld(Canvas2D& canvas, const Affine2D& worldToTarget) const = 0;
};

struct SceneRenderStats {
    int sprites = 0;
    /// WorldDrawables drawn (particle systems, ...).
    int drawables = 0;
    int uiItems = 0;
    int dialogs = 0;
    bool toast = false;
    /// Pixels the last Render drew again: the tiles whose draws changed (0 for an unchanged picture).
    long long drawnPixels = 0;
};

class SceneRenderer : public WorldSystem {
public:
    SceneRenderer();
    ~SceneRenderer() override;

    /// The current world's renderer, or null.
    static SceneRenderer* Get();

    void OnEndOfFrame() override;
    void OnRender() override;

    /// Presents every frame into `window` from now on; false (with an error line) when SDL refuses.
    bool AttachWindow(SDL_Window* window);
    /// Lets go of the window (before it is destroyed).
    void DetachWindow();
    WindowPresenter* presenter() const { return m_presenter.get(); }

    /// Draws the world as it stands into the frame and returns it.
    const RenderTarget& Render();
    /// The last frame drawn.
    const RenderTarget& frame() const { return m_frame; }
    const SceneRenderStats& stats() const { return m_stats; }
    /// False when the last Render found the same picture as the one before and drew nothing.
    bool frameChanged() const { return m_frameChanged; }
    /// Frames that Render found unchanged since the renderer was made.
    std::uint64_t unchangedFrames() const { return m_unchangedFrames; }
    /// Threads that draw a frame's bands (this one included); 1 draws on the main thread only.
    void SetDrawThreads(int threads);
    int drawThreads() const { return m_drawThreads; }

private:
    void DrawWorldAndUI(Canvas2D& canvas);
    void DrawNativeOverlays(Canvas2D& canvas);
    void WritePending();
    void WatchScene();

    RenderTarget m_frame;
    std::unique_ptr<Canvas2D> m_canvas;
    std::unique_ptr<WindowPresenter> m_presenter;
    SceneRenderStats m_stats;
    int m_lastScene = 0;
    std::string m_sceneName;
    int m_captureSceneFrame = -1;
    std::uint64_t m_signature = 0;
    bool m_drawnOnce = false;
    bool m_frameChanged = true;
    std::uint64_t m_unchangedFrames = 0;
    // What was drawn again since the window was last given a picture.
    std::vector<PixelRect> m_unpresented;
    int m_drawThreads = 4;
    // Bytes of textures above which unused cached sprites are let go (MAKEOVER_TEXTURE_BUDGET_MB).
    long long m_textureBudget = 48ll * 1024 * 1024;
};

}  // namespace engine
