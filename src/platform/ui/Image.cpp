/*
 * Turns an image component's settings into a draw item and sizes its rectangle from its sprite.
 * The sprite in effect, an override if one is set, drives the scale, the native size and the
 * aspect correction alike. Loading reads the sprite before it applies a native size, which depends
 * on it.
 */
#include "platform/ui/Image.h"

#include "platform/Canvas.h"
#include "platform/LoadContext.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteAccess.h"

namespace engine {

// A sprite with 200 pixels per unit on a canvas with reference 100 gives 2. Without sprite
// metrics, a canvas or a positive reference, 100 stands in for the value that is absent.
float Image::pixelsPerUnit() const {
    UISpriteMetrics m;
    float spritePpu = GetSpriteMetrics(activeSprite().get(), m) ? m.pixelsPerUnit : 100.f;
    float reference = 100.f;
    if (Canvas* c = canvas()) reference = c->referencePixelsPerUnit > 0 ? c->referencePixelsPerUnit : 100.f;
    return spritePpu / reference;
}

void Image::SetFillAmount(float v) { fillAmount = std::clamp(v, 0.f, 1.f); }

void Image::SetNativeSize() {
    UISpriteMetrics m;
    RectTransform* rt = rectTransform();
    if (!rt || !GetSpriteMetrics(activeSprite().get(), m)) return;
    float ppu = pixelsPerUnit();
    // The anchors are brought together first so that the size delta alone sets the size. A sprite
    // 64 pixels wide at a ratio of 2 becomes 32 units wide.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({m.size.x / ppu, m.size.y / ppu});
}

// The caller must have set `item.rect` already, because the aspect correction reads it and shrinks
// it in place.
bool Image::PopulateDrawItem(UIDrawItem& item) const {
    item.kind = UIDrawItem::Kind::Image;
    item.sprite = activeSprite();
    item.imageType = type;
    item.preserveAspect = preserveAspect;
    item.fillCenter = fillCenter;
    item.fillMethod = fillMethod;
    item.fillOrigin = fillOrigin;
    item.fillAmount = fillAmount;
    item.fillClockwise = fillClockwise;
    item.spriteUnitsPerPixel = 1.f / pixelsPerUnit();
    UISpriteMetrics m;
    if (preserveAspect && (type == ImageType::Simple || type == ImageType::Filled) &&
        GetSpriteMetrics(item.sprite.get(), m) && m.size.y > 0 && item.rect.height > 0) {
        Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2{0.5f, 0.5f};
        float spriteRatio = m.size.x / m.size.y;
        float rectRatio = item.rect.width / item.rect.height;
        Rect r = item.rect;
        // A sprite wider in shape than the rectangle keeps the full width and loses height;
        // otherwise it keeps the height. A 200x100 sprite in a 100x100 rectangle becomes 100x50,
        // and a pivot of 0.5 moves it up by 25 to stay centred.
        if (spriteRatio > rectRatio) {
            float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
        item.rect = r;
    }
    // A filled image with nothing filled is not drawn.
    return !(type == ImageType::Filled && fillAmount <= 0);
}

void Image::Load(const Json& data, LoadContext& ctx) {
    Graphic::Load(data, ctx);
    if (data.contains("sprite") && data["sprite"].is_string()) sprite = LoadUISprite(data["sprite"].get<std::string>(), ctx);
    // "type" names the component itself in a template; the image type has a key of its own.
    std::string t = ctx.Get<std::string>(data, "imageType", "");
    if (t == "Simple") type = ImageType::Simple;
    else if (t == "Sliced") type = ImageType::Sliced;
    else if (t == "Tiled") type = ImageType::Tiled;
    else if (t == "Filled") type = ImageType::Filled;
    else if (!t.empty()) ctx.Error("unknown image type '" + t + "'");
    preserveAspect = ctx.Get<bool>(data, "preserveAspect", preserveAspect);
    fillCenter = ctx.Get<bool>(data, "fillCenter", fillCenter);
    std::string fm = ctx.Get<std::string>(data, "fillMethod", "");
    if (fm == "Horizontal") fillMethod = FillMethod::Horizontal;
    else if (fm == "Vertical") fillMethod = FillMethod::Vertical;
    else if (fm == "Radial90") fillMethod = FillMethod::Radial90;
    else if (fm == "Radial180") fillMethod = FillMethod::Radial180;
    else if (fm == "Radial360") fillMethod = FillMethod::Radial360;
    fillOrigin = ctx.Get<int>(data, "fillOrigin", fillOrigin);
    // Goes through the setter so that loaded values are held within 0 to 1.
    SetFillAmount(ctx.Get<float>(data, "fillAmount", fillAmount));
    fillClockwise = ctx.Get<bool>(data, "fillClockwise", fillClockwise);
    if (ctx.Get<bool>(data, "setNativeSize", false)) SetNativeSize();
}

}  // namespace engine
