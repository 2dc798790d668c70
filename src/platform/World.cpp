/*
 * Owns the engine's objects and drives their life from creation through activation and frame hooks
 * to destruction. A registered object gets a slot, whose index and generation form its id; handles
 * look the slot up and read null once it is released. Behaviours stand in one list in the order
 * they were added, which the Run and Broadcast methods walk by index, and a destroyed one leaves a
 * null hole until CompactBehaviours closes it. Hooks run code that may add or destroy objects, so
 * the walks that call them go over copies, Refs or indices. The newest World is the current one,
 * and handle lookup follows it.
 */
#include "platform/World.h"

#include "platform/Task.h"

#include <algorithm>
#include <cxxabi.h>

#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace engine {

namespace detail {
// The slot table of the current World, repointed by the World's constructor and destructor.
std::vector<Slot>* g_slots = nullptr;

void ThrowNullReference(const char* typeName) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeName;
    // The demangler returns memory from malloc, or null on failure, and free accepts both. The
    // name was copied into a string before this.
    std::free(demangled);
    throw NullReferenceError("[NullException] reference to a destroyed or missing " + name);
}
}  // namespace detail

namespace {
World* g_current = nullptr;
// Counts on across worlds and only rises, which keeps each bucket sorted by instance id for the
// search in ReleaseSlot.
int g_nextInstanceId = 1;
uint32_t g_nextGeneration = 1;
}  // namespace

World::World() {
    // Worlds nest: the destructor puts this one back, so they must be destroyed newest first.
    m_previous = g_current;
    g_current = this;
    detail::g_slots = &m_slots;
    m_slots.push_back({});  // slot 0 stays empty so that index 0 never resolves
    // m_owned runs parallel to m_slots, so the empty slot 0 needs an entry here too.
    m_owned.emplace_back();
    m_persistentScene = CreateScene("DontDestroyOnLoad");
    m_activeScene = CreateScene("Untitled");
}

World::~World() {
    m_shuttingDown = true;
    m_routines.Clear();
    // Goes over a copy of the scenes, because the OnDestroy hooks run by DestroyTree may change
    // the list.
    for (auto& s : std::vector<SceneData>(m_scenes)) {
        for (GameObject* go : RootsOf(s.handle)) DestroyTree(*go);
    }
    m_systemByType.clear();
    m_systems.clear();
    // Cleared a second time for routines started by the hooks above.
    m_routines.Clear();
    // Objects go before the slots, so a handle looked up in one of their destructors still has a
    // table to search.
    m_owned.clear();
    m_slots.clear();
    m_buckets.clear();
    m_queries.clear();
    g_current = m_previous;
    detail::g_slots = g_current ? &g_current->m_slots : nullptr;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("[Exception] no engine world exists");
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

void World::RegisterSlot(Object& obj) {
    uint32_t index;
    if (!m_freeSlots.empty()) {
        // A reused slot had its generation raised in ReleaseSlot, so ids of its former object do
        // not match the new one.
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        // Fresh slots start from a process-wide count so that a handle kept
        // from an earlier world never matches an object of this one.
        m_slots.push_back({nullptr, g_nextGeneration++});
        m_owned.emplace_back();
    }
    m_slots[index].object = &obj;
    obj.m_id = {index, m_slots[index].generation};
    obj.m_instanceId = g_nextInstanceId++;

    // Buckets go by the exact runtime type: an object of a derived class lands in a different
    // bucket from one of its base class.
    auto [it, fresh] = m_bucketByType.try_emplace(std::type_index(typeid(obj)), static_cast<uint32_t>(m_buckets.size()));
    if (fresh) {
        m_buckets.push_back({{}, dynamic_cast<Component*>(&obj) != nullptr});
        // Queries that exist already have not seen this type yet; listing it as unknown lets them
        // judge it later.
        for (auto& q : m_queries) q.unknown.push_back(it->second);
    }
    m_buckets[it->second].objects.push_back(&obj);  // the newest id: the end keeps the order
    if (m_slotBucket.size() < m_slots.size()) m_slotBucket.resize(m_slots.size());
    m_slotBucket[index] = it->second;
}

detail::TypeQuery& World::QueryFor(size_t typeIndex) const {
    if (typeIndex >= m_queries.size()) {
        m_queries.resize(typeIndex + 1);
        m_queryMade.resize(typeIndex + 1, false);
    }
    detail::TypeQuery& q = m_queries[typeIndex];
    if (!m_queryMade[typeIndex]) {
        m_queryMade[typeIndex] = true;
        // The first request for a query lists the buckets made so far; RegisterSlot adds those
        // that come later.
        for (uint32_t b = 0; b < m_buckets.size(); ++b) q.unknown.push_back(b);
    }
    return q;
}

void World::Register(std::unique_ptr<Object> obj) {
    RegisterSlot(*obj);
    // The index is read before the move, after which obj is null.
    uint32_t index = obj->m_id.index;
    m_owned[index] = std::move(obj);
}

// Frees the id but hands the object to the caller, who decides when it is destroyed. The result is
// null for an object that holds no slot.
std::unique_ptr<Object> World::ReleaseSlot(Object& obj) {
    // Systems are told first, while the object's id still resolves.
    for (auto& s : m_systems) s->OnObjectDestroyed(obj);
    uint32_t index = obj.m_id.index;
    if (index == 0 || index >= m_slots.size() || m_slots[index].object != &obj) return nullptr;
    auto& objects = m_buckets[m_slotBucket[index]].objects;
    // A binary search by instance id, which works because objects are appended in id order and
    // erasing keeps that order.
    auto it = std::lower_bound(objects.begin(), objects.end(), obj.m_instanceId,
                               [](const Object* o, int id) { return o->m_instanceId < id; });
    if (it != objects.end() && *it == &obj) objects.erase(it);
    m_slots[index].object = nullptr;
    // A handle made with generation 7 fails once the slot reads 8. When the counter overflows, 0
    // is skipped.
    if (++m_slots[index].generation == 0) m_slots[index].generation = 1;
    m_freeSlots.push_back(index);
    // Its member tasks unwind now, while the object's memory is still there for
    // their destructors; every handle to it already reads null.
    detail::CancelTasksOwnedBy(obj);
    return std::move(m_owned[index]);
}

size_t World::LiveObjectCount() const {
    size_t n = 0;
    for (const auto& s : m_slots)
        if (s.object) ++n;
    return n;
}

// ---- scenes --------------------------------------------------------------

int World::CreateScene(std::string name, int buildIndex) {
    int h = m_nextSceneHandle++;
    m_scenes.push_back({h, std::move(name), buildIndex, {}});
    return h;
}

std::vector<GameObject*>& World::RootList(int scene) {
    for (auto& s : m_scenes)
        if (s.handle == scene) return s.roots;
    // An object of an unloaded scene falls back to the active one.
    return RootList(m_activeScene ? m_activeScene : m_persistentScene);
}

void World::UnloadScene(int handle) {
    if (handle == m_persistentScene) return;
    // Told before any root goes, so systems can still look at the scene's objects.
    for (auto& sys : m_systems) sys->OnSceneUnloading(handle);
    for (GameObject* go : RootsOf(handle)) DestroyTree(*go);
    std::erase_if(m_scenes, [&](const SceneData& s) { return s.handle == handle; });
    // 0 stands for no active scene; new objects then go to the persistent scene until another is
    // made active.
    if (m_activeScene == handle) m_activeScene = 0;
}

Scene World::GetScene(int handle) const {
    for (const auto& s : m_scenes)
        if (s.handle == handle) return {s.handle, s.name, true, s.buildIndex};
    return {};
}

Scene World::GetActiveScene() const { return GetScene(m_activeScene); }

void World::SetActiveScene(int handle) { m_activeScene = handle; }

std::vector<int> World::LoadedScenes() const {
    std::vector<int> out;
    for (const auto& s : m_scenes) out.push_back(s.handle);
    return out;
}

std::vector<GameObject*> World::RootsOf(int handle) const {
    for (const auto& s : m_scenes)
        if (s.handle == handle) return s.roots;
    return {};
}

void World::RemoveRoot(GameObject& go) {
    // Looks through all scenes, so the caller need not know which one holds the object. An object
    // that is no root is left alone.
    for (auto& s : m_scenes) std::erase(s.roots, &go);
}

void World::AddRoot(GameObject& go, int scene, int index) {
    auto& roots = RootList(scene);
    go.m_scene = scene;
    // RootList may have fallen back to another scene, so the handle is taken from the scene whose
    // list was really chosen.
    for (auto& s : m_scenes)
        if (&s.roots == &roots) go.m_scene = s.handle;
    if (index < 0 || index >= static_cast<int>(roots.size()))
        roots.push_back(&go);
    else
        roots.insert(roots.begin() + index, &go);
}

void World::MoveToScene(GameObject& go, int sceneHandle) {
    // Only roots can change scene on their own; a child stays with its parent and the call does
    // nothing.
    if (go.transform().parent()) return;
    RemoveRoot(go);
    AddRoot(go, sceneHandle);
    std::function<void(GameObject&)> mark = [&](GameObject& g) {
        g.m_scene = go.m_scene;
        for (Transform* ch : g.transform().children()) mark(ch->gameObject());
    };
    mark(go);
}

void World::DontDestroyOnLoad(GameObject& go) {
    // Scenes hold whole trees, so asking for a child moves everything from its root down.
    GameObject* root = &go.transform().root().gameObject();
    MoveToScene(*root, m_persistentScene);
}

// ---- objects ---------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, bool rectTransform) {
    auto owned = std::make_unique<GameObject>();
    GameObject* go = owned.get();
    go->name = std::move(name);
    Register(std::move(owned));
    std::unique_ptr<Component> t;
    if (rectTransform && s_rectTransformFactory) t = s_rectTransformFactory();
    // Also covers a RectTransform request when no factory is set or the factory returns nothing.
    if (!t) t = std::make_unique<Transform>();
    // The raw pointer stays right after ownership moves on in Attach. It is set first because
    // AddRoot and Attach come after it with the object already in use.
    go->m_transform = static_cast<Transform*>(t.get());
    AddRoot(*go, m_activeScene ? m_activeScene : m_persistentScene);
    go->Attach(std::move(t), rectTransform ? "RectTransform" : "Transform");
    return go;
}

GameObject* World::Find(std::string_view name) const {
    if (name.empty()) return nullptr;
    if (name.find('/') != std::string_view::npos) {
        std::string_view first = name.substr(0, name.find('/'));
        std::string_view rest = name.substr(name.find('/') + 1);
        if (first.empty()) {  // "/A/B": A must be a root
            first = rest.substr(0, rest.find('/'));
            rest = rest.find('/') == std::string_view::npos ? std::string_view{} : rest.substr(rest.find('/') + 1);
        }
        for (const auto& s : m_scenes)
            for (GameObject* r : s.roots)
                if (r->activeInHierarchy() && r->name == first) {
                    if (rest.empty()) return r;
                    // Transform::Find walks through inactive objects as well, so the result is
                    // checked for being active. If it fails, the next root of the same name is
                    // tried.
                    Transform* t = r->transform().Find(rest);
                    if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
                }
        return nullptr;
    }
    // Depth first over every scene, active objects only.
    std::function<GameObject*(GameObject&)> walk = [&](GameObject& g) -> GameObject* {
        // Nothing below an inactive object can be active in the hierarchy, so the whole branch is
        // left out.
        if (!g.activeInHierarchy()) return nullptr;
        if (g.name == name) return &g;
        for (Transform* ch : g.transform().children())
            if (GameObject* f = walk(ch->gameObject())) return f;
        return nullptr;
    };
    for (const auto& s : m_scenes)
        for (GameObject* r : s.roots)
            if (GameObject* f = walk(*r)) return f;
    return nullptr;
}

void World::Destroy(Object* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) obj->m_destroyPending = true;
    // The queue keeps the id and not the pointer: an object destroyed before its turn resolves to
    // null and is passed over.
    m_destroyQueue.push_back({obj->GetId(), Time::time + std::max(0.f, delay)});
}

void World::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyTree(*go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        // The GameObject relies on its Transform for its whole life, so it goes only together with
        // the object.
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("[Exception] a Transform cannot be destroyed on its own");
            return;
        }
        DestroyComponentNow(*c);
    } else {
        FreeSlot(*obj);
    }
}

void World::ProcessDestroyQueue() {
    // Destructions requested from OnDestroy are carried out in the same pass.
    for (int guard = 0; guard < 64 && !m_destroyQueue.empty(); ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : m_destroyQueue) (p.time <= Time::time ? due : later).push_back(p);
        // What remains lies in the future; without this the loop would use up its rounds on it.
        if (due.empty()) break;
        // Put in place before anything is destroyed, so requests made by the hooks land in the
        // live queue and are seen in the next round.
        m_destroyQueue = std::move(later);
        for (auto& p : due)
            if (Object* o = detail::Resolve(p.id)) DestroyImmediate(o);
    }
    if (m_behavioursDirty) CompactBehaviours();
}

void World::DestroyComponentNow(Component& c) {
    // An object already destroyed, or one whose slot now holds another, is ignored.
    if (detail::Resolve(c.GetId()) != &c) return;
    GameObject& go = c.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        m_routines.StopAllOf(b);
        if (b->m_enableCalled) CallDisable(*b);
        if (b->m_awoken) Guard([&] { b->OnDestroy(); });
        // OnDisable and OnDestroy may have started routines since the first stop.
        m_routines.StopAllOf(b);
        if (b->m_listIndex >= 0) {
            // A hole and not an erase: a Run method may be walking this list by index, and
            // shifting the entries would make it skip one.
            m_behaviours[b->m_listIndex] = nullptr;
            b->m_listIndex = -1;
            m_behavioursDirty = true;
        }
    }
    auto it = std::find(go.m_components.begin(), go.m_components.end(), &c);
    if (it == go.m_components.end()) return;
    go.m_components.erase(it);
    FreeSlot(c);
}

void World::DestroyTree(GameObject& go) {
    if (detail::Resolve(go.GetId()) != &go) return;
    // Disable the whole subtree first, then tell every component it dies.
    if (go.m_activeInHierarchy) {
        bool self = go.m_activeSelf;
        // Switched off for a moment so that PropagateActive works out "inactive" for the subtree.
        // The object's own setting is put back afterwards.
        go.m_activeSelf = false;
        PropagateActive(go, go.transform().parent() ? go.transform().parent()->gameObject().activeInHierarchy() : true);
        go.m_activeSelf = self;
    }
    std::vector<GameObject*> order;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        order.push_back(&g);
        for (Transform* ch : g.transform().children()) collect(ch->gameObject());
    };
    collect(go);
    std::vector<ObjectId> ids;
    // Ids are kept because one object's OnDestroy may destroy another in the list; that one then
    // resolves to null.
    for (GameObject* g : order) ids.push_back(g->GetId());
    for (ObjectId id : ids) {
        auto* g = static_cast<GameObject*>(detail::Resolve(id));
        if (!g) continue;
        g->m_destroyPending = true;
        std::vector<Ref<Component>> comps(g->m_components.begin(), g->m_components.end());
        for (auto& ref : comps) {
            if (auto* b = dynamic_cast<Behaviour*>(ref.get())) {
                m_routines.StopAllOf(b);
                if (b->m_awoken) Guard([&] { b->OnDestroy(); });
                // OnDestroy may have destroyed the component itself, so the Ref is asked before
                // the pointer is used again.
                if (ref) m_routines.StopAllOf(b);
            }
        }
    }
    if (detail::Resolve(go.GetId()) != &go) return;
    order.clear();
    // The hooks may have added, moved or destroyed children, so the first list can no longer be
    // used.
    collect(go);
    // Detach from the parent or the scene, then free bottom-up.
    if (Transform* p = go.transform().parent()) {
        std::erase(p->m_children, &go.transform());
        go.transform().m_parent = nullptr;
        go.transform().MarkChanged();
    } else {
        RemoveRoot(go);
    }
    std::vector<std::unique_ptr<Object>> freed;
    // Parents stand before their children in order, so walking it backwards frees children first:
    // A with children B and C is freed as C, B, A.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        if (detail::Resolve(g->GetId()) != g) continue;
        g->transform().m_children.clear();
        for (auto cit = g->m_components.rbegin(); cit != g->m_components.rend(); ++cit) {
            Component* c = *cit;
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                if (b->m_listIndex >= 0) {
                    m_behaviours[b->m_listIndex] = nullptr;
                    b->m_listIndex = -1;
                    m_behavioursDirty = true;
                }
            }
            freed.push_back(ReleaseSlot(*c));
        }
        // Every slot of the object's components is free before the first of
        // them is destroyed; they go last added first.
        g->m_components.clear();
        for (auto& c : freed) c.reset();
        freed.clear();
        // The Transform has just been destroyed with the other components, so the pointer must not
        // outlive it.
        g->m_transform = nullptr;
        FreeSlot(*g);
    }
}

// ---- lifecycle -------------------------------------------------------------

namespace detail {
size_t NextQueryTypeIndex() {
    // Numbers start at 0 and have no gaps, which suits the vector that QueryFor indexes with them.
    static size_t next = 0;
    return next++;
}

size_t NextSystemTypeIndex() {
    static size_t next = 0;
    return next++;
}
}  // namespace detail

void World::OnComponentAdded(std::unique_ptr<Component> owned) {
    Component& c = *owned;
    Register(std::move(owned));
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        // Remembering the position lets destruction clear the entry without a search;
        // CompactBehaviours must keep it up to date.
        b->m_listIndex = static_cast<int>(m_behaviours.size());
        m_behaviours.push_back(b);
        // While hooks are held back, a tree is still being built and Awake would see it half done.
        // ActivateTree can make these calls afterwards.
        if (m_hookHold == 0 && c.gameObject().activeInHierarchy()) CallAwakeEnable(*b);
    }
}

// Awake runs once in a behaviour's life, OnEnable on each change to active and enabled, and Start
// is queued once for RunStarts. The flags are set before each hook, so a hook that leads back here
// does not run twice. After each hook the Ref tells whether the behaviour still exists.
void World::CallAwakeEnable(Behaviour& b) {
    Ref<Behaviour> ref(b);
    if (!b.m_awoken) {
        b.m_awoken = true;
        Guard([&] { b.Awake(); });
        if (!ref) return;
    }
    if (b.m_enabled && !b.m_enableCalled && b.gameObject().activeInHierarchy()) {
        b.m_enableCalled = true;
        Guard([&] { b.OnEnable(); });
        if (!ref) return;
    }
    if (!b.m_started && !b.m_startQueued) {
        b.m_startQueued = true;
        m_pendingStart.push_back(ref);
    }
}

void World::CallDisable(Behaviour& b) {
    // Cleared before the hook, so an OnDisable that switches things off again is not called a
    // second time.
    b.m_enableCalled = false;
    Guard([&] { b.OnDisable(); });
}

void World::ActivateTree(GameObject& root) {
    if (!root.activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (Component* c : g.m_components) comps.emplace_back(c);
        for (Transform* ch : g.transform().children()) collect(ch->gameObject());
    };
    // The components are gathered before any hook runs, as a hook may reshape the tree. Each is
    // then checked again for being alive and active.
    collect(root);
    for (auto& c : comps) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->gameObject().activeInHierarchy()) CallAwakeEnable(*b);
    }
}

void World::PropagateActive(GameObject& go, bool parentActive) {
    bool now = parentActive && go.m_activeSelf;
    // If this object's state does not change, nothing below it does either: activating a parent
    // leaves a child that is itself switched off, and its subtree, untouched.
    if (now == go.m_activeInHierarchy) {
        return;
    }
    go.m_activeInHierarchy = now;
    if (m_hookHold > 0) {  // a tree being built: its hooks run once it is complete
        for (Transform* ch : go.transform().children()) PropagateActive(ch->gameObject(), now);
        return;
    }
    if (now) {
        // Parents are told before children, each component in order.
        for (Component* c : std::vector<Component*>(go.m_components))
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                Ref<Behaviour> ref(b);
                // The hook of an earlier component may have switched the object off, so its state
                // is read again for each one.
                if (go.m_activeInHierarchy && ref) CallAwakeEnable(*b);
            }
    } else {
        for (Component* c : std::vector<Component*>(go.m_components))
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                m_routines.StopAllOf(b);
                if (b->m_enableCalled) CallDisable(*b);
            }
    }
    // Passes on the object's present flag and not now, because the hooks above may have changed
    // it. The copy guards against children being added or removed on the way.
    for (Transform* ch : std::vector<Transform*>(go.transform().children()))
        PropagateActive(ch->gameObject(), go.m_activeInHierarchy);
}

void World::OnBehaviourEnabledChanged(Behaviour& b) {
    // No hook is due in an inactive hierarchy; CallAwakeEnable reads m_enabled when the object
    // becomes active.
    if (!b.gameObject().activeInHierarchy()) return;
    if (b.m_enabled)
        CallAwakeEnable(b);
    else if (b.m_enableCalled)
        CallDisable(b);
}

void World::RunStarts() {
    // A Start may create behaviours whose own Start is then due in the same call. The limit of 16
    // rounds stops an endless chain, and the rest waits for the next call.
    for (int pass = 0; pass < 16 && !m_pendingStart.empty(); ++pass) {
        std::vector<Ref<Behaviour>> pending = std::move(m_pendingStart);
        m_pendingStart.clear();
        bool ranAny = false;
        for (auto& ref : pending) {
            Behaviour* b = ref.get();
            if (!b || b->m_started) continue;
            // A disabled behaviour goes back in the queue with m_startQueued still set, so
            // enabling it does not queue it twice.
            if (!b->isActiveAndEnabled()) {
                m_pendingStart.push_back(ref);
                continue;
            }
            b->m_started = true;
            b->m_startQueued = false;
            ranAny = true;
            Guard([&] { b->Start(); });
        }
        // If nothing ran, the queue holds only behaviours that are not active, and another round
        // would find the same ones.
        if (!ranAny) break;
    }
}

void World::RunFixedUpdates() {
    // The size is taken once, so behaviours added during the pass wait for the next one. The
    // second bound covers a list that shrinks meanwhile. Requiring m_started keeps these hooks
    // from running before Start.
    for (size_t i = 0, n = m_behaviours.size(); i < n && i < m_behaviours.size(); ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_started && b->isActiveAndEnabled()) Guard([&] { b->FixedUpdate(); });
    }
}

void World::RunUpdates() {
    for (size_t i = 0, n = m_behaviours.size(); i < n && i < m_behaviours.size(); ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_started && b->isActiveAndEnabled()) {
            Guard([b] { b->Update(); });
        }
    }
}

void World::RunLateUpdates() {
    for (size_t i = 0, n = m_behaviours.size(); i < n && i < m_behaviours.size(); ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_started && b->isActiveAndEnabled()) Guard([&] { b->LateUpdate(); });
    }
}

void World::BroadcastFocus(bool hasFocus) {
    // Unlike the update passes, this reads the size afresh, so behaviours added by a hook are
    // reached too, and Start need not have run.
    for (size_t i = 0; i < m_behaviours.size(); ++i)
        if (Behaviour* b = m_behaviours[i]; b && b->isActiveAndEnabled())
            Guard([&] { b->OnApplicationFocus(hasFocus); });
}

void World::BroadcastPause(bool paused) {
    for (size_t i = 0; i < m_behaviours.size(); ++i)
        if (Behaviour* b = m_behaviours[i]; b && b->isActiveAndEnabled())
            Guard([&] { b->OnApplicationPause(paused); });
}

void World::BroadcastQuit() {
    // Disabled and inactive behaviours are told as well, provided Awake has run.
    for (size_t i = 0; i < m_behaviours.size(); ++i)
        if (Behaviour* b = m_behaviours[i]; b && b->m_awoken) Guard([&] { b->OnApplicationQuit(); });
}

// Moves the live entries forward in their old order and renumbers them: A, hole, B becomes A, B
// with B at index 1. Positions shift, so it must not run inside a walk over the list.
void World::CompactBehaviours() {
    size_t w = 0;
    for (size_t r = 0; r < m_behaviours.size(); ++r) {
        if (Behaviour* b = m_behaviours[r]) {
            b->m_listIndex = static_cast<int>(w);
            m_behaviours[w++] = b;
        }
    }
    m_behaviours.resize(w);
    m_behavioursDirty = false;
}

// ---- shorthands --------------------------------------------------------------

void Destroy(Object* obj, float delay) { World::Current().Destroy(obj, delay); }
// Needs a World even for a null obj, because Current throws std::logic_error when none exists.
void DestroyImmediate(Object* obj) { World::Current().DestroyImmediate(obj); }
void DontDestroyOnLoad(GameObject& go) { World::Current().DontDestroyOnLoad(go); }

}  // namespace engine
