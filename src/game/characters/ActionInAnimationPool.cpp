#include "game/characters/ActionInAnimationPool.h"

#include <algorithm>

#include "game/characters/ActionInAnimation.h"
#include "platform/Debug.h"

// The list is created with the component and never dropped, so the "Null pool
// list" case of AddItem cannot arise here.
void ActionInAnimationPool::AddItem(const engine::Ref<ActionInAnimation>& item) { m_lstActionPool.push_back(item); }

void ActionInAnimationPool::RemoveItem(const engine::Ref<ActionInAnimation>& item) {
    if (m_lstActionPool.empty()) {
        engine::Debug::Log("[ActionInAnimationPool] Empty pool list");
        return;
    }
    auto it = std::find_if(m_lstActionPool.begin(), m_lstActionPool.end(),
                           [&](const engine::Ref<ActionInAnimation>& e) { return e.id() == item.id(); });
    if (it != m_lstActionPool.end()) m_lstActionPool.erase(it);
}

void ActionInAnimationPool::RemoveItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_lstActionPool.size())) {
        engine::Debug::Log("[ActionInAnimationPool] Out of range pool list");
        return;
    }
    m_lstActionPool.erase(m_lstActionPool.begin() + index);
}
