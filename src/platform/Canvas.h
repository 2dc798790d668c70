#pragma once
// A canvas groups UI elements under one camera, sorting layer and order.
#include <string>

#include "platform/Behaviour.h"
#include "platform/Camera.h"

namespace engine {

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

    void Load(const Json& data, LoadContext& ctx) override;
};

/// Sorting layers in draw order; unknown names sort with "Default".
int SortingLayerOrder(const std::string& name);
void SetSortingLayers(std::vector<std::string> names);

}  // namespace engine
