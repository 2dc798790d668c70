/*
 * Carries out the parts of a game object that need the world: creation, activation, lookup by name
 * and the hand-over of components go through World::Current(). A component asked for by type name
 * is built by the registry, while the template AddComponent passes its new component to Attach,
 * which links it to this object before the world takes ownership.
 */
#include "platform/GameObject.h"

#include <cxxabi.h>

#include "platform/Behaviour.h"
#include "platform/ComponentRegistry.h"
#include "platform/World.h"

namespace engine {

GameObject* GameObject::Create(std::string name) { return World::Current().CreateGameObject(std::move(name), false); }

GameObject* GameObject::CreateUI(std::string name) { return World::Current().CreateGameObject(std::move(name), true); }

void GameObject::SetActive(bool value) {
    if (m_activeSelf == value) return;
    m_activeSelf = value;
    Transform* p = m_transform->parent();
    // A root has no parent that could switch it off, so it passes true; a child under an inactive
    // parent passes false.
    World::Current().PropagateActive(*this, p ? p->gameObject().activeInHierarchy() : true);
}

Scene GameObject::scene() const { return World::Current().GetScene(m_scene); }

Component* GameObject::AddComponent(std::string_view typeName) {
    return ComponentRegistry::Instance().Create(typeName, *this);
}

GameObject* GameObject::Find(std::string_view name) { return World::Current().Find(name); }

void GameObject::Attach(std::unique_ptr<Component> c, std::string typeName) {
    World& world = World::Current();
    // Taken before the move below empties the pointer; the list keeps this raw pointer and the
    // world keeps the ownership.
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_typeName = std::move(typeName);
    if (raw->name.empty()) raw->name = name;
    m_components.push_back(raw);
    world.OnComponentAdded(std::move(c));
}

std::string ComponentTypeName(const std::type_info& type) {
    if (const std::string* registered = ComponentRegistry::Instance().NameOf(type)) return *registered;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // The demangled buffer comes from malloc, so its text is copied before the free. A failed
    // demangling falls back to the raw type name.
    std::string full = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

std::vector<GameObject*> Scene::GetRootGameObjects() const { return World::Current().RootsOf(handle); }

}  // namespace engine
