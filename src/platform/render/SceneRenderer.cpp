#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/FrameStats.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/native/NativeOverlay.h"
#include "platform/native/NativeUI.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Screenshots.h"
#include "platform/ui/UIScene.h"

namespace engine {

namespace {

Rgba ToRgba(Color c) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

/// Camera and sprite scales that multiply out to one within float error are
/// snapped to it, so that unscaled sprites take the canvas's direct copy.
float Snap(float v) {
    const float r = std::round(v);
    return std::fabs(r) <= 1 && std::fabs(v - r) < 1e-4f ? r : v;
}

PixelTransform ToPixel(const Affine2D& m) { return {Snap(m.a), Snap(m.b), Snap(m.c), Snap(m.d), m.tx, m.ty}; }

PixelRect ToPixelRect(const Rect& r) {
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.xMax())), y1 = static_cast<int>(std::ceil(r.yMax()));
    return {x0, y0, x1 - x0, y1 - y0};
}

struct SpriteItem {
    int layer;
    int order;
    int seq;
    SpriteRenderer* renderer;
    const WorldDrawable* drawable = nullptr;
};

void CollectSprites(GameObject& go, int cullingMask, std::vector<SpriteItem>& out, int& seq) {
    if (!go.activeInHierarchy()) return;
    const bool seen = go.layer < 0 || go.layer > 31 || (cullingMask & (1 << go.layer)) != 0;
    if (seen)
        for (Component* c : go.components()) {
            if (auto* sr = dynamic_cast<SpriteRenderer*>(c); sr && sr->enabled() && sr->sprite) {
                out.push_back({sr->sortingLayerOrder(), sr->sortingOrder, seq++, sr});
            } else if (auto* d = dynamic_cast<const WorldDrawable*>(c); d && d->HasSomethingToDraw()) {
                auto* b = dynamic_cast<const Behaviour*>(c);
                if (!b || b->enabled()) out.push_back({d->drawSortingLayer(), d->drawSortingOrder(), seq++, nullptr, d});
            }
        }
    for (Transform* ch : go.transform().children()) CollectSprites(ch->gameObject(), cullingMask, out, seq);
}

void DrawSpriteRenderer(Canvas2D& canvas, const SpriteRenderer& sr, const Affine2D& view) {
    const Sprite& s = *sr.sprite;
    const float ppu = s.PixelsPerUnit();
    const float fx = sr.flipX ? -1.f : 1.f, fy = sr.flipY ? -1.f : 1.f;
    const Affine2D m = view * sr.transform().LocalToWorld();
    const Rgba tint = ToRgba(sr.color);
    if (tint.a == 0) return;
    if (sr.drawMode == SpriteDrawMode::Sliced) {
        // Box pixels (origin top-left, y down) at the sprite's own density, around the pivot.
        const Vector2 size = sr.size;
        const Vec2f pivot = s.Pivot();
        const Affine2D box{fx / ppu, 0, 0, -fy / ppu, fx * (-pivot.x * size.x), fy * ((1 - pivot.y) * size.y)};
        canvas.DrawSliced(s, ToPixel(m * box), {size.x * ppu, size.y * ppu}, tint);
        return;
    }
    // Sprite space is pixels, y down, origin at the pivot.
    const Affine2D spriteToLocal{fx / ppu, 0, 0, -fy / ppu, 0, 0};
    canvas.DrawSprite(s, ToPixel(m * spriteToLocal), tint);
}

float Align(int column) { return column == 0 ? 0.f : column == 1 ? 0.5f : 1.f; }

void DrawUIImage(Canvas2D& canvas, const UIDrawItem& item, const Affine2D& toTarget, Rgba tint) {
    const Rect r = item.rect;
    if (r.width <= 0 || r.height <= 0) return;
    // Local units with y down from the rectangle's top-left corner.
    const Affine2D topLeft = toTarget * Affine2D{1, 0, 0, -1, r.x, r.yMax()};
    if (!item.sprite) {
        canvas.FillRect(ToPixel(topLeft), RectF{0, 0, r.width, r.height}, tint);
        return;
    }
    const Sprite& s = *item.sprite;
    const PixelRect src = s.Rect();
    if (src.Empty()) return;
    const bool sliced = (item.imageType == ImageType::Sliced || item.imageType == ImageType::Tiled) && s.Border();
    if (sliced) {
        const float u = item.spriteUnitsPerPixel > 0 ? item.spriteUnitsPerPixel : 1.f;
        canvas.DrawSliced(s, ToPixel(topLeft * Affine2D{u, 0, 0, u, 0, 0}), {r.width / u, r.height / u}, tint,
                          item.fillCenter);
        return;
    }
    // Simple (and filled): the sprite stretched over the rectangle, a filled
    // image cut along its fill direction.
    float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;  // fractions of the rect, y down
    if (item.imageType == ImageType::Filled && item.fillAmount < 1) {
        const float a = std::clamp(item.fillAmount, 0.f, 1.f);
        if (item.fillMethod == FillMethod::Horizontal) {
            if (item.fillOrigin == 1) fx0 = 1 - a;
            else fx1 = a;
        } else if (item.fillMethod == FillMethod::Vertical) {
            if (item.fillOrigin == 1) fy1 = a;  // from the top
            else fy0 = 1 - a;                   // from the bottom
        }
        // Radial fills are drawn whole: the canvas has no wedge mask.
    }
    // The shown part, relative to the sprite rect's corner.
    const int sx0 = static_cast<int>(std::lround(fx0 * src.w));
    const int sx1 = static_cast<int>(std::lround(fx1 * src.w));
    const int sy0 = static_cast<int>(std::lround(fy0 * src.h));
    const int sy1 = static_cast<int>(std::lround(fy1 * src.h));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const float kx = r.width / static_cast<float>(src.w), ky = r.height / static_cast<float>(src.h);
    const Affine2D texelToTarget =
        topLeft * Affine2D{kx, 0, 0, ky, static_cast<float>(sx0) * kx, static_cast<float>(sy0) * ky};
    canvas.DrawTextureWindow(*s.GetTexture(), s.TexelWindow({sx0, sy0, sx1 - sx0, sy1 - sy0}), ToPixel(texelToTarget), tint);
}

void DrawUIText(Canvas2D& canvas, const UIDrawItem& item, const Affine2D& toTarget, Rgba tint) {
    const Rect r = item.rect;
    const Vector2 ppu = item.pixelsPerUnit;
    if (ppu.x <= 0 || ppu.y <= 0) return;
    const int px = static_cast<int>(std::lround(static_cast<float>(item.fontSize) * ppu.y));
    if (px < 1) return;
    const int anchor = static_cast<int>(item.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const float boxW = r.width * ppu.x, boxH = r.height * ppu.y;
    TextStyle style;
    style.font = item.font;
    style.size = px;
    style.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    style.wrapWidth = item.wrap ? std::max(1, static_cast<int>(std::floor(boxW + 0.5f))) : 0;
    style.lineSpacing = item.lineSpacing;
    const Vec2f size = canvas.MeasureText(item.text, style);
    const float offX = item.wrap ? 0.f : (boxW - size.x) * Align(column);
    const float offY = (boxH - size.y) * Align(row);
    // Block pixels (y down) into the rectangle's local units.
    const Affine2D blockToLocal{1 / ppu.x, 0, 0, -1 / ppu.y, r.x + offX / ppu.x, r.yMax() - offY / ppu.y};
    canvas.DrawTextTransformed(item.text, ToPixel(toTarget * blockToLocal), style, tint);
}

void DrawUIItem(Canvas2D& canvas, const UIDrawItem& item, const Affine2D& screenToTarget) {
    const Rgba tint = ToRgba(item.color);
    if (tint.a == 0) return;
    if (item.clipped) {
        // Screen pixels are y up; the target is y down.
        Rect c = item.clip;
        canvas.PushClip(ToPixelRect(Rect(c.x, static_cast<float>(Screen::height) - c.yMax(), c.width, c.height)));
    }
    const Affine2D toTarget = screenToTarget * item.localToScreen;
    if (item.kind == UIDrawItem::Kind::Text) DrawUIText(canvas, item, toTarget, tint);
    else DrawUIImage(canvas, item, toTarget, tint);
    if (item.clipped) canvas.PopClip();
}

}  // namespace

// The frame gets its pixels on the first Render: a headless run that takes no pictures never
// draws, and a screen-sized buffer it never uses would only be held.
SceneRenderer::SceneRenderer() : m_frame(0, 0) {
    // MAKEOVER_DRAW_THREADS=1 draws every frame on the main thread (for measuring and comparing).
    if (const char* env = std::getenv("MAKEOVER_DRAW_THREADS"); env && *env) m_drawThreads = std::max(1, std::atoi(env));
    if (const char* env = std::getenv("MAKEOVER_TEXTURE_BUDGET_MB"); env && *env)
        m_textureBudget = std::max(0LL, std::atoll(env)) * 1024 * 1024;
    // Captures asked for before this world existed belong to no frame of it.
    Screenshots::TakePending();
    // The world's empty start-up scene is no scene change worth a picture.
    if (World* w = World::CurrentOrNull()) m_lastScene = w->GetActiveScene().handle;
}

SceneRenderer::~SceneRenderer() = default;

SceneRenderer* SceneRenderer::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<SceneRenderer>() : nullptr;
}

bool SceneRenderer::AttachWindow(SDL_Window* window) {
    m_presenter = window ? WindowPresenter::ForWindow(window) : nullptr;
    if (!m_presenter) return false;
    if (World* w = World::CurrentOrNull())
        if (auto* input = w->GetSystem<InputSystem>()) {
            // Taps land where the presenter put the frame, bars and all.
            input->SetWindowMapper([this](SDL_Window*, float wx, float wy) {
                float fx = wx, fy = wy;
                if (m_presenter) m_presenter->WindowToFrame(wx, wy, fx, fy);
                return Vector2{fx, static_cast<float>(Screen::height) - fy};
            });
        }
    return true;
}

void SceneRenderer::DetachWindow() {
    m_presenter.reset();
    if (World* w = World::CurrentOrNull())
        if (auto* input = w->GetSystem<InputSystem>()) input->SetWindowMapper(nullptr);
}

void SceneRenderer::WatchScene() {
    Scene active = SceneManager::GetActiveScene();
    if (active.handle != 0 && active.handle != m_lastScene) {
        m_lastScene = active.handle;
        m_sceneName = active.name;
        m_captureSceneFrame = Time::frameCount + 1;
    }
    if (m_captureSceneFrame >= 0 && Time::frameCount >= m_captureSceneFrame) {
        m_captureSceneFrame = -1;
        Screenshots::Capture("scene_" + m_sceneName);
    }
}

void SceneRenderer::OnEndOfFrame() {
    // Over the budget, the sprites that only the resource cache still holds go: no live object
    // draws them, and one that is wanted again is loaded again.
    if (FrameStats::Textures().live() > m_textureBudget) Resources::UnloadUnused<Sprite>();
}

void SceneRenderer::OnRender() {
    WatchScene();
    if (!m_presenter && !Screenshots::HasPending()) return;
    Render();
    // A picture that did not change is not sent again (unless the window lost it).
    if (m_presenter && (!m_unpresented.empty() || m_presenter->NeedsRepaint())) {
        StatsScope scope("SceneRenderer.present");
        if (m_presenter->NeedsRepaint()) m_presenter->Present(m_frame);
        else m_presenter->Present(m_frame, m_unpresented);
        m_unpresented.clear();
    }
    WritePending();
}

void SceneRenderer::SetDrawThreads(int threads) { m_drawThreads = std::max(1, threads); }

void SceneRenderer::WritePending() {
    for (const std::string& file : Screenshots::TakePending()) {
        if (m_frame.SavePng(file)) Screenshots::NoteWritten(file);
    }
}

const RenderTarget& SceneRenderer::Render() {
    const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    if (!m_canvas) {
        m_canvas = std::make_unique<Canvas2D>(m_frame);
        // Most frames of a screen change in a few places only (an animated button, a swaying
        // character): the canvas draws only the tiles whose draws changed.
        m_canvas->SetDamageTracking(true);
    }
    if (m_frame.Width() != w || m_frame.Height() != h) {
        m_frame.Resize(w, h);
        m_canvas->ForgetLastPicture();
        m_drawnOnce = false;
    }
    m_stats = {};
    Camera* cam = Camera::main();
    Rgba background = cam ? ToRgba(cam->backgroundColor) : Rgba::Black();
    background.a = 255;
    // The frame is recorded first: when it is the same as the last one drawn, the pixels
    // already there are the picture and nothing is drawn.
    m_canvas->BeginRecording();
    m_canvas->Clear(background);
    DrawWorldAndUI(*m_canvas);
    DrawNativeOverlays(*m_canvas);
    const std::uint64_t signature = m_canvas->RecordedSignature();
    m_frameChanged = !m_drawnOnce || signature != m_signature;
    if (!m_frameChanged) {
        m_canvas->DiscardRecording();
        ++m_unchangedFrames;
        return m_frame;
    }
    // The change goes to the window band by band, scaled by the thread that drew each band while
    // its pixels are still in the cache; where that cannot be done it is presented after drawing.
    ReplayListener* rows = m_presenter && m_unpresented.empty() ? m_presenter->RowsListener(m_frame) : nullptr;
    m_canvas->Replay(m_drawThreads, rows);
    const bool presented = rows && m_presenter->RowsTaken();
    if (presented) {
        StatsScope scope("SceneRenderer.present");
        m_presenter->FinishRows();
    }
    for (const PixelRect& r : m_canvas->Damage()) {
        m_stats.drawnPixels += static_cast<long long>(r.w) * r.h;
        if (m_presenter && !presented) m_unpresented.push_back(r);
    }
    // Frames drawn by code between presents pile up; past a few hundred parts the whole is cheaper.
    if (m_unpresented.size() > 256) m_unpresented.assign(1, m_frame.Bounds());
    m_signature = signature;
    m_drawnOnce = true;
    return m_frame;
}

void SceneRenderer::DrawWorldAndUI(Canvas2D& canvas) {
    World& world = World::Current();
    const float W = static_cast<float>(m_frame.Width()), H = static_cast<float>(m_frame.Height());
    std::vector<SpriteItem> sprites;
    Affine2D view;
    if (Camera* cam = Camera::main(); cam && cam->orthographicSize > 0) {
        const float s = H / (2 * cam->orthographicSize);
        const Vector3 c = cam->transform().position();
        view = {s, 0, 0, -s, W / 2 - c.x * s, H / 2 + c.y * s};
        int seq = 0;
        for (int scene : world.LoadedScenes())
            for (GameObject* root : world.RootsOf(scene)) CollectSprites(*root, cam->cullingMask, sprites, seq);
        std::sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.seq < b.seq;
        });
    }

    std::vector<UIDrawItem> ui = CollectUIDrawList();
    std::vector<const UIDrawItem*> inWorld, overlay;
    for (const UIDrawItem& item : ui) (item.overlay ? overlay : inWorld).push_back(&item);
    const Affine2D screenToTarget{1, 0, 0, -1, 0, H};

    // Canvases that a camera shows take their place among the sprites by
    // sorting layer and order; on a tie the sprites go first.
    size_t si = 0, ui_i = 0;
    while (si < sprites.size() || ui_i < inWorld.size()) {
        bool spriteNext = ui_i >= inWorld.size();
        if (!spriteNext && si < sprites.size()) {
            const SpriteItem& a = sprites[si];
            const UIDrawItem& b = *inWorld[ui_i];
            spriteNext = a.layer != b.sortingLayer ? a.layer < b.sortingLayer : a.order <= b.sortingOrder;
        }
        if (spriteNext && sprites[si].drawable) {
            sprites[si++].drawable->DrawWorld(canvas, view);
            ++m_stats.drawables;
        } else if (spriteNext) {
            DrawSpriteRenderer(canvas, *sprites[si++].renderer, view);
            ++m_stats.sprites;
        } else {
            DrawUIItem(canvas, *inWorld[ui_i++], screenToTarget);
            ++m_stats.uiItems;
        }
    }
    for (const UIDrawItem* item : overlay) {
        DrawUIItem(canvas, *item, screenToTarget);
        ++m_stats.uiItems;
    }
}

void SceneRenderer::DrawNativeOverlays(Canvas2D& canvas) {
    m_stats.dialogs = static_cast<int>(NativeUI::OpenDialogs().size());
    m_stats.toast = NativeUI::CurrentToast().has_value();
    if (m_stats.dialogs > 0 || m_stats.toast) DrawNativeOverlay(canvas);
}

}  // namespace engine
