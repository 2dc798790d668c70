/*
 * Paints the open dialogs and the current toast of NativeUI onto a canvas. NativeUI supplies the
 * state and all rectangles for the target's size, and the code here only draws them. Dialogs are
 * drawn in the order NativeUI lists them and the toast comes last, so it lies on top.
 */
#include "platform/native/NativeOverlay.h"

#include <algorithm>
#include <string>

#include "platform/native/NativeUI.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/ShapeSprite.h"

namespace engine {

namespace {

// A white rounded box that stretches as a 9-slice sprite (tint it).
const Sprite& RoundedBox() {
    // Built once, at the first call. The 32-pixel borders contain the radius of 30, so the corners
    // keep their shape and only the middle 32 pixels (96 - 32 - 32) stretch.
    static const SpritePtr box = ShapeSprite::FromJson(
        nlohmann::json{{"size", {96, 96}},
                       {"border", {32, 32, 32, 32}},
                       {"layers", {{{"type", "roundedRect"}, {"rect", {0, 0, 96, 96}}, {"radius", 30}, {"fill", "#FFFFFF"}}}}},
        "native_overlay_box");
    // If the shape could not be built, a plain white sprite takes the same tint.
    return box ? *box : *Sprite::White();
}

RectF ToRectF(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

constexpr Rgba kBackdrop{0, 0, 0, 110};
constexpr Rgba kPanel{255, 255, 255, 255};
constexpr Rgba kTitle{32, 33, 36, 255};
constexpr Rgba kMessage{60, 64, 67, 255};
constexpr Rgba kDivider{218, 220, 224, 255};
constexpr Rgba kPositive{26, 115, 232, 255};
constexpr Rgba kNegative{95, 99, 104, 255};
constexpr Rgba kToast{50, 50, 50, 225};

void DrawCentredLabel(Canvas2D& canvas, const std::string& text, const Rect& box, float fontSize, Rgba color) {
    TextStyle style;
    style.size = std::max(1, static_cast<int>(fontSize));
    style.align = TextAlign::Center;
    style.wrapWidth = std::max(1, static_cast<int>(box.width));
    const Vec2f size = canvas.MeasureText(text, style);
    // Centres the text vertically: 40 high in a box of 100 starts 30 down. Text taller than the
    // box starts at its top edge instead of above it.
    canvas.DrawText(text, {box.x, box.y + std::max(0.f, (box.height - size.y) / 2)}, style, color);
}

}  // namespace

void DrawNativeOverlay(Canvas2D& canvas) {
    const int w = canvas.Target().Width();
    const int h = canvas.Target().Height();
    for (const NativeDialog* d : NativeUI::OpenDialogs()) {
        const DialogLayout l = NativeUI::Layout(*d, w, h);
        // Each dialog lays its own backdrop, which also dims the dialogs drawn before it.
        canvas.FillRect(RectF{0, 0, static_cast<float>(w), static_cast<float>(h)}, kBackdrop);
        canvas.DrawSliced(RoundedBox(), ToRectF(l.panel), kPanel);
        if (!d->title.empty()) DrawCentredLabel(canvas, d->title, l.title, l.titleFontSize, kTitle);

        TextStyle message;
        message.size = std::max(1, static_cast<int>(l.messageFontSize));
        message.align = TextAlign::Center;
        message.wrapWidth = std::max(1, static_cast<int>(l.message.width));
        // Cuts off a message longer than its box. The clip must be popped before the dividers and
        // buttons, which lie outside it.
        canvas.PushClip(PixelRect{static_cast<int>(l.message.x), static_cast<int>(l.message.y),
                                  static_cast<int>(l.message.width), static_cast<int>(l.message.height)});
        canvas.DrawText(d->message, {l.message.x, l.message.y}, message, kMessage);
        canvas.PopClip();

        if (l.hasPositive || l.hasNegative) {
            // With a single button, that button's top edge places the divider.
            const Rect row = l.hasPositive ? l.positive : l.negative;
            canvas.FillRect(RectF{l.panel.x, row.y, l.panel.width, 2}, kDivider);
        }
        // Straddles the shared edge: with the positive button at x 540 it covers 539 to 541.
        if (l.hasPositive && l.hasNegative) canvas.FillRect(RectF{l.positive.x - 1, l.positive.y, 2, l.positive.height}, kDivider);
        if (l.hasNegative) DrawCentredLabel(canvas, d->negativeText, l.negative, l.buttonFontSize, kNegative);
        if (l.hasPositive) DrawCentredLabel(canvas, d->positiveText, l.positive, l.buttonFontSize, kPositive);
    }
    if (const auto toast = NativeUI::CurrentToast()) {
        const Rect box = NativeUI::ToastRect(*toast, w, h);
        canvas.DrawSliced(RoundedBox(), ToRectF(box), kToast);
        // Scales by the shorter side: 1080 gives size 35.2, cut to 35, and 720 gives about 23.5,
        // cut to 23.
        const float scale = std::min(static_cast<float>(w), static_cast<float>(h)) / 1080.f;
        DrawCentredLabel(canvas, toast->text, box, 35.2f * scale, Rgba::White());
    }
}

}  // namespace engine
