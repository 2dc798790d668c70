#pragma once
// Component types by name, so that templates and scenes can create them.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/GameObject.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T>
    void Register(std::string name) {
        m_names[std::type_index(typeid(T))] = name;
        m_factories[std::move(name)] = [] { return std::unique_ptr<Component>(new T()); };
    }
    bool Has(std::string_view name) const { return m_factories.count(std::string(name)) > 0; }
    /// Creates and attaches a component (running its hooks); null if unknown.
    Component* Create(std::string_view name, GameObject& go);
    /// Creates one without attaching it.
    std::unique_ptr<Component> Make(std::string_view name) const;
    const std::string* NameOf(const std::type_info& type) const;

private:
    std::map<std::string, Factory, std::less<>> m_factories;
    std::unordered_map<std::type_index, std::string> m_names;
};

/// Registers the engine layer's own component types (idempotent).
void RegisterPlatformComponents();

}  // namespace engine
