#pragma once
// Small look-ups the character games make in their scene: a named object (a
// missing one is a template error worth one log line), a child by index, the
// stage's touchable object by index, and restarting an effect object.
#include <string>

#include "game/machine/MakeoverFramework.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace Tamsel::Dev::SceneLookup {

/// The active scene object of that name, or null with one error line naming it.
inline engine::GameObject* Named(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    if (!go) engine::Debug::LogError(std::string("[Exception] the scene has no object '") + name + "'");
    return go;
}

/// Child `index` of `go`, or null when there is no such child.
inline engine::GameObject* ChildOf(engine::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform().childCount()) return nullptr;
    return &go->transform().GetChild(index)->gameObject();
}

/// Touchable object `i` of the current stage (a tool or a paint location), or null.
inline TouchReciever* ReceiverAt(const MakeoverFramework& fw, int i) {
    if (!fw.m_touchRecievers || i < 0 || i >= static_cast<int>(fw.m_touchRecievers->size())) return nullptr;
    return (*fw.m_touchRecievers)[i].get();
}

/// Switches an effect object off and on again, so that its animations start over.
inline void Restart(engine::GameObject* go) {
    if (!go) return;
    go->SetActive(false);
    go->SetActive(true);
}

}  // namespace Tamsel::Dev::SceneLookup
