/*
 * Lets a fixed set of child objects show a moving window of data indices. Awake records the
 * children and numbers them from 0; OnEnable raises a flag, and the next Update sends each
 * recorded child its index once. In snapshot mode, each value change counts the items past the
 * buffered viewport edge, shifts the window by that count, and moves the content so that the
 * picture stays in place.
 */
#include "shell/scroll/InfiniteScrollRect.h"

#include "platform/LoadContext.h"
#include "shell/scroll/IContent.h"

namespace Tamsel::Dev {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

void InfiniteScrollRect::Awake() {
    m_buffer = 300;
    onValueChanged.AddListener([this](Vector2 v) { OnValueChanged(v); });
    m_autoInactives.clear();
    m_contents.clear();
    RectTransform* c = content.get();
    // Sized to the child count here because Initialize writes its entries by index; a child that
    // is not a RectTransform leaves an empty entry, which the later loops skip.
    m_contents2.assign(c ? c->childCount() : 0, {});
    m_layoutGroup = c ? c->gameObject().GetComponent<engine::LayoutGroup>() : nullptr;
    Initialize();
}

void InfiniteScrollRect::Initialize() {
    m_loopMode = false;
    m_contents.clear();
    RectTransform* c = content.get();
    int count = c ? c->childCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = dynamic_cast<RectTransform*>(c->GetChild(i));
        if (!item) continue;
        m_contents[item->GetInstanceID()] = i;
        m_contents2[i] = item;
    }
    m_indexMin = 0;
    m_indexMax = count;
    if (vertical) SetVerticalNormalizedPosition(1);
    if (horizontal) SetHorizontalNormalizedPosition(0);
}

void InfiniteScrollRect::OnEnable() {
    ScrollRect::OnEnable();
    m_isUpdate = true;
}

void InfiniteScrollRect::OnDisable() {
    ScrollRect::OnDisable();
    m_isDrag = false;
}

void InfiniteScrollRect::Refresh(RectTransform& item, int index) {
    engine::ExecuteEvents::Execute<IContent>(&item.gameObject(), [index](IContent& h) { h.Update(index); });
}

void InfiniteScrollRect::Update() {
    if (!m_isUpdate) return;
    m_isUpdate = false;
    RectTransform* c = content.get();
    if (!c) return;
    // Walks a copy of the child list, since SetActive and Refresh run other code that may add or
    // reorder children during the loop.
    for (engine::Transform* child : std::vector<engine::Transform*>(c->children())) {
        auto it = m_contents.find(child->GetInstanceID());
        // Children added after creation are not the view's items.
        if (it == m_contents.end()) continue;
        child->gameObject().SetActive(ActiveFor(it->second));
        if (auto* item = dynamic_cast<RectTransform*>(child)) Refresh(*item, it->second);
    }
}

void InfiniteScrollRect::OnBeginDrag(engine::PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    m_isDrag = true;
}

void InfiniteScrollRect::OnEndDrag(engine::PointerEventData& e) {
    // Cleared before the base call, so a position the base view sets while it ends the drag is no
    // longer offset.
    m_delta = {0, 0};
    m_isDrag = false;
    ScrollRect::OnEndDrag(e);
}

void InfiniteScrollRect::SetContentAnchoredPosition(Vector2 position) {
    ScrollRect::SetContentAnchoredPosition(position - m_delta);
}

void InfiniteScrollRect::OnValueChanged(Vector2) {
    if (m_snapshotMode) UpdateSnapshot();
}

void InfiniteScrollRect::UpdateSnapshot() {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return;
    Vector3 vp = v->position();
    Vector2 reference = c->InverseTransformPoint({vp.x, vp.y});
    // The view's position in content space plus its own edges and the margin. With reference.y =
    // -500, edges at 300 and -300 and a buffer of 300, top is 100 and bottom is -1100.
    float top = reference.y + v->rect().yMax() + m_buffer;
    float bottom = reference.y + v->rect().yMin() - m_buffer;
    float vy = velocity().y;
    engine::Transform* parent = c->parent();
    auto toParent = [&](Vector2 p) {
        Vector2 w = c->TransformPoint(p);
        return parent ? parent->InverseTransformPoint(w) : w;
    };
    auto refreshAll = [&] {
        for (size_t j = 0; j < m_contents2.size(); ++j) {
            RectTransform* item = m_contents2[j].get();
            if (!item) continue;
            // The objects keep their order and only their indices move: with m_indexMin = 4, item
            // 2 shows index 6.
            int d = m_indexMin + static_cast<int>(j);
            item->gameObject().SetActive(ActiveFor(d));
            Refresh(*item, d);
        }
    };
    if (vy > 0) {
        int n = 0;
        for (auto& item : m_contents2)
            if (item && item->offsetMin().y > top) ++n;
        bool found = false;
        for (int i = m_indexMax + 1; i <= m_indexMax + n && !found; ++i) found = Exists(i);
        if (!found) return;
        m_indexMin += n;
        m_indexMax += n;
        refreshAll();
        if (n >= c->childCount()) return;
        auto* edge = dynamic_cast<RectTransform*>(c->GetChild(n));
        if (!edge) return;
        // After the shift, child 0 shows what child n showed before. Putting the content's top
        // where child n's top was therefore keeps the picture still.
        Vector2 p = toParent(edge->offsetMax());
        if (m_isDrag) m_delta += c->offsetMax() - p;
        Vector3 lp = c->localPosition();
        c->SetLocalPosition({lp.x, p.y, lp.z});
    } else if (vy < 0) {
        int n = 0;
        for (auto& item : m_contents2)
            if (item && item->offsetMax().y < bottom) ++n;
        bool found = false;
        // One existing index among the n before the window is enough to shift by all n. With
        // m_indexMin = 2 and n = 3 it tries 1, 0 and -1, and the window may then start at -1.
        for (int i = m_indexMin - 1; i >= m_indexMin - n && !found; --i) found = Exists(i);
        if (!found) return;
        m_indexMin -= n;
        m_indexMax -= n;
        refreshAll();
        // With 10 children and n = 3 this is child 6, whose index the last child has now taken
        // over.
        int at = c->childCount() - 1 - n;
        if (at < 0) return;
        auto* edge = dynamic_cast<RectTransform*>(c->GetChild(at));
        if (!edge) return;
        Vector2 p = toParent(edge->offsetMin());
        if (m_isDrag) m_delta += c->offsetMin() - p;
        Vector3 lp = c->localPosition();
        // p.y is where the content's bottom belongs, and the height lifts it to the top: -700 with
        // a height of 1000 gives 300.
        c->SetLocalPosition({lp.x, p.y + c->rect().height, lp.z});
    }
}

void InfiniteScrollRect::OnDestroy() {
    // The listener added in Awake captures this, so it must not outlive the object.
    onValueChanged.RemoveAllListeners();
    onVerifyIndex = nullptr;
    m_contents.clear();
}

void InfiniteScrollRect::Load(const engine::Json& data, engine::LoadContext& ctx) {
    ScrollRect::Load(data, ctx);
    m_autoInactive = ctx.Get<bool>(data, "m_autoInactive", m_autoInactive);
    m_snapshotMode = ctx.Get<bool>(data, "m_snapshotMode", m_snapshotMode);
}

}  // namespace Tamsel::Dev
