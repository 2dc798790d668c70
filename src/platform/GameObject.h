#pragma once
// A named object in a scene with a transform and an ordered list of components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Transform.h"

namespace engine {

struct Scene;

class GameObject final : public Object {
public:
    /// A new active object at the root of the active scene.
    static GameObject* Create(std::string name = "New Game Object");
    /// Same, but with a RectTransform (a UI object).
    static GameObject* CreateUI(std::string name = "New Game Object");

    Transform& transform() const { return *m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool value);

    int layer = 0;
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// The scene this object belongs to.
    Scene scene() const;
    int sceneHandle() const { return m_scene; }

    template <class T>
    T* GetComponent() const {
        for (Component* c : m_components)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (Component* c : m_components)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    /// This object's component, or the first in its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : m_transform->children())
            if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = m_transform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned), TypeNameOf<T>());
        return raw;
    }
    /// Adds a component by its registered type name; null when unknown.
    Component* AddComponent(std::string_view typeName);

    const std::vector<Component*>& components() const { return m_components; }

    /// The first active object with this name, in every loaded scene and the
    /// persistent one. A path "A/B" finds B under a root A.
    static GameObject* Find(std::string_view name);

    /// Internal: lists a component and hands it to the world, which owns it.
    void Attach(std::unique_ptr<Component> c, std::string typeName);

private:
    friend class World;
    friend class Transform;
    template <class T>
    static std::string TypeNameOf();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* ch : m_transform->children())
            ch->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    Transform* m_transform = nullptr;
    std::vector<Component*> m_components;  // in order; the world owns them
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    int m_scene = 0;
};

std::string ComponentTypeName(const std::type_info& type);

template <class T>
std::string GameObject::TypeNameOf() {
    return ComponentTypeName(typeid(T));
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

inline Transform& Component::transform() const { return m_gameObject->transform(); }

}  // namespace engine
