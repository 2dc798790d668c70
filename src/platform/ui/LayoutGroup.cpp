/*
 * Arranges the child rectangles of a UI object in a grid, row or column, and can fit the object's
 * own size to them. A rebuild runs the size fitters, places the children, and then stores a hash
 * of everything the layout reads. Later checks compare a fresh hash with the stored one and
 * rebuild only on a difference. Sizing and placing use the same filtered child list and the same
 * axis numbers, 0 for horizontal and 1 for vertical. Any new setting or child property that
 * affects the result must also enter the hash, or its changes go unnoticed.
 */
#include "platform/ui/LayoutGroup.h"

#include <bit>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// An array gives left, right, top, bottom in that order. An object may name just some sides, and
// the others keep their values from `p`; any other shape keeps `p` whole.
RectOffset ReadPadding(const Json& j, RectOffset p) {
    if (j.is_array() && j.size() == 4) return {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
    if (j.is_object())
        return {j.value("left", p.left), j.value("right", p.right), j.value("top", p.top), j.value("bottom", p.bottom)};
    return p;
}

// The first enabled element decides; disabled ones count as absent.
LayoutElement* ActiveLayoutElement(const GameObject& go) {
    for (LayoutElement* e : go.GetComponents<LayoutElement>())
        if (e->enabled()) return e;
    return nullptr;
}
}  // namespace

void LayoutElement::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    ignoreLayout = ctx.Get<bool>(data, "ignoreLayout", ignoreLayout);
    // A negative size means "not set" to GetChildSize, while 0 is a real value.
    minWidth = ctx.Get<float>(data, "minWidth", minWidth);
    minHeight = ctx.Get<float>(data, "minHeight", minHeight);
    preferredWidth = ctx.Get<float>(data, "preferredWidth", preferredWidth);
    preferredHeight = ctx.Get<float>(data, "preferredHeight", preferredHeight);
    flexibleWidth = ctx.Get<float>(data, "flexibleWidth", flexibleWidth);
    flexibleHeight = ctx.Get<float>(data, "flexibleHeight", flexibleHeight);
}

// ---- base --------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

// Children in hierarchy order, without those that are inactive, lack a RectTransform or ask to be
// ignored. The excluded ones take no space and are not moved.
std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* ch : transform().children()) {
        auto* rt = dynamic_cast<RectTransform*>(ch);
        if (!rt || !rt->gameObject().activeInHierarchy()) continue;
        if (LayoutElement* e = ActiveLayoutElement(rt->gameObject()); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Fitting comes before placing, because a fitter changes the rectangle that SetLayout divides
// among the children.
void LayoutGroup::Rebuild() {
    if (!rectTransform()) return;
    for (ContentSizeFitter* f : gameObject().GetComponents<ContentSizeFitter>())
        if (f->enabled()) f->Fit();
    SetLayout();
    // What the rebuild itself wrote is part of the inputs it leaves behind.
    m_builtSignature = InputSignature();
    m_built = true;
}

void LayoutGroup::OnEnable() { Rebuild(); }

// ---- what a layout reads -------------------------------------------------------

void LayoutHash::Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }

void LayoutHash::Add(std::string_view s) {
    // The length goes in first so that neighbouring strings keep their border: "ab" then "c"
    // differs from "a" then "bc".
    Add(static_cast<std::uint64_t>(s.size()));
    for (unsigned char c : s) m_h = (m_h ^ c) * 0x100000001b3ull;
}

void LayoutGroup::HashSettings(LayoutHash& h) const {
    // Two 32-bit values share one word. The cast to unsigned 32 bits stops a negative value from
    // spreading its sign into the upper half: left 1 and right -1 give 0x00000001FFFFFFFF.
    h.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(padding.left)) << 32 |
          static_cast<std::uint32_t>(padding.right));
    h.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(padding.top)) << 32 |
          static_cast<std::uint32_t>(padding.bottom));
    h.Add(static_cast<std::uint64_t>(childAlignment));
}

// Reads the layout's inputs without changing anything, in a fixed order, since the hash depends on
// order. Two equal results are taken to mean that nothing needs to be laid out again.
std::uint64_t LayoutGroup::InputSignature() const {
    LayoutHash h;
    const RectTransform* self = rectTransform();
    if (!self) return h.value();
    HashSettings(h);
    const Rect r = self->rect();
    // Only the size enters, as the position of the group's own rectangle has no effect on how its
    // children are arranged inside it.
    h.Add(Vector2{r.width, r.height});
    h.Add(self->sizeDelta());
    h.Add(self->anchorMin());
    h.Add(self->anchorMax());
    h.Add(self->pivot());
    const Rect parent = self->parentRect();
    h.Add(Vector2{parent.width, parent.height});
    for (const ContentSizeFitter* f : gameObject().GetComponents<ContentSizeFitter>()) {
        h.Add(static_cast<std::uint64_t>(f->GetInstanceID()));
        h.Add(static_cast<std::uint64_t>(f->enabled()) << 8 | static_cast<std::uint64_t>(f->horizontalFit) << 4 |
              static_cast<std::uint64_t>(f->verticalFit));
    }
    for (Transform* ch : transform().children()) {
        const auto* rt = dynamic_cast<const RectTransform*>(ch);
        // Inactive and plain children are hashed too, so switching one on or off, adding one or
        // changing the order alters the signature. The two low bits are kept free for the flags.
        h.Add(static_cast<std::uint64_t>(ch->gameObject().GetInstanceID()) << 2 | (rt ? 2u : 0u) |
              (ch->gameObject().activeInHierarchy() ? 1u : 0u));
        if (!rt || !rt->gameObject().activeInHierarchy()) continue;
        if (const LayoutElement* e = ActiveLayoutElement(rt->gameObject())) {
            h.Add(static_cast<std::uint64_t>(e->GetInstanceID()) << 1 | (e->ignoreLayout ? 1u : 0u));
            // An ignored child contributes its identity and the flag but not its geometry, so it
            // can move freely without causing rebuilds.
            if (e->ignoreLayout) continue;
            h.Add(Vector2{e->minWidth, e->minHeight});
            h.Add(Vector2{e->preferredWidth, e->preferredHeight});
            h.Add(Vector2{e->flexibleWidth, e->flexibleHeight});
        }
        // The children's placement is both read and written by the layout. Hashing it means that a
        // child moved from elsewhere is put back by the next check.
        h.Add(rt->anchorMin());
        h.Add(rt->anchorMax());
        h.Add(rt->pivot());
        h.Add(rt->sizeDelta());
        h.Add(rt->anchoredPosition());
        HashChild(h, *rt);
    }
    return h.value();
}

// Gives true when a rebuild ran. Before the first one there is no stored signature to compare
// with, so it rebuilds regardless.
bool LayoutGroup::RebuildIfChanged() {
    if (m_built && InputSignature() == m_builtSignature) return false;
    Rebuild();
    return true;
}

// TextAnchor counts row by row, three to a row, so the remainder is the column and the quotient
// the row. MiddleRight is 5: 5 % 3 = 2 gives 1 across, and 5 / 3 = 1 gives 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Where the content begins, measured from the left or top edge. A width of 200 with paddings of 10
// and content of 100 leaves 80 over; centred, the start is 10 + 40 = 50. Content that is too large
// makes the surplus negative, so centred content overflows on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    Rect r = rectTransform()->rect();
    float available = axis == 0 ? r.width : r.height;
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Vertical positions count down from the parent's top edge, which is why the layouts add to the
// position from row to row.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// Positions a child whose size the group does not control, passing its present size delta back as
// the size.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Get(child.sizeDelta(), axis));
}

void LayoutGroup::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("padding")) padding = ReadPadding(data["padding"], padding);
    childAlignment = ParseTextAnchor(ctx.Get<std::string>(data, "childAlignment", ""), childAlignment);
}

// ---- grid --------------------------------------------------------------------

void GridLayoutGroup::SetLayout() {
    RectTransform* self = rectTransform();
    auto kids = rectChildren();
    int count = static_cast<int>(kids.size());
    // The later clamps to a range of 1 to `count` need at least one child.
    if (count == 0) return;
    Rect r = self->rect();
    float width = r.width, height = r.height;

    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        // Seven children in 3 columns need 3 rows. The 0.001 keeps a quotient that rounding left
        // just above a whole number from adding a row.
        cellCountY = count > cellCountX ? static_cast<int>(std::ceil(count / static_cast<float>(cellCountX) - 0.001f)) : 1;
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        cellCountX = count > cellCountY ? static_cast<int>(std::ceil(count / static_cast<float>(cellCountY) - 0.001f)) : 1;
    } else {
        // One spacing is added to the space because the last cell has no gap after it: a width of
        // 320 with cells of 100 and gaps of 10 holds 330 / 110 = 3. The small addition lets an
        // exact fit survive rounding. A step of 0 or less cannot be divided by, so all children go
        // on one line.
        float sx = cellSize.x + spacing.x, sy = cellSize.y + spacing.y;
        cellCountX = sx <= 0 ? count
                             : std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / sx)));
        cellCountY = sy <= 0 ? count
                             : std::max(1, static_cast<int>(std::floor((height - padding.vertical() + spacing.y + 0.001f) / sy)));
    }

    // Depends on the numeric order of Corner: odd values mirror the columns, and the values 2 and
    // 3 mirror the rows.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts just the cells in use, so that a partly filled grid is aligned by what it shows:
        // 2 children with room for 5 columns make a block 2 wide. The other axis is limited to the
        // lines that the children need.
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis))));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};

    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            // With 3 cells a row, child 4 lands in column 1 of row 1. The vertical start axis
            // swaps the two roles.
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // Mirrors within the used cells, so in 3 columns the first child goes to column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*kids[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(*kids[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

void GridLayoutGroup::HashSettings(LayoutHash& h) const {
    LayoutGroup::HashSettings(h);
    // Each enum has four bits to itself, so different combinations cannot give the same word.
    h.Add(static_cast<std::uint64_t>(startCorner) << 8 | static_cast<std::uint64_t>(startAxis) << 4 |
          static_cast<std::uint64_t>(constraint));
    h.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(constraintCount)));
    h.Add(cellSize);
    h.Add(spacing);
}

// `n` cells have one gap fewer than cells, hence the spacing taken off: 3 cells of 100 with gaps
// of 10 need 320 plus padding.
float GridLayoutGroup::SizeForColumnsOrRows(int axis, int n) const {
    float cell = axis == 0 ? cellSize.x : cellSize.y;
    float space = axis == 0 ? spacing.x : spacing.y;
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    return pad + (cell + space) * n - space;
}

// The size at which all children fit, padding included. A flexible grid aims at a square for its
// width, so 10 children ask for 4 columns.
float GridLayoutGroup::GetPreferredSize(int axis) const {
    int count = static_cast<int>(rectChildren().size());
    auto ceilDiv = [](int a, int b) { return static_cast<int>(std::ceil(a / static_cast<float>(b) - 0.001f)); };
    if (axis == 0) {
        int cols;
        if (constraint == Constraint::FixedColumnCount)
            cols = constraintCount;
        else if (constraint == Constraint::FixedRowCount)
            cols = ceilDiv(count, std::max(1, constraintCount));
        else
            cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        return SizeForColumnsOrRows(0, cols);
    }
    int rows;
    if (constraint == Constraint::FixedColumnCount) {
        rows = ceilDiv(count, std::max(1, constraintCount));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = constraintCount;
    } else {
        // The rows of a flexible grid follow from the width the rectangle has now, so the width
        // must be settled before the height is asked for.
        float width = rectTransform()->rect().width;
        int cellCountX = std::max(
            1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        rows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    return SizeForColumnsOrRows(1, rows);
}

// A flexible grid can shrink to a single column; in the other cases the minimum is the preferred
// size.
float GridLayoutGroup::GetMinSize(int axis) const {
    if (axis == 0 && constraint == Constraint::Flexible) return SizeForColumnsOrRows(0, 1);
    return GetPreferredSize(axis);
}

void GridLayoutGroup::Load(const Json& data, LoadContext& ctx) {
    LayoutGroup::Load(data, ctx);
    if (data.contains("cellSize")) cellSize = ctx.ReadVector2(data["cellSize"], cellSize);
    if (data.contains("spacing")) spacing = ctx.ReadVector2(data["spacing"], spacing);
    std::string corner = ctx.Get<std::string>(data, "startCorner", "");
    // An absent or unknown word leaves the present value, here and for the axis and constraint
    // below.
    if (corner == "UpperRight") startCorner = Corner::UpperRight;
    else if (corner == "LowerLeft") startCorner = Corner::LowerLeft;
    else if (corner == "LowerRight") startCorner = Corner::LowerRight;
    else if (corner == "UpperLeft") startCorner = Corner::UpperLeft;
    std::string axis = ctx.Get<std::string>(data, "startAxis", "");
    if (axis == "Vertical") startAxis = Axis::Vertical;
    else if (axis == "Horizontal") startAxis = Axis::Horizontal;
    std::string c = ctx.Get<std::string>(data, "constraint", "");
    if (c == "FixedColumnCount") constraint = Constraint::FixedColumnCount;
    else if (c == "FixedRowCount") constraint = Constraint::FixedRowCount;
    else if (c == "Flexible") constraint = Constraint::Flexible;
    constraintCount = ctx.Get<int>(data, "constraintCount", constraintCount);
}

// ---- row or column -----------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::HashSettings(LayoutHash& h) const {
    LayoutGroup::HashSettings(h);
    h.Add(spacing);
    // Each flag takes its own bit, so switching any one of them changes the word.
    h.Add(static_cast<std::uint64_t>(childForceExpandWidth) | static_cast<std::uint64_t>(childForceExpandHeight) << 1 |
          static_cast<std::uint64_t>(childControlWidth) << 2 | static_cast<std::uint64_t>(childControlHeight) << 3 |
          static_cast<std::uint64_t>(reverseArrangement) << 4 | static_cast<std::uint64_t>(m_vertical) << 5);
}

void HorizontalOrVerticalLayoutGroup::HashChild(LayoutHash& h, const RectTransform& child) const {
    // Only a group that sizes its children reads their texts' preferred sizes; hashing what they
    // are measured from is cheaper than measuring.
    if (!childControlWidth && !childControlHeight) return;
    const Text* t = child.gameObject().GetComponent<Text>();
    // A disabled text is skipped here just as GetChildSize skips it when measuring.
    if (!t || !t->enabled()) return;
    h.Add(static_cast<std::uint64_t>(t->GetInstanceID()));
    h.Add(t->text);
    h.Add(t->font);
    h.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(t->fontSize)) << 8 |
          static_cast<std::uint64_t>(t->fontStyle) << 4 | static_cast<std::uint64_t>(t->horizontalOverflow));
    h.Add(t->lineSpacing);
    const Rect r = child.rect();
    h.Add(Vector2{r.width, r.height});  // a wrapping text's height follows its width
}

HorizontalOrVerticalLayoutGroup::ChildSize HorizontalOrVerticalLayoutGroup::GetChildSize(const RectTransform& child,
                                                                                         int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    ChildSize s{};
    if (!control) {
        // A child that the group does not size is rigid: its present size is both its minimum and
        // its preferred size.
        s.min = s.preferred = Get(child.sizeDelta(), axis);
        s.flexible = 0;
    } else {
        const GameObject& go = child.gameObject();
        float natural = 0;
        if (Text* t = go.GetComponent<Text>(); t && t->enabled())
            natural = axis == 0 ? t->preferredWidth() : t->preferredHeight();
        LayoutElement* e = ActiveLayoutElement(go);
        // -1 marks a value as not set, the same as a negative value in the element itself.
        float mn = e ? (axis == 0 ? e->minWidth : e->minHeight) : -1;
        float pr = e ? (axis == 0 ? e->preferredWidth : e->preferredHeight) : -1;
        float fl = e ? (axis == 0 ? e->flexibleWidth : e->flexibleHeight) : -1;
        s.min = mn >= 0 ? mn : 0;
        // A preferred size set on the element replaces the text's natural size, and neither may go
        // below the minimum. With minimum 50 and a text 120 wide the result is 120; with a set
        // preference of 30 it is 50.
        s.preferred = std::max(s.min, pr >= 0 ? pr : natural);
        s.flexible = fl >= 0 ? fl : 0;
    }
    // Expansion gives each child a weight of at least 1, so that all take part in sharing spare
    // space; larger weights are kept.
    if (expand) s.flexible = std::max(s.flexible, 1.f);
    return s;
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) const {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // True when the axis runs across the line of children: the width of a column or the height of
    // a row.
    bool alongOther = m_vertical ^ (axis == 1);
    Totals t{pad, pad, 0};
    auto kids = rectChildren();
    for (size_t i = 0; i < kids.size(); ++i) {
        ChildSize s = GetChildSize(*kids[i], axis);
        // Across the line the largest child decides; along it the sizes and gaps add up. Preferred
        // sizes 50 and 70 with spacing 10 and padding 20 give 90 across and 150 along.
        if (alongOther) {
            t.min = std::max(s.min + pad, t.min);
            t.preferred = std::max(s.preferred + pad, t.preferred);
            t.flexible = std::max(s.flexible, t.flexible);
        } else {
            t.min += s.min + (i > 0 ? spacing : 0);
            t.preferred += s.preferred + (i > 0 ? spacing : 0);
            t.flexible += s.flexible;
        }
    }
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    Rect r = rectTransform()->rect();
    float size = axis == 0 ? r.width : r.height;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float align = GetAlignmentOnAxis(axis);
    bool alongOther = m_vertical ^ (axis == 1);
    auto kids = rectChildren();
    // Only the order of placing is reversed; the totals do not depend on it.
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    if (alongOther) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : kids) {
            ChildSize s = GetChildSize(*child, axis);
            // Across the line each child is handled alone. With 180 inside the padding and a
            // preferred size of 100, an inflexible child gets 100 and a flexible one 180.
            float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // A child that keeps its own size is aligned within its slot: a 100 wide child
                // centred in 180 moves by 40.
                float offsetInCell = (required - Get(child->sizeDelta(), axis)) * align;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    Totals t = CalcAlongAxis(axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMultiplier = 0;
    float surplus = size - t.preferred;
    if (surplus > 0) {
        // With no flexible child the spare space goes around the whole block by alignment.
        // GetStartOffset adds the padding itself, so it is taken off here to avoid counting it
        // twice.
        if (t.flexible == 0)
            pos = GetStartOffset(axis, t.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            flexMultiplier = surplus / t.flexible;
    }
    float lerp = 0;
    // How far between minimum and preferred the space reaches. With totals of 100 and 200 and a
    // size of 150 it is 0.5, so a child of 40 to 80 gets 60. Below the minimum it stays 0, and the
    // children overflow rather than shrink further. Equal totals are left out to avoid dividing by
    // zero.
    if (t.min != t.preferred) lerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.f, 1.f);
    for (RectTransform* child : kids) {
        ChildSize s = GetChildSize(*child, axis);
        float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            // The slot may be larger or smaller than a child that keeps its size, so the
            // difference is shared out by alignment.
            float offsetInCell = (childSize - Get(child->sizeDelta(), axis)) * align;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Moves on by the slot and not by the child's own size, which keeps the following children
        // in line with the totals.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    // Widths come first, because the preferred height of a wrapping text depends on the width it
    // has been given.
    SetChildrenAlongAxis(0);
    SetChildrenAlongAxis(1);
}

// The result includes padding, so the fitter can use it directly as the size of the rectangle.
float HorizontalOrVerticalLayoutGroup::GetPreferredSize(int axis) const { return CalcAlongAxis(axis).preferred; }

float HorizontalOrVerticalLayoutGroup::GetMinSize(int axis) const { return CalcAlongAxis(axis).min; }

void HorizontalOrVerticalLayoutGroup::Load(const Json& data, LoadContext& ctx) {
    LayoutGroup::Load(data, ctx);
    spacing = ctx.Get<float>(data, "spacing", spacing);
    childForceExpandWidth = ctx.Get<bool>(data, "childForceExpandWidth", childForceExpandWidth);
    childForceExpandHeight = ctx.Get<bool>(data, "childForceExpandHeight", childForceExpandHeight);
    childControlWidth = ctx.Get<bool>(data, "childControlWidth", childControlWidth);
    childControlHeight = ctx.Get<bool>(data, "childControlHeight", childControlHeight);
    reverseArrangement = ctx.Get<bool>(data, "reverseArrangement", reverseArrangement);
}

// ---- fitter ------------------------------------------------------------------

void ContentSizeFitter::Fit() {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    LayoutGroup* group = GetComponent<LayoutGroup>();
    // Sizes come from a layout group on the same object; without one the rectangle is left alone.
    if (!rt || !group) return;
    auto apply = [&](FitMode mode, int axis) {
        if (mode == FitMode::Unconstrained) return;
        float size = mode == FitMode::MinSize ? group->GetMinSize(axis) : group->GetPreferredSize(axis);
        rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    };
    // The width is applied first because a flexible grid derives its row count, and so its height,
    // from it.
    apply(horizontalFit, 0);
    apply(verticalFit, 1);
}

void ContentSizeFitter::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // An absent or unknown word gives the fallback, which is the mode already set.
    auto read = [&](const char* key, FitMode fallback) {
        std::string s = ctx.Get<std::string>(data, key, "");
        if (s == "MinSize") return FitMode::MinSize;
        if (s == "PreferredSize") return FitMode::PreferredSize;
        if (s == "Unconstrained") return FitMode::Unconstrained;
        return fallback;
    };
    horizontalFit = read("horizontalFit", horizontalFit);
    verticalFit = read("verticalFit", verticalFit);
}

}  // namespace engine
