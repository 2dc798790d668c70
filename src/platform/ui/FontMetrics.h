#pragma once
// Text measurement for UI layout (preferred sizes), with SDL_ttf. The empty
// font name is the default font, NanumGothic, which covers Latin and Hangul;
// a name is looked up as NAME.ttf in the system font folders, a value with a
// '/' is a file path.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine::FontMetrics {

/// The font file for a name; empty when none exists.
std::string ResolveFont(const std::string& name);

/// The lines a text breaks into: at '\n', and with `wrapWidth` > 0 at spaces
/// (or inside a word longer than the width) so that no line is wider.
std::vector<std::string> BreakLines(const std::string& text, const std::string& font, int size, bool bold,
                                    float wrapWidth);

/// Width of the widest line and height of all lines (each `size` font's line
/// skip times `lineSpacing`), in pixels at `size`.
Vector2 Measure(const std::string& text, const std::string& font, int size, bool bold, float wrapWidth,
                float lineSpacing);

/// Width of one line of text.
float LineWidth(const std::string& line, const std::string& font, int size, bool bold);

}  // namespace engine::FontMetrics
