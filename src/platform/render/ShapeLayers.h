#pragma once
// The layers of a shape sprite descriptor: shapes, strokes, labels and groups.
#include <string>

#include "platform/render/RenderTypes.h"
#include "platform/render/ShapeFields.h"

namespace engine {
class TextEngine;
}

namespace engine::shapedesc {

class Painter;

/// What a group hands down to its layers: the transform to sprite pixels, the
/// opacity, and where in the descriptor they are (for error lines).
struct Context {
    PixelTransform m;
    float opacity = 1.0f;
    std::string where;
};

/// Draws every layer of the list in order; errors throw DescriptorError naming the layer.
void DrawLayers(const json& layers, const Context& ctx, Painter& painter, TextEngine& text);

}  // namespace engine::shapedesc
