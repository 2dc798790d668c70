#pragma once
// An image graphic: a sprite (or a plain colour rectangle without one),
// stretched, 9-sliced or partly filled over its rectangle.
#include <memory>

#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    /// Simple and filled images keep the sprite's aspect inside the rectangle.
    bool preserveAspect = false;
    /// Sliced images draw their centre.
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    /// Where the fill starts: for Horizontal 0 left, 1 right; Vertical 0 bottom,
    /// 1 top; radial fills 0 bottom, 1 right, 2 top, 3 left (Radial90: corners
    /// bottom-left, top-left, top-right, bottom-right).
    int fillOrigin = 0;
    /// The filled fraction, 0 to 1.
    float fillAmount = 1;
    bool fillClockwise = true;

    /// The sprite drawn now: the override of a sprite-swap transition, or `sprite`.
    std::shared_ptr<const Sprite> activeSprite() const { return m_override ? m_override : sprite; }
    void SetOverrideSprite(std::shared_ptr<const Sprite> s) override { m_override = std::move(s); }
    /// Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's reference.
    float pixelsPerUnit() const;
    void SetFillAmount(float v);

    /// Sizes the rectangle to the sprite's pixel size (at the canvas's reference pixels per unit).
    void SetNativeSize() override;
    bool PopulateDrawItem(UIDrawItem& item) const override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    std::shared_ptr<const Sprite> m_override;
};

}  // namespace engine
