#pragma once
// The world owns every live object (a slot map with generations), the loaded
// scenes and the persistent one, the behaviours in creation order, the
// routines and the deferred destructions. There is one current world; tests
// make a fresh one per case.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Transform;

/// An engine subsystem that takes part in the frame (input, physics, audio,
/// rendering, ...). Every hook is optional.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnInput() {}
    virtual void OnFixedStep() {}
    virtual void OnLateUpdate() {}
    virtual void OnEndOfFrame() {}
    virtual void OnRender() {}
    /// An object is about to be freed: drop every pointer to it.
    virtual void OnObjectDestroyed(Object&) {}
    /// A scene is about to be unloaded.
    virtual void OnSceneUnloading(int /*handle*/) {}
};


namespace detail {
/// The live objects of one dynamic type, oldest first (instance ids only grow).
struct TypeBucket {
    std::vector<Object*> objects;
    bool isComponent = false;
};
/// What FindObjectsOfType<T> knows of the buckets: those whose type is a T, and
/// those not yet looked at (a bucket is judged by one of its objects, so an
/// empty one waits until it holds something).
struct TypeQuery {
    std::vector<uint32_t> matching;
    std::vector<uint32_t> unknown;
};
size_t NextQueryTypeIndex();
template <class T>
size_t QueryTypeIndex() {
    static const size_t index = NextQueryTypeIndex();
    return index;
}
size_t NextSystemTypeIndex();
/// A small number per system type, made on first use.
template <class T>
size_t SystemTypeIndex() {
    static const size_t index = NextSystemTypeIndex();
    return index;
}
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    // ---- objects ---------------------------------------------------------
    /// Registers a new object and takes ownership.
    template <class T>
    T* Adopt(std::unique_ptr<T> obj) {
        T* raw = obj.get();
        Register(std::move(obj));
        return raw;
    }

    GameObject* CreateGameObject(std::string name, bool rectTransform);
    /// Destroys at the end of the frame, or after `delay` seconds of game time.
    void Destroy(Object* obj, float delay = 0);
    /// Destroys now, running OnDisable and OnDestroy; avoid inside hooks.
    void DestroyImmediate(Object* obj);

    /// Active objects (enabled behaviours) of type T, the most recently created first (as the games'
    /// templates expect: the stage's own objects before the older ones). Slots are reused, so slot
    /// order would depend on what was destroyed before.
    template <class T>
    std::vector<T*> FindObjectsOfType() const;
    GameObject* Find(std::string_view name) const;

    // ---- scenes ----------------------------------------------------------
    int CreateScene(std::string name, int buildIndex = -1);
    void UnloadScene(int handle);
    Scene GetScene(int handle) const;
    Scene GetActiveScene() const;
    void SetActiveScene(int handle);
    int persistentScene() const { return m_persistentScene; }
    std::vector<int> LoadedScenes() const;
    std::vector<GameObject*> RootsOf(int handle) const;
    /// Moves a root object (with its children) into the persistent scene.
    void DontDestroyOnLoad(GameObject& go);
    void MoveToScene(GameObject& go, int sceneHandle);

    // ---- lifecycle -------------------------------------------------------
    /// While held, components added run no hooks; templates hold it while
    /// they are built and wired, then run the hooks of the whole tree.
    struct HookHold {
        World& w;
        explicit HookHold(World& world) : w(world) { ++w.m_hookHold; }
        ~HookHold() { --w.m_hookHold; }
    };
    /// Takes a component already listed by its object (the world owns every
    /// object, components included) and runs its creation hooks.
    void OnComponentAdded(std::unique_ptr<Component> c);
    /// Runs Awake/OnEnable for every active component below `root`.
    void ActivateTree(GameObject& root);
    void PropagateActive(GameObject& go, bool parentActive);
    void OnBehaviourEnabledChanged(Behaviour& b);

    void RunFixedUpdates();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ProcessDestroyQueue();
    void BroadcastFocus(bool hasFocus);
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    RoutineScheduler& routines() { return m_routines; }

    // ---- systems ---------------------------------------------------------
    /// The world keeps the system; one per type.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        m_systems.push_back(std::move(s));
        return ref;
    }
    /// The system of type T (or derived from it); null when there is none.
    /// Found once per type, then read from a table.
    template <class T>
    T* GetSystem() const {
        const size_t index = detail::SystemTypeIndex<T>();
        if (index < m_systemByType.size() && m_systemByType[index]) return static_cast<T*>(m_systemByType[index]);
        for (auto& s : m_systems)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (index >= m_systemByType.size()) m_systemByType.resize(index + 1, nullptr);
                m_systemByType[index] = t;
                return t;
            }
        return nullptr;
    }
    const std::vector<std::unique_ptr<WorldSystem>>& systems() const { return m_systems; }

    /// Calls `fn` and logs whatever it throws as the engine's error log does.
    /// Every hook, callback and message the engine delivers goes through here,
    /// so that one failing component never ends the frame for the others.
    template <class F>
    static void Guard(F&& fn) {
        try {
            std::forward<F>(fn)();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }

    size_t LiveObjectCount() const;

    /// The UI layer provides RectTransform; until then UI objects get a Transform.
    using RectTransformFactory = std::unique_ptr<Transform> (*)();
    static inline RectTransformFactory s_rectTransformFactory = nullptr;
    const std::vector<Behaviour*>& behaviours() const { return m_behaviours; }

private:
    friend class GameObject;
    friend class Transform;
    void Register(std::unique_ptr<Object> obj);
    void RegisterSlot(Object& obj);
    /// The one path that frees: the handle turns null, tasks unwind, and the
    /// object is handed back to be freed by the caller (or at once by FreeSlot).
    [[nodiscard]] std::unique_ptr<Object> ReleaseSlot(Object& obj);
    void FreeSlot(Object& obj) { std::unique_ptr<Object> freed = ReleaseSlot(obj); }
    void DestroyTree(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CallAwakeEnable(Behaviour& b);
    void CallDisable(Behaviour& b);
    void RemoveRoot(GameObject& go);
    void AddRoot(GameObject& go, int scene, int index = -1);
    std::vector<GameObject*>& RootList(int scene);
    void CompactBehaviours();
    detail::TypeQuery& QueryFor(size_t typeIndex) const;

    std::vector<detail::Slot> m_slots;
    // Objects by dynamic type, so that finding the objects of a type looks only
    // at the types that can match instead of at the whole world.
    std::vector<detail::TypeBucket> m_buckets;
    std::unordered_map<std::type_index, uint32_t> m_bucketByType;
    std::vector<uint32_t> m_slotBucket;  // by slot index
    mutable std::vector<detail::TypeQuery> m_queries;  // by detail::QueryTypeIndex
    mutable std::vector<bool> m_queryMade;
    std::vector<std::unique_ptr<Object>> m_owned;  // by slot index
    std::vector<uint32_t> m_freeSlots;

    struct SceneData {
        int handle;
        std::string name;
        int buildIndex;
        std::vector<GameObject*> roots;
    };
    std::vector<SceneData> m_scenes;
    int m_nextSceneHandle = 1;
    int m_activeScene = 0;
    int m_persistentScene = 0;

    std::vector<Behaviour*> m_behaviours;
    bool m_behavioursDirty = false;
    std::vector<Ref<Behaviour>> m_pendingStart;

    struct PendingDestroy {
        ObjectId id;
        double time;
    };
    std::vector<PendingDestroy> m_destroyQueue;

    RoutineScheduler m_routines;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    mutable std::vector<void*> m_systemByType;  // GetSystem's finds, by detail::SystemTypeIndex
    int m_hookHold = 0;
    bool m_shuttingDown = false;
    World* m_previous = nullptr;
};

/// Shorthands that read like the component engine's static calls.
void Destroy(Object* obj, float delay = 0);
inline void Destroy(Object& obj, float delay = 0) { Destroy(&obj, delay); }
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject& go);

template <class T>
std::vector<T*> FindObjectsOfType() {
    return World::Current().FindObjectsOfType<T>();
}

}  // namespace engine

#include "platform/GameObject.h"

namespace engine {
template <class T>
std::vector<T*> World::FindObjectsOfType() const {
    detail::TypeQuery& q = QueryFor(detail::QueryTypeIndex<T>());
    if (!q.unknown.empty()) {
        std::erase_if(q.unknown, [&](uint32_t b) {
            const auto& objects = m_buckets[b].objects;
            if (objects.empty()) return false;
            if (dynamic_cast<T*>(objects.front())) q.matching.push_back(b);
            return true;
        });
    }
    std::vector<T*> out;
    for (uint32_t b : q.matching) {
        const detail::TypeBucket& bucket = m_buckets[b];
        for (Object* o : bucket.objects) {
            GameObject* go = nullptr;
            if constexpr (std::is_same_v<T, GameObject>) {
                go = static_cast<GameObject*>(o);
            } else if (bucket.isComponent) {
                go = &static_cast<Component*>(o)->gameObject();
            }
            if (!go || !go->activeInHierarchy()) continue;
            T* t = dynamic_cast<T*>(o);
            if constexpr (std::is_base_of_v<Behaviour, T>) {
                if (!t->enabled()) continue;
            }
            out.push_back(t);
        }
    }
    auto newer = [](const T* a, const T* b) {
        return static_cast<const Object*>(a)->GetInstanceID() > static_cast<const Object*>(b)->GetInstanceID();
    };
    if (q.matching.size() == 1)
        std::reverse(out.begin(), out.end());
    else
        std::sort(out.begin(), out.end(), newer);
    return out;
}
}  // namespace engine
