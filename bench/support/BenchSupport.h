#pragma once
// What the benchmark programs share: a headless engine on the reference screen and the shape
// sprites they draw.
#include <memory>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Screen.h"

namespace bench_support {

/// A headless engine with a quiet log on a 1920x1080 screen.
inline std::unique_ptr<engine::Engine> HeadlessEngine(engine::EngineOptions o = {}) {
    engine::Debug::SetQuiet(true);
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    o.headless = true;
    return std::make_unique<engine::Engine>(o);
}

/// A soap bubble with a radial gradient and a highlight (128x128).
inline constexpr const char* kBubbleSprite = R"({"size": [128, 128], "layers": [
  {"type": "circle", "center": [64, 64], "radius": 58,
   "gradient": {"type": "radial", "stops": [[0, "#FFFFFF30"], [0.75, "#CDEBFF70"], [1, "#9FD5FFD0"]]},
   "outline": "#FFFFFFE0", "outlineWidth": 3},
  {"type": "arc", "center": [64, 64], "radius": 44, "start": 200, "end": 250, "width": 8, "color": "#FFFFFFD8"}]})";

/// A hair dryer of outlined shapes (300x260).
inline constexpr const char* kDryerSprite = R"({"size": [300, 260], "layers": [
  {"type": "roundedRect", "rect": [70, 120, 56, 130], "radius": 24, "rotation": 12, "fill": "#FF7BAC", "outline": "#9C2452", "outlineWidth": 4},
  {"type": "roundedRect", "rect": [190, 62, 100, 66], "radius": 18, "fill": "#B8C4D6", "outline": "#5A6780", "outlineWidth": 4},
  {"type": "ellipse", "center": [120, 95], "radius": [110, 80], "gradient": {"from": "#FF9CC2", "to": "#FF5C97"}, "outline": "#9C2452", "outlineWidth": 5},
  {"type": "circle", "center": [95, 95], "radius": 46, "fill": "#FFE3EE", "outline": "#9C2452", "outlineWidth": 4}]})";

/// An opaque full-screen background.
inline constexpr const char* kBackgroundSprite = R"({"size": [1920, 1080], "layers": [
  {"type": "rect", "rect": [0, 0, 1920, 1080], "gradient": {"from": "#BFE6FF", "to": "#FFF4D6", "angle": 90}},
  {"type": "roundedRect", "rect": [-40, 820, 2000, 400], "radius": 120, "fill": "#F9C8DD"}]})";

}  // namespace bench_support
