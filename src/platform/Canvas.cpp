/*
 * Finds which canvas governs another one and fits root screen-space canvases to the screen. Walks
 * up the parents settle the root, the sorting canvas and the event camera, and the point
 * conversions use that camera. UpdateRootLayout runs on load, awake and enable, and does nothing
 * for nested or world-space canvases. The sorting layer names are one list shared by the whole
 * process.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Background", "Default", "Character", "Stage", "Effect", "UI", "Popup",
                                           "Loading"};
    return layers;
}

// Disabled canvases are passed over, so the walks below treat an object that has only those as if
// it had none.
Canvas* EnabledCanvasOf(const GameObject& go) {
    for (Canvas* c : go.GetComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

int SortingLayerOrder(const std::string& name) {
    auto& l = Layers();
    auto it = std::find(l.begin(), l.end(), name);
    // If the list set by SetSortingLayers has no "Default" either, the result is the list's size,
    // which sorts after every named layer.
    if (it == l.end()) it = std::find(l.begin(), l.end(), "Default");
    return static_cast<int>(it - l.begin());
}

void SetSortingLayers(std::vector<std::string> names) { Layers() = std::move(names); }

const std::vector<std::string>& SortingLayers() { return Layers(); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (EnabledCanvasOf(t->gameObject())) return false;
    return true;
}

// The walk goes on past the first match, so the last canvas found, the outermost, wins. This
// canvas is the answer when none is above it, even if it is disabled itself.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOf(t->gameObject())) root = c;
    return root;
}

const Canvas& Canvas::sortingCanvas() const {
    if (overrideSorting || isRootCanvas()) return *this;
    // The nearest ancestor that overrides sorting wins; otherwise the walk ends at the root, which
    // always qualifies.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOf(t->gameObject()))
            if (c->overrideSorting || c->isRootCanvas()) return *c;
    return *this;
}

int Canvas::sortingLayerOrder() const { return SortingLayerOrder(sortingLayerName); }

bool Canvas::drawsAsOverlay() const {
    const Canvas* root = rootCanvas();
    return root->renderMode == RenderMode::ScreenSpaceOverlay ||
           (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera);
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->worldCamera.get();
        case RenderMode::WorldSpace:
            // Without a camera of its own, a world-space canvas falls back to the main camera,
            // which may be null too.
            return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screen) const {
    Vector2 local;
    // A canvas without a rectangle, or a point that cannot be projected onto it, gives back the
    // screen point unchanged.
    if (RectTransform* rt = rectTransform())
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen, eventCamera(), local)) return local;
    return screen;
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 canvasPoint) const {
    Vector2 world = transform().TransformPoint(canvasPoint);
    return RectTransformUtility::WorldToScreenPoint(eventCamera(), {world.x, world.y, transform().position().z});
}

void Canvas::UpdateRootLayout() {
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // The scaler has to run before scaleFactor is read below, or the size would follow the
    // previous factor.
    if (CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scaler->Handle();
    float sf = scaleFactor > 0 ? scaleFactor : 1.f;
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // A 1920x1080 screen with a factor of 2 gives a rectangle of 960x540 units, which the scale
    // below stretches back over the whole screen.
    Vector2 size{w / sf, h / sf};
    // With both anchors in one corner, sizeDelta is the full size and does not depend on a parent
    // rectangle. Here and below a setter is called only when the value differs, so repeating the
    // layout leaves a fitted canvas alone.
    if (rt->anchorMin() != Vector2{0, 0} || rt->anchorMax() != Vector2{0, 0}) rt->SetAnchors({0, 0}, {0, 0});
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    Vector3 pos;
    float scale;
    if (cam) {
        Vector3 c = cam->transform().position();
        // At 0.01 world units per pixel and a factor of 2 the scale is 0.02, so 960 canvas units
        // span 19.2 world units, the width of 1920 pixels.
        scale = sf * cam->UnitsPerPixel();
        pos = {c.x, c.y, c.z + planeDistance};
    } else {
        scale = sf;
        pos = {w / 2, h / 2, 0};
    }
    if (!(transform().position() == pos)) transform().SetPosition(pos);
    // A screen canvas covers the screen whatever its parents' scale.
    Vector3 s{scale, scale, scale};
    if (Transform* parent = transform().parent()) {
        const Vector3 p = parent->lossyScale();
        // Dividing by the parent's scale cancels it: 0.02 under a parent scaled by 2 becomes 0.01.
        // A parent with a zero axis cannot be cancelled, so the scale is then left undivided.
        if (p.x != 0 && p.y != 0 && p.z != 0) s = {scale / p.x, scale / p.y, scale / p.z};
    }
    if (!(transform().localScale() == s)) transform().SetLocalScale(s);
    if (!(transform().localEulerAngles() == Vector3{})) transform().SetLocalEulerAngles({});
}

void Canvas::Awake() { UpdateRootLayout(); }

void Canvas::OnEnable() { UpdateRootLayout(); }

void Canvas::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // A missing or unknown mode loads as ScreenSpaceCamera, whatever the field held before.
    std::string mode = ctx.Get<std::string>(data, "renderMode", "ScreenSpaceCamera");
    renderMode = mode == "ScreenSpaceOverlay" ? RenderMode::ScreenSpaceOverlay
                 : mode == "WorldSpace"       ? RenderMode::WorldSpace
                                              : RenderMode::ScreenSpaceCamera;
    sortingLayerName = ctx.Get<std::string>(data, "sortingLayerName", sortingLayerName);
    sortingOrder = ctx.Get<int>(data, "sortingOrder", sortingOrder);
    planeDistance = ctx.Get<float>(data, "planeDistance", planeDistance);
    overrideSorting = ctx.Get<bool>(data, "overrideSorting", overrideSorting);
    referencePixelsPerUnit = ctx.Get<float>(data, "referencePixelsPerUnit", referencePixelsPerUnit);
    // The camera may be resolved only later; the rectangle's size does not depend on it, only the
    // position and scale do.
    if (data.contains("worldCamera")) ctx.Reference(data["worldCamera"], worldCamera);
    // The children are built after this; they must see the screen-sized rectangle.
    UpdateRootLayout();
}

}  // namespace engine
