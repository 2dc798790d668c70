#pragma once
// A canvas groups UI elements under one camera, sorting layer and order.
//
// A root canvas (one without an enabled canvas above it) in screen-space mode
// covers the whole screen: its rectangle is the screen size divided by the
// scale factor (which a CanvasScaler on the same object sets), and it is
// placed so that canvas units map onto screen pixels. In overlay mode the
// canvas lives in pixel space and is drawn above everything; in camera mode
// it sits in front of its camera (a camera mode canvas without a camera
// behaves like an overlay one). A nested canvas with overrideSorting starts a
// sorting group of its own.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/Math.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceCamera;
    Ref<Camera> worldCamera;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    float planeDistance = 100;
    /// Canvas units per screen pixel, set by a CanvasScaler.
    float scaleFactor = 1;
    /// Sprite pixels that make one canvas unit at 100 pixels per unit.
    float referencePixelsPerUnit = 100;
    /// A nested canvas with this set sorts by its own layer and order.
    bool overrideSorting = false;

    bool isRootCanvas() const;
    /// The outermost enabled canvas above (or this one).
    Canvas* rootCanvas() const;
    /// The canvas whose layer and order this one draws with.
    const Canvas& sortingCanvas() const;
    /// Index of the sorting layer in draw order.
    int sortingLayerOrder() const;
    /// True when this canvas draws above every camera (overlay, or camera mode without a camera).
    bool drawsAsOverlay() const;

    /// The camera that turns screen points into this canvas's world, or null
    /// for an overlay canvas (whose world is screen pixels).
    Camera* eventCamera() const;

    RectTransform* rectTransform() const;
    /// The point in the canvas's own units under a screen pixel (origin bottom-left).
    Vector2 ScreenToCanvasPoint(Vector2 screen) const;
    /// The screen pixel of a point in canvas units.
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;

    /// Fits a root screen-space canvas to the screen, the scaler and the
    /// camera now (the UI system also does it every frame).
    void UpdateRootLayout();

    void Awake() override;
    void OnEnable() override;
    void Load(const Json& data, LoadContext& ctx) override;
};

/// Sorting layers in draw order; unknown names sort with "Default".
int SortingLayerOrder(const std::string& name);
void SetSortingLayers(std::vector<std::string> names);
const std::vector<std::string>& SortingLayers();

}  // namespace engine
