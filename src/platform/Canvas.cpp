#include "platform/Canvas.h"

#include <algorithm>
#include <vector>

#include "platform/LoadContext.h"

namespace engine {

namespace {
std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Background", "Default", "Character", "Stage", "Effect", "UI", "Popup",
                                           "Loading"};
    return layers;
}
}  // namespace

int SortingLayerOrder(const std::string& name) {
    auto& l = Layers();
    auto it = std::find(l.begin(), l.end(), name);
    if (it == l.end()) it = std::find(l.begin(), l.end(), "Default");
    return static_cast<int>(it - l.begin());
}

void SetSortingLayers(std::vector<std::string> names) { Layers() = std::move(names); }

void Canvas::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    std::string mode = ctx.Get<std::string>(data, "renderMode", "ScreenSpaceCamera");
    renderMode = mode == "ScreenSpaceOverlay" ? RenderMode::ScreenSpaceOverlay
                 : mode == "WorldSpace"       ? RenderMode::WorldSpace
                                              : RenderMode::ScreenSpaceCamera;
    sortingLayerName = ctx.Get<std::string>(data, "sortingLayerName", sortingLayerName);
    sortingOrder = ctx.Get<int>(data, "sortingOrder", sortingOrder);
    planeDistance = ctx.Get<float>(data, "planeDistance", planeDistance);
    if (data.contains("worldCamera")) ctx.Reference(data["worldCamera"], worldCamera);
}

}  // namespace engine
