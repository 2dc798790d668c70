/*
 * Turns a JSON object tree into live game objects, either in one call or a slice at a time. Both
 * ways build a single node with BuildObject and differ in the walk: BuildNode recurses, while
 * SlicedInstantiation keeps a stack of pending nodes between calls of Step. Either way hooks are
 * held while objects are built, references are resolved after the last object exists, and
 * activation comes last. One LoadContext per tree carries the root, the references and the path
 * that errors are reported under.
 */
#include "platform/Template.h"

#include "platform/Application.h"
#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/TemplateSlices.h"
#include "platform/World.h"

namespace engine {

Template::Template(std::string name, std::string file, Json root)
    : m_name(std::move(name)), m_file(std::move(file)), m_root(std::move(root)) {}

// Returns null for an unreadable file without logging here; text that does not parse or is not an
// object is logged and also gives null.
std::shared_ptr<const Template> Template::FromFile(const std::string& path, const std::string& name) {
    const auto text = Resources::ReadFile(path);
    if (!text) return nullptr;
    try {
        Json j = ParseJsonWithin(*text, kContentLimits);
        if (!j.is_object()) {
            Debug::LogError("[Resources] " + path + ": /: a template must be a JSON object");
            return nullptr;
        }
        return std::make_shared<const Template>(name, path, std::move(j));
    } catch (const std::exception& e) {
        Debug::LogError("[Resources] " + path + ": does not parse: " + e.what());
        return nullptr;
    }
}

namespace {

/// One object of a tree with its transform and components; its children are the caller's.
GameObject* BuildObject(const Json& node, LoadContext& ctx, const std::string& pointer, Transform* parent,
                        int sceneHandle) {
    // The path set here is what later errors are reported under, so it is set again before each
    // part is read. The tree's root has an empty pointer and shows as "/"; a nested part reads
    // like "/children/2/components/0".
    ctx.SetPath(pointer.empty() ? "/" : pointer);
    if (!node.is_object()) {
        ctx.Error("an object must be a JSON object");
        return nullptr;
    }
    World& w = World::Current();
    std::string name = ctx.Get<std::string>(node, "name", "GameObject");
    bool rect = node.contains("rect");
    GameObject* go = w.CreateGameObject(name, rect);
    // A parent takes precedence over the scene handle, so a handle passed down to children has no
    // effect on them; 0 leaves a parentless object where it was created.
    if (parent) {
        go->transform().SetParent(parent, false);
    } else if (sceneHandle) {
        w.MoveToScene(*go, sceneHandle);
    }
    // Only the first object built through a context becomes its root; the descendants find one
    // already set.
    if (!ctx.root()) ctx.SetRoot(go);
    go->layer = ctx.Get<int>(node, "layer", 0);
    go->tag = ctx.Get<std::string>(node, "tag", "Untagged");
    if (!ctx.Get<bool>(node, "active", true)) go->SetActive(false);

    const char* tkey = rect ? "rect" : "transform";
    if (node.contains(tkey)) {
        ctx.SetPath(pointer + "/" + tkey);
        try {
            go->transform().Load(node[tkey], ctx);
        } catch (const std::exception& e) {
            ctx.Error(e.what());
        }
    }
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            ctx.SetPath(pointer + "/components");
            ctx.Error("components must be an array");
        } else {
            auto& registry = ComponentRegistry::Instance();
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& c = (*it)[i];
                std::string cpath = pointer + "/components/" + std::to_string(i);
                ctx.SetPath(cpath);
                std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
                if (type.empty()) {
                    ctx.Error("a component needs a \"type\"");
                    continue;
                }
                auto comp = registry.Make(type);
                if (!comp) {
                    ctx.Error("unknown component type '" + type + "'");
                    continue;
                }
                // The move into Attach empties `comp`, so the raw pointer is kept for Load. A
                // component whose Load throws stays attached, and the loop goes on with the next
                // one.
                Component* raw = comp.get();
                go->Attach(std::move(comp), type);
                try {
                    raw->Load(c, ctx);
                } catch (const std::exception& e) {
                    // Load shares the context and may have moved the path to something deeper; the
                    // error should name this component.
                    ctx.SetPath(cpath);
                    ctx.Error(e.what());
                }
            }
        }
    }
    return go;
}

}  // namespace

// Depth first, parent before children. A child that is not an object is reported and skipped, and
// its siblings are still built.
GameObject* BuildNode(const Json& node, LoadContext& ctx, const std::string& pointer, Transform* parent,
                      int sceneHandle) {
    GameObject* go = BuildObject(node, ctx, pointer, parent, sceneHandle);
    if (!go) return nullptr;
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i)
            BuildNode((*it)[i], ctx, pointer + "/children/" + std::to_string(i), &go->transform(), sceneHandle);
    }
    return go;
}

GameObject* Template::Build(Transform* parent, bool keepName, const std::function<void(GameObject&)>& place) const {
    World& w = World::Current();
    GameObject* root = nullptr;
    {
        // The hold lasts to the end of this block, so no hook sees a half-built tree; ActivateTree
        // must stay outside it.
        World::HookHold hold(w);
        LoadContext ctx(m_file, nullptr);
        root = BuildNode(m_root, ctx, "", parent, 0);
        if (!root) return nullptr;
        if (!keepName) root->name = m_name + "(Clone)";
        if (place) place(*root);
        // A reference may name an object that comes later in the tree, so none is resolved until
        // all of them exist.
        ctx.ResolveAll();
    }
    w.ActivateTree(*root);
    return root;
}

GameObject* Template::Instantiate(Transform* parent, bool keepName) const { return Build(parent, keepName, nullptr); }

GameObject* Template::Instantiate(Vector3 position, Vector3 euler, Transform* parent) const {
    return Build(parent, false, [&](GameObject& root) {
        root.transform().SetPosition(position);
        root.transform().SetEulerAngles(euler);
    });
}

// ---- sliced instantiation -------------------------------------------------------------------

SlicedInstantiation::SlicedInstantiation(std::shared_ptr<const Template> tmpl, Transform* parent,
                                         std::function<void(GameObject&)> place)
    : m_template(std::move(tmpl)),
      m_parent(parent),
      m_hadParent(parent != nullptr),
      m_place(std::move(place)),
      m_ctx(m_template ? m_template->file() : std::string(), nullptr) {
    if (!m_template) {
        m_done = true;
        return;
    }
    // Pending nodes point into the template's JSON; m_template shares ownership of it and so keeps
    // those pointers valid between slices.
    m_stack.push_back({&m_template->root(), "", m_parent});
}

SlicedInstantiation::~SlicedInstantiation() {
    // Cut short (its routine stopped): the half-built tree is nobody's and must not stay hidden.
    if (!m_done && World::CurrentOrNull() && m_root) Destroy(m_root.get());
}

bool SlicedInstantiation::Step(double seconds, int objects) {
    if (m_done) return true;
    // A parent or root destroyed meanwhile took what was built with it.
    if ((m_hadParent && !m_parent) || (m_started && !m_root)) {
        // m_hadParent tells a parent that was destroyed from one that was null from the start,
        // which is a normal build.
        m_stack.clear();
        m_root = Ref<GameObject>();
        m_done = true;
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int built = 0;
    {
        World::HookHold hold(World::Current());
        while (!m_stack.empty()) {
            // At least one object is built per call, so every call makes progress. Counted with 48
            // per slice, a tree of 100 objects takes 48, 48 and 4. The timed limit is checked
            // between objects, so the last one may overrun it.
            if (built > 0 && (seconds > 0 ? std::chrono::duration<double>(Clock::now() - start).count() >= seconds
                                          : built >= objects))
                break;
            Pending p = std::move(m_stack.back());
            m_stack.pop_back();
            Transform* parent = p.parent.get();
            // A part of the tree destroyed meanwhile: nothing is left to hang its children on.
            if (m_started && !parent) continue;
            GameObject* go = BuildObject(*p.node, m_ctx, p.pointer, parent, 0);
            ++built;
            if (!m_started) {
                m_started = true;
                if (!go) {
                    m_stack.clear();
                    m_done = true;
                    return true;
                }
                m_root = go;
                go->name = m_template->name() + "(Clone)";
                // Held inactive until complete: nothing of it updates, draws or is found meanwhile.
                m_rootActive = go->activeSelf();
                go->SetActive(false);
            }
            if (!go) continue;
            // Pushed last to first, because the stack pops from its end: child 0 and its whole
            // subtree are built before child 1, the same order as BuildNode.
            if (auto it = p.node->find("children"); it != p.node->end() && it->is_array())
                for (size_t i = it->size(); i-- > 0;)
                    m_stack.push_back({&(*it)[i], p.pointer + "/children/" + std::to_string(i), &go->transform()});
        }
    }
    // Runs after the slice's hold has ended, in the same call that built the last object.
    if (m_stack.empty()) Finish();
    return m_done;
}

void SlicedInstantiation::Finish() {
    GameObject* root = m_root.get();
    {
        World::HookHold hold(World::Current());
        if (m_place) m_place(*root);
        m_ctx.ResolveAll();
    }
    // From here the destructor leaves the tree alone and result() returns the root, already while
    // the hooks below run.
    m_done = true;
    // Activating the complete tree runs its hooks parents first, as Instantiate does.
    if (m_rootActive) root->SetActive(true);
}

Routine InstantiateOverFrames(std::shared_ptr<const Template> tmpl, Transform* parent, Ref<GameObject>& out,
                              std::function<void(GameObject&)> place) {
    // `out` is a reference and must outlive the routine. It stays null during the build, and a
    // tree that fits one slice is finished without waiting for a frame.
    out = Ref<GameObject>();
    if (!tmpl) co_return;
    SlicedInstantiation build(std::move(tmpl), parent, std::move(place));
    // Headless slices are counted, so a run on the simulated clock keeps its frames.
    const double budget = Application::isHeadless ? 0.0 : SlicedInstantiation::kSliceSeconds;
    while (!build.Step(budget)) co_await NextFrame{};
    out = Ref<GameObject>(build.result());
}

}  // namespace engine
