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

}  // namespace engine
