#pragma once
// Layout groups place the active children of their object: in a grid of
// fixed cells, or in a row or column. They run when they become active and
// then after LateUpdate (parents before children) in every frame where
// something they read has changed, so a layout reads what scripts changed
// during the frame. Scripts change layout inputs by plain field writes, so
// instead of asking every writer to mark the group dirty, the group keeps a
// hash of all its inputs and compares it once a frame: that costs a walk over
// its children, a fraction of placing them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/ui/Graphic.h"

namespace engine {

class RectTransform;

/// The running hash a layout group folds its inputs into.
class LayoutHash {
public:
    void Add(std::uint64_t v) { m_h = (m_h ^ v) * 0x100000001b3ull + (m_h >> 29); }
    void Add(float v);
    void Add(Vector2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(std::string_view s);
    std::uint64_t value() const { return m_h; }

private:
    std::uint64_t m_h = 0xcbf29ce484222325ull;
};

/// Padding inside a layout group's rectangle.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

/// Per-child layout settings; with ignoreLayout the groups leave the child alone.
class LayoutElement : public Behaviour {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    void Load(const Json& data, LoadContext& ctx) override;
};

class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform* rectTransform() const;
    /// The children that take part: active, with a RectTransform, not ignored.
    std::vector<RectTransform*> rectChildren() const;

    /// Fits this object's size (ContentSizeFitter), then places the children.
    void Rebuild();
    /// Rebuilds when anything the layout reads differs from what it read after its last rebuild:
    /// its own settings and rectangle, its fitters, and every child's activity, order, placement,
    /// LayoutElement and (for a group that sizes them) text. Returns whether it rebuilt.
    bool RebuildIfChanged();
    /// The hash of those inputs now.
    std::uint64_t InputSignature() const;
    /// Places the children now.
    virtual void SetLayout() = 0;
    /// The size this group wants on an axis (0 width, 1 height), for a ContentSizeFitter.
    virtual float GetPreferredSize(int axis) const = 0;
    virtual float GetMinSize(int axis) const { return GetPreferredSize(axis); }

    void OnEnable() override;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    /// Adds the group's own settings to the signature (derived groups add theirs, then call this).
    virtual void HashSettings(LayoutHash& h) const;
    /// Adds what this group reads of one taking-part child beyond its placement and LayoutElement.
    virtual void HashChild(LayoutHash&, const RectTransform&) const {}

    float GetAlignmentOnAxis(int axis) const;
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    /// Puts a child `pos` from the left (axis 0) or top (axis 1) edge, `size` long.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    /// Same, keeping the child's own size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);

private:
    std::uint64_t m_builtSignature = 0;
    bool m_built = false;
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    /// Which way the cells fill first.
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    float GetPreferredSize(int axis) const override;
    float GetMinSize(int axis) const override;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    void HashSettings(LayoutHash& h) const override;

private:
    float SizeForColumnsOrRows(int axis, int count) const;
};

/// A row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    /// With control the group sizes the children (from their LayoutElement, or
    /// a text's preferred size); without it the children keep their sizes.
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool reverseArrangement = false;

    void SetLayout() override;
    float GetPreferredSize(int axis) const override;
    float GetMinSize(int axis) const override;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}
    void HashSettings(LayoutHash& h) const override;
    void HashChild(LayoutHash& h, const RectTransform& child) const override;

private:
    struct ChildSize {
        float min, preferred, flexible;
    };
    ChildSize GetChildSize(const RectTransform& child, int axis) const;
    struct Totals {
        float min, preferred, flexible;
    };
    Totals CalcAlongAxis(int axis) const;
    void SetChildrenAlongAxis(int axis);
    bool m_vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Sizes its rectangle to the layout group on the same object.
class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Applies the fit now (the group's rebuild calls it before placing children).
    void Fit();
    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine
