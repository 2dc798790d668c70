#pragma once
// The base of everything the UI draws (images, texts): a colour, whether it
// takes pointer hits, the tint that selectables fade for their pressed and
// highlighted looks, and the description the scene renderer draws from.
#include <array>
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/Math.h"
#include "platform/Transform.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Sprite;

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
/// Where a text block sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// "UpperLeft" ... "LowerRight"; anything else gives `fallback`.
TextAnchor ParseTextAnchor(const std::string& name, TextAnchor fallback);

/// One thing for the scene renderer to draw. Screen coordinates are pixels
/// with the origin at the bottom-left of the screen (y up), as Screen and the
/// pointer positions use; a renderer with y-down pixels flips y to
/// Screen::height - y.
struct UIDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Ref<Graphic> graphic;

    /// The graphic's local units to screen pixels.
    Affine2D localToScreen;
    /// The graphic's rectangle in its local units.
    Rect rect;
    /// The rectangle's corners on screen: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> corners{};
    /// Screen pixels per local unit along x and y (for text sizes and slice borders).
    Vector2 pixelsPerUnit{1, 1};
    /// Set when masks or viewports above cut the graphic to `clip` (screen pixels).
    bool clipped = false;
    Rect clip;
    /// Final colour: the graphic's colour, its transition tint and the canvas groups' alpha.
    Color color;

    // Image.
    std::shared_ptr<const Sprite> sprite;  ///< null: a plain rectangle of `color`
    ImageType imageType = ImageType::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    /// Canvas units per sprite pixel for slice borders (1 / (sprite ppu / canvas reference ppu)).
    float spriteUnitsPerPixel = 1;

    // Text.
    std::string text;
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;

    // Sorting: overlay items draw above every camera; the others sort with the
    // world's sprites by camera depth, sorting layer and order.
    bool overlay = true;
    Ref<Camera> camera;
    int sortingLayer = 0;
    int sortingOrder = 0;
    /// Position in the UI's draw order (the list is sorted by it).
    int drawIndex = 0;
};

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    /// Whether pointers hit this graphic (a fully transparent one too).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The nearest enabled canvas above (or on) this object.
    Canvas* canvas() const;

    /// The tint faded by selectable transitions, multiplied into the colour.
    Color tint() const { return m_tint; }
    /// Fades the tint to `target` over `duration` seconds (at once for 0).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// Advances a running fade; the UI system calls it once a frame.
    void AdvanceFade(float deltaTime, float unscaledDeltaTime);
    bool isFading() const { return m_fadeDuration > 0; }

    /// Sizes the rectangle to the content's natural size (sprite pixels, text).
    virtual void SetNativeSize() {}
    /// Shows another sprite instead of the own one (null: the own one again);
    /// graphics without sprites ignore it.
    virtual void SetOverrideSprite(std::shared_ptr<const Sprite> /*sprite*/) {}
    /// Fills the kind-specific part of a draw item; false: nothing to draw.
    virtual bool PopulateDrawItem(UIDrawItem& item) const = 0;
    /// Whether a screen point hits this graphic, beyond lying in its rectangle.
    virtual bool IsRaycastLocationValid(Vector2 /*screen*/, const Camera* /*cam*/) const { return true; }

    void Load(const Json& data, LoadContext& ctx) override;

private:
    Color m_tint = Color::white();
    Color m_fadeFrom, m_fadeTo;
    float m_fadeTime = 0, m_fadeDuration = 0;
    bool m_fadeUnscaled = true;
};

}  // namespace engine
