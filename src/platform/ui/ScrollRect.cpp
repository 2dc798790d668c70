/*
 * Moves a content rectangle behind a view, working in the view's local space. Drag events place
 * the content from the pointer, while LateUpdate springs it back, lets it coast, measures the drag
 * speed that coasting starts from, and reports changes. Both paths need UpdateBounds to refresh
 * the cached view and content bounds before CalculateOffset reads them. Setting a normalized
 * position writes the content's local position directly, and LateUpdate notices that move by
 * comparing with its last snapshot.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "platform/LoadContext.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Of(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Shortens an overshoot so that it grows ever more slowly and stays below viewSize, keeping its
// sign. In a view of 100, an overshoot of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target`: it settles as fast as it can
// without overshooting, so a list pulled past its end slides back without a bounce.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // An elasticity of 0 would otherwise divide by zero below.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x: x = 1 gives 1 / 2.715, about 0.368. Long frames therefore shrink the
    // distance instead of making the spring unstable.
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // The two tests agree once the step has reached or passed the target, from either side; it
    // then lands exactly there with zero velocity.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0;
    }
    return output;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (viewport) return viewport.get();
    return dynamic_cast<RectTransform*>(&transform());
}

ScrollRect::Bounds ScrollRect::GetContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    // Taking the extremes of the four corners gives an upright box even when the content is
    // rotated against the view.
    auto corners = c->GetWorldCorners();
    Affine2D toView = v->LocalToWorld().Inverse();
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 mx{-mn.x, -mn.y};
    for (auto& w : corners) {
        Vector2 p = toView.Apply({w.x, w.y});
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return {mn, mx};
}

// The bounds are mutable so that the const position getters can refresh them. Without a view the
// old values stay; without content the content bounds become empty.
void ScrollRect::UpdateBounds() const {
    RectTransform* v = viewRect();
    if (!v) return;
    Rect vr = v->rect();
    m_viewBounds = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    m_contentBounds = GetContentBounds();
    RectTransform* c = content.get();
    if (!c) return;

    // Content smaller than the view behaves as if it were as large as the
    // view, placed by its pivot.
    auto adjust = [&](Bounds& view, Vector2 pivot, Vector2& size, Vector2& pos) {
        // For a view 200 wide and content from 0 to 100, a pivot of 0 moves the centre from 50 to
        // 100, so the bounds become 0 to 200 and the left edge stays put. A pivot of 1 keeps the
        // right edge.
        Vector2 excess = view.size() - size;
        if (excess.x > 0) {
            pos.x -= excess.x * (pivot.x - 0.5f);
            size.x = view.size().x;
        }
        if (excess.y > 0) {
            pos.y -= excess.y * (pivot.y - 0.5f);
            size.y = view.size().y;
        }
    };
    Vector2 size = m_contentBounds.size();
    Vector2 pos = m_contentBounds.center();
    Vector2 pivot = c->pivot();
    adjust(m_viewBounds, pivot, size, pos);
    m_contentBounds = {pos - size * 0.5f, pos + size * 0.5f};

}

// Returns the correction needed if the content moved by delta, zero on an axis that is locked or
// has no gap. With the view at 0 to 100 and content at 20 to 220, minOffset is -20, which closes
// the gap on the left. The tolerance ignores rounding noise.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = m_contentBounds.min, mx = m_contentBounds.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        float maxOffset = m_viewBounds.max.x - mx.x;
        float minOffset = m_viewBounds.min.x - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = m_viewBounds.max.y - mx.y;
        float minOffset = m_viewBounds.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    float cs = m_contentBounds.size().x, vs = m_viewBounds.size().x;
    // Nothing is hidden here, so the ratio below would divide by zero or almost zero.
    if (cs <= vs || Mathf::Approximately(cs, vs)) return m_viewBounds.min.x > m_contentBounds.min.x ? 1.f : 0.f;
    return (m_viewBounds.min.x - m_contentBounds.min.x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    float cs = m_contentBounds.size().y, vs = m_viewBounds.size().y;
    if (cs <= vs || Mathf::Approximately(cs, vs)) return m_viewBounds.min.y > m_contentBounds.min.y ? 1.f : 0.f;
    return (m_viewBounds.min.y - m_contentBounds.min.y) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPositionOnAxis(v.x, 0);
    SetNormalizedPositionOnAxis(v.y, 1);
}

// Inverts the getters. With the view starting at 0, 200 units hidden and a value of 0.25, the
// content must start at -50, and its local position shifts by the difference. The value is not
// clamped, so one outside 0 to 1 can pass an edge until LateUpdate corrects it.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    float hidden = Of(m_contentBounds.size(), axis) - Of(m_viewBounds.size(), axis);
    float contentMin = Of(m_viewBounds.min, axis) - value * hidden;
    Vector3 lp = c->localPosition();
    float current = axis == 0 ? lp.x : lp.y;
    float next = current + contentMin - Of(m_contentBounds.min, axis);
    if (std::fabs(current - next) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = next;
        c->SetLocalPosition(lp);
        At(m_velocity, axis) = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    m_velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    m_pointerStartLocalCursor = {};
    if (RectTransform* v = viewRect())
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera(),
                                                                 m_pointerStartLocalCursor);
    // OnDrag measures from these start values rather than from the previous event, so the elastic
    // shortening does not compound during a drag.
    m_contentStartPosition = content->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    RectTransform* v = viewRect();
    Vector2 local;
    if (!v || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera(), local))
        return;
    UpdateBounds();
    Vector2 position = m_contentStartPosition + (local - m_pointerStartLocalCursor);
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // The offset has put the content on its edge; this gives back a shortened overshoot.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    m_dragging = false;
}

// Forgetting the snapshot keeps changes made while disabled from being reported.
void ScrollRect::OnEnable() { m_hasPrev = false; }

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_velocity = {};
}

void ScrollRect::UpdatePrevData() {
    m_prevPosition = content ? content->anchoredPosition() : Vector2{};
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
    m_hasPrev = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    if (!m_hasPrev) UpdatePrevData();
    float dt = Time::unscaledDeltaTime;
    Vector2 offset = CalculateOffset({});
    if (!m_dragging && dt > 0 && (offset != Vector2{} || m_velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // An axis past its edge springs back even with inertia off; the other axis can coast
            // meanwhile.
            if (movementType == MovementType::Elastic && Of(offset, a) != 0) {
                float speed = Of(m_velocity, a);
                At(position, a) = SmoothDamp(Of(c->anchoredPosition(), a), Of(c->anchoredPosition(), a) + Of(offset, a),
                                             speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(m_velocity, a) = speed;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, half a second
                // leaves about 0.37 of the speed.
                At(m_velocity, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(Of(m_velocity, a)) < 1) At(m_velocity, a) = 0;
                At(position, a) += Of(m_velocity, a) * dt;
            } else {
                At(m_velocity, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // The step just taken may itself cross an edge, so the correction is computed for the
            // new position.
            offset = CalculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && dt > 0) {
        // Smooths the measured speed: a frame of 0.02 s mixes in a fifth of the new reading, one
        // of 0.1 s or longer replaces the old. Holding still reads as zero, so the speed fades
        // before release.
        Vector2 fresh = (c->anchoredPosition() - m_prevPosition) / dt;
        m_velocity = Vector2::Lerp(m_velocity, fresh, std::min(1.f, dt * 10));
    }
    if (!(m_viewBounds == m_prevViewBounds) || !(m_contentBounds == m_prevContentBounds) ||
        c->anchoredPosition() != m_prevPosition) {
        // The snapshot is taken after the callback, so a listener that calls SetNormalizedPosition
        // does not cause another event for its own move.
        onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
}

void ScrollRect::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("content")) ctx.Reference(data["content"], content);
    if (data.contains("viewport")) ctx.Reference(data["viewport"], viewport);
    horizontal = ctx.Get<bool>(data, "horizontal", horizontal);
    vertical = ctx.Get<bool>(data, "vertical", vertical);
    std::string m = ctx.Get<std::string>(data, "movementType", "");
    if (m == "Unrestricted") movementType = MovementType::Unrestricted;
    else if (m == "Elastic") movementType = MovementType::Elastic;
    else if (m == "Clamped") movementType = MovementType::Clamped;
    elasticity = ctx.Get<float>(data, "elasticity", elasticity);
    inertia = ctx.Get<bool>(data, "inertia", inertia);
    decelerationRate = ctx.Get<float>(data, "decelerationRate", decelerationRate);
    onValueChanged.LoadField(data, "onValueChanged", ctx);
}

}  // namespace engine
