/*
 * Flattens the canvases into one sorted list of graphics and derives both pointer hits and the
 * draw list from it. CollectUIElements walks the hierarchy below each enabled root canvas, passing
 * canvas, group and mask state down, then sorts the result. RaycastUI reads that list from the end
 * and CollectUIDrawList from the start, so what is drawn on top is also hit first. The list is
 * built anew on each call, and its elements hold raw pointers meant for immediate use.
 */
#include "platform/ui/UIScene.h"

#include <algorithm>
#include <limits>

#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// What an object inherits from those above it. Walk takes it by value, so a change reaches the
// object's children but not its siblings.
struct WalkState {
    Canvas* canvas = nullptr;
    const Canvas* sorting = nullptr;
    Camera* camera = nullptr;
    bool overlay = true;
    float alpha = 1;
    bool blocks = true;
    bool raycaster = false;
    bool clipped = false;
    Rect clip;
};

// Rectangles that don't overlap give a size of zero, not a negative one: x ranges 0 to 10 and 20
// to 30 start at 20 with width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

template <class T>
T* EnabledOn(const GameObject& go) {
    for (T* c : go.GetComponents<T>())
        if (c->enabled()) return c;
    return nullptr;
}

void Walk(GameObject& go, WalkState st, std::vector<UIElement>& out, int& counter) {
    if (!go.activeInHierarchy()) return;
    if (Canvas* c = EnabledOn<Canvas>(go)) {
        // The walk starts at a root canvas with no canvas in the state, so the first one met is
        // the root. It also sets the sorting canvas, which is therefore not null when the graphics
        // below read it.
        bool root = st.canvas == nullptr;
        st.canvas = c;
        if (root || c->overrideSorting) st.sorting = c;
        if (EnabledOn<GraphicRaycaster>(go))
            st.raycaster = true;
        else if (root)
            st.raycaster = false;
    }
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Such a group replaces what was inherited. Otherwise alphas multiply, 0.5 inside 0.5
        // giving 0.25, and one group that doesn't block is enough to let hits through.
        if (g->ignoreParentGroups) {
            st.alpha = g->alpha;
            st.blocks = g->blocksRaycasts;
        } else {
            st.alpha *= g->alpha;
            st.blocks = st.blocks && g->blocksRaycasts;
        }
    }
    Mask* mask = EnabledOn<Mask>(go);
    RectMask2D* rectMask = EnabledOn<RectMask2D>(go);
    for (Graphic* g : go.GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        UIElement e;
        e.graphic = g;
        e.canvas = st.canvas;
        e.camera = st.camera;
        e.overlay = st.overlay;
        e.cameraDepth = st.camera ? st.camera->depth : 0;
        e.sortingLayer = st.sorting->sortingLayerOrder();
        e.sortingOrder = st.sorting->sortingOrder;
        e.alpha = st.alpha;
        e.blocksRaycasts = st.blocks;
        e.raycaster = st.raycaster;
        // A hidden mask graphic stays in the list, because it can still take pointer hits.
        e.draw = !(mask && !mask->showMaskGraphic);
        e.clipped = st.clipped;
        e.clip = st.clip;
        e.depth = counter++;
        out.push_back(e);
    }
    // Done after the object's own graphics, so a mask clips its children but not itself. Nested
    // masks narrow the clip to their common area. The clip is an axis-aligned box, so a rotated
    // mask clips to the box around it.
    if (mask || rectMask) {
        if (auto* rt = dynamic_cast<RectTransform*>(&go.transform())) {
            Rect bounds = ScreenBoundsOf(*rt, st.camera);
            st.clip = st.clipped ? Intersect(st.clip, bounds) : bounds;
            st.clipped = true;
        }
    }
    for (Transform* ch : go.transform().children()) Walk(ch->gameObject(), st, out, counter);
}

bool Inside(const Rect& r, Vector2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace

Rect ScreenBoundsOf(const RectTransform& rect, const Camera* cam) {
    auto corners = rect.GetWorldCorners();
    // Starts inside out, so that the first corner sets all four limits. Taking all corners gives
    // the enclosing box of a rotated rectangle too.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    for (auto& c : corners) {
        Vector2 s = RectTransformUtility::WorldToScreenPoint(cam, c);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<UIElement> CollectUIElements() {
    std::vector<UIElement> out;
    World* w = World::CurrentOrNull();
    if (!w) return out;
    int counter = 0;
    // Canvases that sort alike draw in the order they were made.
    auto canvases = w->FindObjectsOfType<Canvas>();
    std::reverse(canvases.begin(), canvases.end());
    for (Canvas* c : canvases) {
        // A switched-off canvas draws nothing and catches nothing, children included.
        if (!c->enabled() || !c->isRootCanvas()) continue;
        WalkState st;
        st.overlay = c->drawsAsOverlay();
        st.camera = c->eventCamera();
        Walk(c->gameObject(), st, out, counter);
    }
    // Ties must keep the walk order, which puts parents before children, hence the stable sort.
    // Camera canvases compare as less than overlay ones and so end up beneath them.
    std::stable_sort(out.begin(), out.end(), [](const UIElement& a, const UIElement& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        return a.sortingOrder < b.sortingOrder;
    });
    // The counter from the walk is replaced by the sorted position, which makes depths comparable
    // across canvases.
    for (size_t i = 0; i < out.size(); ++i) out[i].depth = static_cast<int>(i);
    return out;
}

std::vector<RaycastResult> RaycastUI(Vector2 screen) {
    std::vector<RaycastResult> hits;
    auto elements = CollectUIElements();
    // From the last element to the first, since the last is drawn on top. The mask clip is tested
    // before the graphic's own rectangle and shape.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const UIElement& e = *it;
        if (!e.raycaster || !e.blocksRaycasts || !e.graphic->raycastTarget) continue;
        RectTransform* rt = e.graphic->rectTransform();
        if (!rt) continue;
        if (e.clipped && !Inside(e.clip, screen)) continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(*rt, screen, e.camera)) continue;
        if (!e.graphic->IsRaycastLocationValid(screen, e.camera)) continue;
        RaycastResult r;
        r.gameObject = &e.graphic->gameObject();
        r.graphic = e.graphic;
        r.eventCamera = e.camera;
        r.screenPosition = screen;
        r.sortingLayer = e.sortingLayer;
        r.sortingOrder = e.sortingOrder;
        r.depth = e.depth;
        hits.push_back(r);
    }
    return hits;
}

std::vector<UIDrawItem> CollectUIDrawList() {
    std::vector<UIDrawItem> items;
    for (const UIElement& e : CollectUIElements()) {
        if (!e.draw) continue;
        RectTransform* rt = e.graphic->rectTransform();
        if (!rt) continue;
        UIDrawItem item;
        item.graphic = e.graphic;
        item.rect = rt->rect();
        Affine2D toWorld = rt->LocalToWorld();
        if (e.camera) {
            float upp = e.camera->UnitsPerPixel();
            Vector3 c = e.camera->transform().position();
            // Scales world units to pixels and puts the camera's position at the screen centre.
            // With 0.01 units per pixel, a camera at x = 2 and a screen 800 wide, a point at x = 2
            // goes to 2 * 100 + 400 - 200 = 400.
            Affine2D worldToScreen{1 / upp, 0, 0, 1 / upp, Screen::width / 2.f - c.x / upp,
                                   Screen::height / 2.f - c.y / upp};
            item.localToScreen = worldToScreen * toWorld;
        } else {
            // Without a camera, the canvas's world coordinates are used as screen pixels.
            item.localToScreen = toWorld;
        }
        const Affine2D& m = item.localToScreen;
        // The lengths of the two transformed axes, so rotation doesn't affect the scale: a = 0 and
        // b = 2 still gives 2.
        item.pixelsPerUnit = {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
        item.clipped = e.clipped;
        item.clip = e.clip;
        Color c = e.graphic->color * e.graphic->tint();
        c.a *= e.alpha;
        item.color = c;
        item.overlay = e.overlay;
        item.camera = e.camera;
        item.sortingLayer = e.sortingLayer;
        item.sortingOrder = e.sortingOrder;
        // Called before the corners are computed, because it receives the item and may change its
        // rect. A graphic with nothing to draw is skipped, so drawIndex has no gaps.
        if (!e.graphic->PopulateDrawItem(item)) continue;
        Rect r = item.rect;
        item.corners = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                        m.Apply({r.xMax(), r.yMin()})};
        item.drawIndex = static_cast<int>(items.size());
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace engine
