#include "platform/ui/Text.h"

#include "platform/LoadContext.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

float Text::preferredWidth() const { return FontMetrics::Measure(text, font, fontSize, bold(), 0, lineSpacing).x; }

float Text::preferredHeight() const {
    float wrap = 0;
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (RectTransform* rt = rectTransform()) wrap = std::max(1.f, rt->rect().width);
    return FontMetrics::Measure(text, font, fontSize, bold(), wrap, lineSpacing).y;
}

void Text::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector2 size = FontMetrics::Measure(text, font, fontSize, bold(), 0, lineSpacing);
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

bool Text::PopulateDrawItem(UIDrawItem& item) const {
    if (text.empty() || fontSize <= 0) return false;
    item.kind = UIDrawItem::Kind::Text;
    item.text = text;
    item.font = font;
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
