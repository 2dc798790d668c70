#pragma once
// A slider: a value between a minimum and a maximum shown by a fill and a
// handle, changed by pressing or dragging along it.
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Image;
class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return m_value; }
    /// Clamps (and rounds with wholeNumbers); raises onValueChanged when it changed.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

    void OnEnable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reverse() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float ClampValue(float v) const;
    void Set(float v, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e, const Camera* cam);
    bool MayDrag(const PointerEventData& e) const;

    float m_value = 0;
    Vector2 m_offset;
};

}  // namespace engine
