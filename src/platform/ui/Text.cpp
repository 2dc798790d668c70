/*
 * Measures text with the renderer's text engine and fills the draw item for it. The preferred
 * sizes, SetNativeSize and PopulateDrawItem take the font from resolvedFont and the size and line
 * spacing from the same fields, so measuring and drawing agree. Load reads those fields from
 * template data and leaves a field as it was when its key is absent.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/LoadContext.h"
#include "platform/render/TextEngine.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// Measured with the renderer's text engine, so that a measured text and a
// drawn one break their lines alike.
Vector2 MeasureWith(const std::string& text, const std::string& font, int size, float lineSpacing, float wrap) {
    if (text.empty() || size <= 0) return {0, 0};
    TextStyle style;
    style.font = font;
    style.size = size;
    style.lineSpacing = lineSpacing;
    // Rounded to the nearest whole number and kept at 1 or more, because 0 asks for no wrapping:
    // 120.5 becomes 121, and 0.3 becomes 1 instead of turning wrapping off.
    style.wrapWidth = wrap > 0 ? std::max(1, static_cast<int>(std::floor(wrap + 0.5f))) : 0;
    Vec2f v = TextEngine::Shared().Measure(text, style);
    return {v.x, v.y};
}
}  // namespace

std::string Text::resolvedFont() const {
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    // Only an unnamed font is swapped for the bold face; a font set by name is kept even with a
    // bold style.
    return bold && font.empty() ? std::string("NanumGothicBold") : font;
}

float Text::preferredWidth() const { return MeasureWith(text, resolvedFont(), fontSize, lineSpacing, 0).x; }

float Text::preferredHeight() const {
    float wrap = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) wrap = std::max(1.f, rt->rect().width);
    return MeasureWith(text, resolvedFont(), fontSize, lineSpacing, wrap).y;
}

void Text::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector2 size = MeasureWith(text, resolvedFont(), fontSize, lineSpacing, 0);
    // With both anchors at one point, the size delta is the whole size of the rectangle and not an
    // addition to a stretched one. The height was measured without wrapping, which fits the new
    // width.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

bool Text::PopulateDrawItem(UIDrawItem& item) const {
    // False makes CollectUIDrawList leave this graphic out.
    if (text.empty() || fontSize <= 0) return false;
    item.kind = UIDrawItem::Kind::Text;
    item.text = text;
    item.font = resolvedFont();
    item.fontSize = fontSize;
    item.alignment = alignment;
    item.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    item.lineSpacing = lineSpacing;
    return true;
}

void Text::Load(const Json& data, LoadContext& ctx) {
    Graphic::Load(data, ctx);
    text = ctx.Get<std::string>(data, "text", text);
    font = ctx.Get<std::string>(data, "font", font);
    fontSize = ctx.Get<int>(data, "fontSize", fontSize);
    lineSpacing = ctx.Get<float>(data, "lineSpacing", lineSpacing);
    alignment = ParseTextAnchor(ctx.Get<std::string>(data, "alignment", ""), alignment);
    // A missing or unknown word matches no branch, so the current style stays; the overflow modes
    // below work the same way.
    std::string style = ctx.Get<std::string>(data, "fontStyle", "");
    if (style == "Bold") fontStyle = FontStyle::Bold;
    else if (style == "Italic") fontStyle = FontStyle::Italic;
    else if (style == "BoldAndItalic") fontStyle = FontStyle::BoldAndItalic;
    else if (style == "Normal") fontStyle = FontStyle::Normal;
    std::string h = ctx.Get<std::string>(data, "horizontalOverflow", "");
    if (h == "Overflow") horizontalOverflow = HorizontalWrapMode::Overflow;
    else if (h == "Wrap") horizontalOverflow = HorizontalWrapMode::Wrap;
    std::string v = ctx.Get<std::string>(data, "verticalOverflow", "");
    if (v == "Overflow") verticalOverflow = VerticalWrapMode::Overflow;
    else if (v == "Truncate") verticalOverflow = VerticalWrapMode::Truncate;
}

}  // namespace engine
