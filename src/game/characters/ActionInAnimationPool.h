#pragma once
// The scene's registry of ActionInAnimation components, in the order they were
// created. One per scene; nothing removes entries on its own.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

class ActionInAnimation;

class ActionInAnimationPool : public engine::Behaviour {
public:
    std::vector<engine::Ref<ActionInAnimation>> m_lstActionPool;

    void AddItem(const engine::Ref<ActionInAnimation>& item);
    /// Removes the first occurrence; logs "[ActionInAnimationPool] Empty pool list" on an empty list.
    void RemoveItem(const engine::Ref<ActionInAnimation>& item);
    /// Removes the entry at `index`; logs "[ActionInAnimationPool] Out of range pool list" outside the list.
    void RemoveItem(int index);
    const std::vector<engine::Ref<ActionInAnimation>>& GetList() const { return m_lstActionPool; }
};
