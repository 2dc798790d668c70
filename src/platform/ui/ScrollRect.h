#pragma once
// A drag-to-scroll view: a content rectangle moved inside a viewport by
// dragging, with inertia after the drag, elastic or clamped edges, and an
// event with the normalized position whenever the content moved.
//
// Positions and velocities are in the content's anchored-position units (the
// parent's canvas units). Derived views change how the content is placed by
// overriding SetContentAnchoredPosition, through which every drag and every
// inertia step passes.
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSystem.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    /// The visible window; the view's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the content takes to spring back from an edge.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Fraction of the velocity left after one second.
    float decelerationRate = 0.135f;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    bool dragging() const { return m_dragging; }

    /// 0 shows the content's left (bottom) end, 1 its right (top) end.
    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }

    /// Stops any motion.
    void StopMovement() { m_velocity = {}; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Load(const Json& data, LoadContext& ctx) override;

    RectTransform* viewRect() const;

protected:
    /// Every change of the content's place by dragging or inertia goes through here.
    virtual void SetContentAnchoredPosition(Vector2 position);

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds() const;
    Bounds GetContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetNormalizedPositionOnAxis(float value, int axis);
    void UpdatePrevData();

    Vector2 m_velocity;
    bool m_dragging = false;
    Vector2 m_pointerStartLocalCursor;
    Vector2 m_contentStartPosition;
    mutable Bounds m_viewBounds, m_contentBounds;
    Bounds m_prevViewBounds, m_prevContentBounds;
    Vector2 m_prevPosition;
    bool m_hasPrev = false;
};

}  // namespace engine
