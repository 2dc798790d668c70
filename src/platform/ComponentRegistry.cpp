/*
 * Looks up component factories by name and type names by C++ type, in one registry shared by the
 * process. Create builds on Make and hands the new component to its game object.
 */
#include "platform/ComponentRegistry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

Component* ComponentRegistry::Create(std::string_view name, GameObject& go) {
    auto c = Make(name);
    if (!c) return nullptr;
    // Taken before the move, which leaves c empty; the game object owns the component afterwards.
    Component* raw = c.get();
    go.Attach(std::move(c), std::string(name));
    return raw;
}

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view name) const {
    auto it = m_factories.find(name);
    if (it == m_factories.end()) return nullptr;
    return it->second();
}

const std::string* ComponentRegistry::NameOf(const std::type_info& type) const {
    auto it = m_names.find(std::type_index(type));
    return it == m_names.end() ? nullptr : &it->second;
}

}  // namespace engine
