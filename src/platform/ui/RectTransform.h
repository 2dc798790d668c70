#pragma once
// The transform of a UI object: a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, a size delta and an anchored position.
//
// The local position (in the base Transform) and the anchored position always
// describe the same place: local = anchor reference point + anchored position.
// When the parent's rectangle changes, children keep their anchored positions
// (their local positions follow), so a layout built against one screen keeps its
// margins on every other screen and safe area. Code that writes
// the local position directly is honoured too: the anchored position is read
// back from it on the next access.
#include <array>

#include "platform/Math.h"
#include "platform/Transform.h"

namespace engine {

class Camera;

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    Vector2 anchoredPosition() const;
    /// The lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    /// The upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    /// The rectangle in local space (relative to the pivot).
    Rect rect() const { return m_rect; }

    /// Anchors, pivot and size delta keep the anchored position; the rectangle moves.
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    /// Moves the lower-left corner and keeps the upper-right one.
    void SetOffsetMin(Vector2 v);
    /// Moves the upper-right corner and keeps the lower-left one.
    void SetOffsetMax(Vector2 v);

    /// Makes the rectangle `size` long on one axis with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors to one parent edge, `inset` away from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    /// The same corners in world space.
    std::array<Vector3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vector3 out[4]) const;

    /// The parent's rectangle (zero size at the origin without a UI parent).
    Rect parentRect() const;

    /// Counts every change of the rectangle's size or place in its parent; a
    /// layout can compare it with what it saw last time.
    unsigned revision() const { return m_revision; }

    /// Reads "anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition",
    /// "offsetMin", "offsetMax" and the base transform's "position" (z), "rotation", "scale".
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    void OnParentChanged() override;

private:
    Vector2 AnchorReference(const Rect& parent) const;
    void SyncAnchored() const;
    void PlaceFromAnchored();
    /// Recomputes the rectangle from the (already synced) anchored position,
    /// keeping the children's anchored positions.
    void Relayout();

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    Rect m_rect{-50, -50, 100, 100};
    mutable Vector2 m_anchored{};
    mutable Vector3 m_syncedLocal{};
    unsigned m_revision = 0;
};

/// Screen-point helpers for UI rectangles. Screen points are pixels with the
/// origin at the bottom-left; `cam` is the canvas's camera (null for overlay).
namespace RectTransformUtility {
/// The world point of a screen point on the plane of `rect`.
Vector3 ScreenPointToWorldPoint(const Camera* cam, Vector2 screen);
/// The screen point of a world point.
Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
/// The point in `rect`'s local space under a screen point.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* cam,
                                        Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* cam);
}  // namespace RectTransformUtility

/// Installs RectTransform as the transform of UI objects.
void InstallRectTransformFactory();

}  // namespace engine
