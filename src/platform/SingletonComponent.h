#pragma once
// The one instance of a manager component, created on first access on its
// own object (named after the type's full name) that survives scene loads.
#include <cxxabi.h>

#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/Application.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace Tamsel::Util {

/// The full type name ("Tamsel::Util::OzSoundManager"), which names a singleton's
/// object: unique per type, so two singletons never share an object name.
std::string FullTypeName(const std::type_info& type);

template <class T>
class SingletonComponent : public engine::Behaviour {
public:
    /// Creates the instance on first access; two first accesses create one.
    static T* Instance() {
        std::lock_guard lock(s_lock);
        if (T* existing = s_instance.get()) return existing;
        engine::GameObject* go = engine::GameObject::Create(FullTypeName(typeid(T)));
        engine::DontDestroyOnLoad(*go);
        T* created = go->AddComponent<T>();
        s_instance = created;
        engine::QualitySettings::vSyncCount = 0;
        engine::Application::targetFrameRate = 60;
        return created;
    }
    /// The instance if it exists, without creating it.
    static T* InstanceIfExists() { return s_instance.get(); }
    static bool HasInstance() { return static_cast<bool>(s_instance); }

private:
    static inline std::recursive_mutex s_lock;
    static inline engine::Ref<T> s_instance;
};

}  // namespace Tamsel::Util
