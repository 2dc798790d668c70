#pragma once
// SVG-style path data ("M 0 0 L 10 0 ...") of shape sprite descriptors.
#include <string>

#include "platform/render/ShapeFields.h"
#include "platform/render/ShapeRaster.h"

namespace engine::shapedesc {

/// Parses M L H V C S Q T Z, absolute and relative; errors fail through `f` (naming its layer).
shape::Path ParsePathData(const std::string& d, const Fields& f);

}  // namespace engine::shapedesc
