#include "platform/Template.h"

#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace engine {

Template::Template(std::string name, std::string file, Json root)
    : m_name(std::move(name)), m_file(std::move(file)), m_root(std::move(root)) {}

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

GameObject* BuildNode(const Json& node, LoadContext& ctx, const std::string& pointer, Transform* parent,
                      int sceneHandle) {
    ctx.SetPath(pointer.empty() ? "/" : pointer);
    if (!node.is_object()) {
        ctx.Error("an object must be a JSON object");
        return nullptr;
    }
    World& w = World::Current();
    std::string name = ctx.Get<std::string>(node, "name", "GameObject");
    bool rect = node.contains("rect");
    GameObject* go = w.CreateGameObject(name, rect);
    if (parent) {
        go->transform().SetParent(parent, false);
    } else if (sceneHandle) {
        w.MoveToScene(*go, sceneHandle);
    }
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
                Component* raw = comp.get();
                go->Attach(std::move(comp), type);
                try {
                    raw->Load(c, ctx);
                } catch (const std::exception& e) {
                    ctx.SetPath(cpath);
                    ctx.Error(e.what());
                }
            }
        }
    }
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
        World::HookHold hold(w);
        LoadContext ctx(m_file, nullptr);
        root = BuildNode(m_root, ctx, "", parent, 0);
        if (!root) return nullptr;
        if (!keepName) root->name = m_name + "(Clone)";
        if (place) place(*root);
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

// ---- LoadContext -------------------------------------------------------------

void LoadContext::Error(const std::string& message) const {
    ++m_errors;
    Debug::LogError("[Resources] " + m_file + ": " + (m_path.empty() ? "/" : m_path) + ": " + message);
}

Vector3 LoadContext::ReadVector3(const Json& j, Vector3 fallback) const {
    if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
        return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 && j[2].is_number() ? j[2].get<float>() : 0.f};
    }
    if (j.is_object()) return {j.value("x", fallback.x), j.value("y", fallback.y), j.value("z", fallback.z)};
    Error("expected a vector [x, y, z]");
    return fallback;
}

Vector2 LoadContext::ReadVector2(const Json& j, Vector2 fallback) const {
    Vector3 v = ReadVector3(j, {fallback.x, fallback.y, 0});
    return {v.x, v.y};
}

Color LoadContext::ReadColor(const Json& j, Color fallback) const {
    if (j.is_string()) {
        Color c;
        const std::string& text = j.get_ref<const std::string&>();
        if (TryParseHtmlString(text, c)) return c;
        // Built up in steps: g++ 12 at -O3 sees an overlap that cannot happen in
        // "'" + std::string&& (a -Wrestrict false positive) and stops a Release build.
        std::string message = "'";
        message += text;
        message += "' is not a colour";
        Error(message);
        return fallback;
    }
    if (j.is_array() && j.size() >= 3) {
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
    }
    Error("expected a colour \"#RRGGBB\" or [r, g, b, a]");
    return fallback;
}

GameObject* LoadContext::FindObject(const std::string& path) const {
    if (path.empty() || path == ".") return m_root;
    if (!m_root) return nullptr;
    if (Transform* t = m_root->transform().Find(path)) return &t->gameObject();
    // In a scene the first name is a root object.
    if (m_root->transform().parent() == nullptr) {
        auto slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : World::Current().RootsOf(m_root->sceneHandle())) {
            if (r->name != first) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
    }
    return nullptr;
}

void LoadContext::ResolveAll() {
    auto fixups = std::move(m_fixups);
    m_fixups.clear();
    for (auto& f : fixups) f();
}

// ---- registry ----------------------------------------------------------------

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

Component* ComponentRegistry::Create(std::string_view name, GameObject& go) {
    auto c = Make(name);
    if (!c) return nullptr;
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
