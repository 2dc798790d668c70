#pragma once
// Frames whose pictures are kept in data/reference/: drawn by the renderer before it skipped
// empty tiles, trimmed sprites and drew in bands, so that any change of a pixel shows. Only
// the canvas and sprite calls that both renderers have are used here.
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Canvas2D.h"
#include "platform/render/ShapeSprite.h"

namespace engine::test {

/// Eyes on a head-sized canvas that is mostly clear, as the character layers are.
inline constexpr const char* kEyesLayer = R"({"size": [600, 640], "pivot": [0.5, 0.06], "layers": [
  {"type": "group", "mirrorX": 300, "layers": [
    {"type": "ellipse", "center": [230, 300], "radius": [34, 40], "fill": "#FFFFFF", "outline": "#4A2C20", "outlineWidth": 5},
    {"type": "circle", "center": [234, 308], "radius": 14, "fill": "#1A0C05"},
    {"type": "circle", "center": [224, 292], "radius": 6, "fill": "#FFFFFF"}]},
  {"type": "arc", "center": [300, 380], "radius": 40, "start": 20, "end": 160, "width": 7, "color": "#8A3B3B"}]})";

/// The reference frames by name; `prepare` turns each loaded sprite into the one drawn.
inline const std::vector<std::string>& ReferenceFrameNames() {
    static const std::vector<std::string> names{"sprites_straight", "sprites_turned"};
    return names;
}

/// Returns the sprites drawn: a recording canvas needs them until its replay.
inline std::vector<SpritePtr> DrawReferenceFrame(const std::string& name, Canvas2D& c, const std::string& dataDir,
                                                 const std::function<SpritePtr(SpritePtr)>& prepare) {
    const SpritePtr eyes = prepare(ShapeSprite::FromString(kEyesLayer, "eyes"));
    const SpritePtr drop = prepare(ShapeSprite::LoadFile(dataDir + "/water_drop.json"));
    const SpritePtr bubble = prepare(ShapeSprite::LoadFile(dataDir + "/foam_bubble.json"));
    const SpritePtr head = prepare(ShapeSprite::LoadFile(dataDir + "/girl_head.json"));
    c.Clear({200, 230, 250, 255});
    if (name == "sprites_straight") {
        // Whole-pixel copies, fractional positions, mirrors and axis-aligned scales.
        c.DrawSprite(*head, Vec2f{230, 470});
        c.DrawSprite(*eyes, Vec2f{230.4f, 480.6f});
        c.DrawSprite(*eyes, Vec2f{700, 650}, 0, {-1, 1});
        c.DrawSprite(*eyes, Vec2f{760, 420}, 0, {0.5f, 0.5f});
        c.DrawSprite(*eyes, Vec2f{980, 420}, 0, {-0.73f, 0.61f}, {255, 230, 210, 220});
        c.DrawSprite(*drop, Vec2f{900, 120}, 0, {1.7f, 1.7f});
        c.DrawSprite(*bubble, Vec2f{560, 100}, 0, {1, -1});
        c.DrawSprite(*bubble, Vec2f{1050, 600}, 0, {0.42f, 0.42f}, {255, 255, 255, 128});
    } else {
        // Turned draws: the sway of a head by under a degree, and bigger turns.
        c.DrawSprite(*head, Vec2f{230, 470}, 0.7f);
        c.DrawSprite(*eyes, Vec2f{231, 478}, 0.7f);
        c.DrawSprite(*eyes, Vec2f{700, 650}, -0.4f, {-1, 1});
        c.DrawSprite(*eyes, Vec2f{760, 420}, 12, {0.5f, 0.5f});
        c.DrawSprite(*eyes, Vec2f{1000, 640}, 180, {0.8f, 0.8f}, {255, 230, 210, 220});
        c.DrawSprite(*drop, Vec2f{900, 120}, 33, {1.7f, 1.3f});
        c.DrawSprite(*bubble, Vec2f{560, 100}, -60, {1, 1}, {255, 255, 255, 160});
        c.DrawSprite(*bubble, Vec2f{1050, 600}, 5, {0.42f, 0.42f});
    }
    return {eyes, drop, bubble, head};
}

inline constexpr int kReferenceWidth = 1200, kReferenceHeight = 720;

}  // namespace engine::test
