/*
 * Computes a UI rectangle from its anchors, pivot, size delta and anchored position, and keeps it
 * in step with the plain local position of the base transform. The position is held twice, as the
 * local position and as an offset from an anchor point. Getters and setters first pull in a local
 * position moved from outside, then setters change their inputs and push the result back. A
 * changed rectangle is passed down through the RectTransform children. The closing helpers convert
 * between screen, world and local points and register the type with World.
 */
#include "platform/ui/RectTransform.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// With no parent, or one that is a plain Transform, this gives a default Rect.
Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->m_rect;
    return {};
}

Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    Vector2 amin{pr.x + m_anchorMin.x * pr.width, pr.y + m_anchorMin.y * pr.height};
    Vector2 amax{pr.x + m_anchorMax.x * pr.width, pr.y + m_anchorMax.y * pr.height};
    return amin + Mul(amax - amin, m_pivot);
}

// Detects a move made through the base transform by comparing the local position with the one last
// recorded here, then derives the anchored position from it. It uses the current anchors, pivot
// and parent rectangle, so it must run before any of those change.
void RectTransform::SyncAnchored() const {
    Vector3 lp = localPosition();
    if (lp == m_syncedLocal) return;
    m_anchored = Vector2{lp.x, lp.y} - AnchorReference(parentRect());
    m_syncedLocal = lp;
}

void RectTransform::PlaceFromAnchored() {
    Vector3 lp = localPosition();
    Vector2 p = AnchorReference(parentRect()) + m_anchored;
    Vector3 next{p.x, p.y, lp.z};
    if (!(next == lp)) {
        // Writing only on a real difference keeps m_revision still when nothing moved.
        SetLocalPosition(next);
        ++m_revision;
    }
    // Recorded even without a write, so the next SyncAnchored does not take this placement for an
    // outside move.
    m_syncedLocal = localPosition();
}

void RectTransform::Relayout() {
    // Children measure their anchored positions against the rectangle they
    // were placed in, before it changes.
    std::vector<RectTransform*> kids;
    for (Transform* ch : children())
        if (auto* rt = dynamic_cast<RectTransform*>(ch)) {
            rt->SyncAnchored();
            kids.push_back(rt);
        }
    Rect pr = parentRect();
    // Anchors that coincide make the size delta the whole size; spread anchors add their share of
    // the parent. Anchors 0 to 1 in a parent 200 wide with a delta of -20 give 180.
    Vector2 size{(m_anchorMax.x - m_anchorMin.x) * pr.width + m_sizeDelta.x,
                 (m_anchorMax.y - m_anchorMin.y) * pr.height + m_sizeDelta.y};
    // The pivot is the local origin, so a width of 180 with pivot 0.5 starts at x = -90.
    Rect next{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
    bool changed = !(next == m_rect);
    m_rect = next;
    PlaceFromAnchored();
    // Children depend on this rectangle, not on where it sits in the parent, so a pure move ends
    // here.
    if (!changed) return;
    ++m_revision;
    for (RectTransform* rt : kids) {
        rt->PlaceFromAnchored();
        rt->Relayout();
    }
}

Vector2 RectTransform::anchoredPosition() const {
    SyncAnchored();
    return m_anchored;
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(m_sizeDelta, m_pivot); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(m_sizeDelta, Vector2{1 - m_pivot.x, 1 - m_pivot.y});
}

// Like the other anchor and pivot setters, this keeps the anchored position and lets the object
// move with its new reference point.
void RectTransform::SetAnchorMin(Vector2 v) {
    SyncAnchored();
    m_anchorMin = v;
    Relayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    SyncAnchored();
    m_anchorMax = v;
    Relayout();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SyncAnchored();
    m_anchorMin = min;
    m_anchorMax = max;
    Relayout();
}

void RectTransform::SetPivot(Vector2 v) {
    SyncAnchored();
    m_pivot = v;
    Relayout();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    SyncAnchored();
    m_sizeDelta = v;
    Relayout();
}

// The size does not depend on the position, so placing is enough and no relayout is needed.
void RectTransform::SetAnchoredPosition(Vector2 v) {
    SyncAnchored();
    m_anchored = v;
    PlaceFromAnchored();
}

// Moves the lower-left corner and leaves offsetMax where it was. With pivot 0.5, size delta 100
// and anchored 0, going from -50 to -30 gives an offset of 20, a delta of 80 and an anchored
// position of 10, so the far side stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    SyncAnchored();
    Vector2 offset = v - (m_anchored - Mul(m_sizeDelta, m_pivot));
    m_sizeDelta -= offset;
    m_anchored += Mul(offset, Vector2{1 - m_pivot.x, 1 - m_pivot.y});
    Relayout();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    SyncAnchored();
    Vector2 offset = v - (m_anchored + Mul(m_sizeDelta, Vector2{1 - m_pivot.x, 1 - m_pivot.y}));
    m_sizeDelta += offset;
    // The mirror of SetOffsetMin: weighting by the pivot itself holds offsetMin fixed.
    m_anchored += Mul(offset, m_pivot);
    Relayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = static_cast<int>(axis);
    SyncAnchored();
    Rect pr = parentRect();
    float parentSize = a == 0 ? pr.width : pr.height;
    // Takes off what the anchors already contribute: a size of 150 with anchors 0.25 to 0.75 in a
    // parent of 200 stores 50.
    At(m_sizeDelta, a) = size - parentSize * (At(m_anchorMax, a) - At(m_anchorMin, a));
    Relayout();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.f : 0.f;
    SyncAnchored();
    At(m_anchorMin, a) = anchor;
    At(m_anchorMax, a) = anchor;
    At(m_sizeDelta, a) = size;
    float p = At(m_pivot, a);
    // Offsets from the right or top edge run negative. Inset 10, size 100 and pivot 0.5 give -60
    // there, which puts the far side 10 inside the parent; from the left or bottom they give 60.
    At(m_anchored, a) = end ? -inset - size * (1 - p) : inset + size * p;
    Relayout();
}

// Order is lower left, upper left, upper right, lower right.
std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = m_rect;
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    Affine2D m = LocalToWorld();
    // The 2D matrix carries no depth, so all corners share the transform's own z.
    float z = position().z;
    for (auto& c : corners) {
        Vector2 p = m.Apply({c.x, c.y});
        c = {p.x, p.y, z};
    }
    return corners;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    auto c = GetWorldCorners();
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

void RectTransform::OnParentChanged() {
    // Kept world position: the base moved the local position and the anchored
    // position is read back from it. Kept local values: the anchored position
    // stays and is placed in the new parent's rectangle.
    SyncAnchored();
    // The size is recomputed as well, since spread anchors take it from the new parent.
    Relayout();
}

void RectTransform::Load(const Json& data, LoadContext& ctx) {
    SyncAnchored();
    if (data.contains("anchorMin")) m_anchorMin = ctx.ReadVector2(data["anchorMin"], m_anchorMin);
    if (data.contains("anchorMax")) m_anchorMax = ctx.ReadVector2(data["anchorMax"], m_anchorMax);
    if (data.contains("pivot")) m_pivot = ctx.ReadVector2(data["pivot"], m_pivot);
    if (data.contains("sizeDelta")) m_sizeDelta = ctx.ReadVector2(data["sizeDelta"], m_sizeDelta);
    if (data.contains("anchoredPosition"))
        m_anchored = ctx.ReadVector2(data["anchoredPosition"], m_anchored);
    Relayout();
    // Offsets come after sizeDelta and anchoredPosition and so override them. Each setter
    // preserves the opposite corner, so both offsets hold when both are present.
    if (data.contains("offsetMin")) SetOffsetMin(ctx.ReadVector2(data["offsetMin"], offsetMin()));
    if (data.contains("offsetMax")) SetOffsetMax(ctx.ReadVector2(data["offsetMax"], offsetMax()));
    // The base reads rotation and scale; of "position" only the depth counts
    // for a UI object, its place comes from the anchored position.
    Json rest = Json::object();
    if (data.contains("rotation")) rest["rotation"] = data["rotation"];
    if (data.contains("scale")) rest["scale"] = data["scale"];
    Transform::Load(rest, ctx);
    if (data.contains("position")) {
        Vector3 p = ctx.ReadVector3(data["position"], localPosition());
        Vector3 lp = localPosition();
        SetLocalPosition({lp.x, lp.y, p.z});
        // The comparison in SyncAnchored includes z, so the depth change has to be recorded or it
        // would count as an outside move.
        m_syncedLocal = localPosition();
    }
}

// ---- screen points -----------------------------------------------------------

namespace RectTransformUtility {

// Without a camera, screen pixels serve directly as world units.
Vector3 ScreenPointToWorldPoint(const Camera* cam, Vector2 screen) {
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world) {
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                        Vector2& local) {
    Affine2D m = rect.LocalToWorld();
    float det = m.a * m.d - m.b * m.c;
    // A collapsed transform, such as one with zero scale on an axis, has no inverse; the call then
    // fails and leaves `local` unwritten.
    if (std::fabs(det) < 1e-12f) return false;
    Vector3 w = ScreenPointToWorldPoint(cam, screen);
    local = m.Inverse().Apply({w.x, w.y});
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
    Rect r = rect.rect();
    // All four edges count as inside, so a point on a border shared by two rectangles hits both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace RectTransformUtility

// Each call of the installed factory hands its caller ownership of a new RectTransform.
void InstallRectTransformFactory() {
    World::s_rectTransformFactory = []() -> std::unique_ptr<Transform> { return std::make_unique<RectTransform>(); };
}

}  // namespace engine
