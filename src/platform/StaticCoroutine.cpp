/*
 * Builds the object names used by SingletonComponent and runs routines on one shared component.
 * Instance creates that component under a lock whenever g_instance is empty, and starting a static
 * routine goes through it.
 */
#include "platform/StaticCoroutine.h"

#include <mutex>

#include "platform/GameObject.h"
#include "platform/SingletonComponent.h"
#include "platform/World.h"

namespace Tamsel::Util {
std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The name has been copied by now, and free accepts the null that a failed demangling leaves.
    std::free(demangled);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Each "::" becomes one dot, so "A::B" gives "A.B"; a single colon is kept.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}
}  // namespace Tamsel::Util

namespace {
std::mutex g_lock;
engine::Ref<StaticCoroutine> g_instance;
}  // namespace

StaticCoroutine* StaticCoroutine::Instance() {
    std::lock_guard lock(g_lock);
    if (StaticCoroutine* s = g_instance.get()) return s;
    engine::GameObject* go = engine::GameObject::Create("StaticCoroutine");
    engine::DontDestroyOnLoad(*go);
    g_instance = go->AddComponent<StaticCoroutine>();
    return g_instance.get();
}

engine::RoutineHandle StaticCoroutine::StartStaticCoroutine(engine::Routine sequence) {
    return Instance()->StartRoutine(std::move(sequence));
}

void StaticCoroutine::StopStaticCoroutine(engine::RoutineHandle handle) {
    // Reads g_instance directly, so that stopping never creates a runner.
    if (StaticCoroutine* s = g_instance.get()) s->StopRoutine(handle);
}

void StaticCoroutine::Perform(engine::Routine sequence) { StartRoutine(PerformAndDestroy(std::move(sequence))); }

engine::Routine StaticCoroutine::PerformAndDestroy(engine::Routine sequence) {
    // The sequence runs nested, so the runner's object is destroyed only after it has ended.
    co_await std::move(sequence);
    engine::Destroy(&gameObject());
}

void StaticCoroutine::DoCoroutine(engine::Routine) {}
