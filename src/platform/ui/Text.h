#pragma once
// A text graphic: a string drawn in a font at a size, aligned in its
// rectangle, with the preferred size layouts and scripts measure.
#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    /// Font name or file (see TextEngine); empty is the default font.
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;

    /// Width of the text on one line per '\n' (no wrapping), in canvas units.
    float preferredWidth() const;
    /// Height of the text wrapped at the rectangle's width (when it wraps).
    float preferredHeight() const;

    /// The font drawn with: the bold face of the default font for a bold style.
    std::string resolvedFont() const;
    /// Sizes the rectangle to the preferred width and height.
    void SetNativeSize() override;
    bool PopulateDrawItem(UIDrawItem& item) const override;
    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine
