#pragma once
// A component lives on one game object and dies with it.
#include <string>

#include "platform/Json.h"
#include "platform/Object.h"

namespace engine {

class GameObject;
class Transform;
class LoadContext;

class Component : public Object {
public:
    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;

    template <class T>
    T* GetComponent() const;

    /// Reads the component's fields from a template; references are resolved
    /// through the context once the whole tree exists.
    virtual void Load(const Json& data, LoadContext& ctx);

    /// The registered type name ("SpriteRenderer", "GamePlayer", ...).
    const std::string& TypeName() const { return m_typeName; }

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    std::string m_typeName;
};

}  // namespace engine
