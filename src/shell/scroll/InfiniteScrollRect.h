#pragma once
// The list view of the makeover stages' colour and item lists. It refreshes
// its items whenever it becomes active, and offers a vertical "snapshot" mode
// in which a fixed set of item objects stands for an unbounded range of data
// indices: items that leave the viewport get the next indices and the content
// jumps back by their extent.
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Tamsel::Dev {

class InfiniteScrollRect : public engine::ScrollRect {
public:
    /// Tells whether a data index exists; absent means every index exists.
    std::function<bool(int)> onVerifyIndex;
    /// Margin beyond the viewport edge, in content units, before an item counts as out of view.
    float m_buffer = 100;
    /// Deactivate items whose data index does not exist.
    bool m_autoInactive = false;
    bool m_loopMode = false;
    /// Enables the vertical snapshot mode.
    bool m_snapshotMode = false;
    /// Each item's child index at creation, by instance id.
    std::unordered_map<int, int> m_contents;
    /// The content's children in their creation order.
    std::vector<engine::Ref<engine::RectTransform>> m_contents2;
    std::vector<engine::Ref<engine::RectTransform>> m_autoInactives;
    /// Subtracted from every content position the base view sets; built up by snapshot shifts during a drag.
    engine::Vector2 m_delta{0, 0};
    bool m_isDrag = false;
    bool m_isUpdate = false;
    int m_indexMin = 0;
    int m_indexMax = 0;
    engine::Ref<engine::LayoutGroup> m_layoutGroup;

    /// Listens to the view's value-changed event.
    void OnValueChanged(engine::Vector2 value);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    void SetContentAnchoredPosition(engine::Vector2 position) override;

private:
    void Initialize();
    bool Exists(int index) const { return !onVerifyIndex || onVerifyIndex(index); }
    bool ActiveFor(int index) const { return !m_autoInactive || !onVerifyIndex || onVerifyIndex(index); }
    void Refresh(engine::RectTransform& item, int index);
    void UpdateSnapshot();
};

}  // namespace Tamsel::Dev
