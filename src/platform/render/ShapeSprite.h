#pragma once
// Sprites drawn from a JSON descriptor instead of an image file, so that art
// can live in data: a canvas size and layers (rectangles, rounded boxes,
// ellipses, polygons, paths, lines, arcs, stars, hearts, labels, groups)
// painted in order with anti-aliased edges. The format is described in
// README.md beside this file. Output is deterministic.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/render/Sprite.h"

namespace engine {

class TextEngine;

class ShapeSprite {
public:
    /// Rasterizes a descriptor; on any error logs one line
    /// "Failed to load shape sprite '<name>': <reason>" and returns nullptr.
    static SpritePtr FromJson(const nlohmann::json& descriptor, const std::string& name, TextEngine* text = nullptr);
    /// Parses then rasterizes descriptor text (same error rule).
    static SpritePtr FromString(std::string_view jsonText, const std::string& name, TextEngine* text = nullptr);
    /// Reads and rasterizes a descriptor file (same error rule, naming the file).
    static SpritePtr LoadFile(const std::string& path, TextEngine* text = nullptr);
};

}  // namespace engine
