#pragma once
// The UI as it stands: every drawn graphic of every active canvas, in draw
// order, with what drawing and pointer hits need (canvas, camera, sorting,
// canvas-group alpha and raycast blocking, mask clipping).
//
// Draw order: overlay canvases above camera ones; then camera depth, sorting
// layer, sorting order (a nested canvas with overrideSorting sorts on its
// own); within one sorting group the hierarchy order, parents before children.
// A canvas takes pointer hits when it has an enabled GraphicRaycaster; a
// nested canvas without one uses the raycaster of the canvas above it.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Canvas;

/// Lets a canvas take pointer hits.
class GraphicRaycaster : public Behaviour {};

/// One graphic hit by a pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Camera> eventCamera;
    Vector2 screenPosition;
    int sortingLayer = 0;
    int sortingOrder = 0;
    /// Draw position: larger is nearer the viewer.
    int depth = 0;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

/// A graphic in the UI's draw order (internal to the UI layer, exposed for tests).
struct UIElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Camera* camera = nullptr;
    bool overlay = true;
    int cameraDepth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    float alpha = 1;
    bool blocksRaycasts = true;
    bool raycaster = false;
    bool draw = true;
    bool clipped = false;
    Rect clip;
    int depth = 0;
};

/// Every graphic of the active canvases, bottom first.
std::vector<UIElement> CollectUIElements();
/// The graphics hit at a screen point, topmost first.
std::vector<RaycastResult> RaycastUI(Vector2 screen);
/// What the scene renderer draws for the UI, bottom first.
std::vector<UIDrawItem> CollectUIDrawList();

/// The axis-aligned screen rectangle covered by a UI rectangle.
Rect ScreenBoundsOf(const RectTransform& rect, const Camera* cam);

}  // namespace engine
