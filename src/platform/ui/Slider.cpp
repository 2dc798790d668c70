/*
 * Maps a value between two ends to the anchors of a fill and a handle, and maps pointer positions
 * back to a value. Dragging goes through SetNormalizedValue, while Set clamps, redraws and then
 * notifies. The drawing works in fractions of the parent rectangles, so it follows their size
 * without being recomputed.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/LoadContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
RectTransform* ParentRect(RectTransform* rt) { return rt ? dynamic_cast<RectTransform*>(rt->parent()) : nullptr; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float GetAxis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

float Slider::ClampValue(float v) const {
    // Sorted because std::clamp requires its lower bound not to exceed the upper one, while
    // minValue may be the larger.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float c = std::clamp(v, lo, hi);
    if (wholeNumbers) c = std::round(c);
    return c;
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::InverseLerp(minValue, maxValue, m_value);
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue, maxValue, v)); }

void Slider::Set(float v, bool sendCallback) {
    float next = ClampValue(v);
    if (m_value == next) {
        // Redraws even for an equal value, since the range or direction may have changed;
        // listeners are not called.
        UpdateVisuals();
        return;
    }
    m_value = next;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(m_value);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect.get(); fill && ParentRect(fill)) {
        Vector2 amin{0, 0}, amax{1, 1};
        Image* img = fill->gameObject().GetComponent<Image>();
        // A filled image covers the whole parent and cuts itself by amount. Other fills are
        // stretched: 0.3 gives anchors 0 to 0.3, or 0.7 to 1 when reversed.
        if (img && img->type == ImageType::Filled) {
            img->SetFillAmount(n);
        } else if (reverse()) {
            SetAxis(amin, a, 1 - n);
        } else {
            SetAxis(amax, a, n);
        }
        fill->SetAnchors(amin, amax);
    }
    if (RectTransform* handle = handleRect.get(); handle && ParentRect(handle)) {
        Vector2 amin{0, 0}, amax{1, 1};
        float p = reverse() ? 1 - n : n;
        // Equal anchors on the sliding axis leave the handle's length there to its size delta;
        // across it, the handle stretches with the parent.
        SetAxis(amin, a, p);
        SetAxis(amax, a, p);
        handle->SetAnchors(amin, amax);
    }
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() && e.button == InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e, const Camera* cam) {
    RectTransform* clickRect = ParentRect(handleRect.get());
    if (!clickRect) clickRect = ParentRect(fillRect.get());
    if (!clickRect) return;
    Rect r = clickRect->rect();
    float size = axis() == 0 ? r.width : r.height;
    if (size <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*clickRect, e.position, cam, local)) return;
    // Measures from the rectangle's lower-left corner, less the grip offset. With a width of 200,
    // r.x of -100, local x of 20 and a grip of 5, this gives 115, hence 0.575, or 0.425 when
    // reversed.
    local = local - Vector2{r.x, r.y} - m_offset;
    float v = Mathf::Clamp01(GetAxis(local, axis()) / size);
    SetNormalizedValue(reverse() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    m_offset = {};
    RectTransform* handle = handleRect.get();
    // A press on the handle stores where it was gripped and leaves the value alone, so the handle
    // does not jump. A press elsewhere moves the value there at once.
    if (ParentRect(handle) && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position, e.pressEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, e.pressEventCamera(), local))
            m_offset = local;
    } else {
        UpdateDrag(e, e.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (!MayDrag(e)) return;
    UpdateDrag(e, e.pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Load stores the value unclamped, so it is brought into range here, without calling
    // listeners.
    m_value = ClampValue(m_value);
    UpdateVisuals();
}

void Slider::Load(const Json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    if (data.contains("fillRect")) ctx.Reference(data["fillRect"], fillRect);
    if (data.contains("handleRect")) ctx.Reference(data["handleRect"], handleRect);
    std::string d = ctx.Get<std::string>(data, "direction", "");
    if (d == "LeftToRight") direction = Direction::LeftToRight;
    else if (d == "RightToLeft") direction = Direction::RightToLeft;
    else if (d == "BottomToTop") direction = Direction::BottomToTop;
    else if (d == "TopToBottom") direction = Direction::TopToBottom;
    minValue = ctx.Get<float>(data, "minValue", minValue);
    maxValue = ctx.Get<float>(data, "maxValue", maxValue);
    wholeNumbers = ctx.Get<bool>(data, "wholeNumbers", wholeNumbers);
    m_value = ctx.Get<float>(data, "value", m_value);
    onValueChanged.LoadField(data, "onValueChanged", ctx);
}

}  // namespace engine
