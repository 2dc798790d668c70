#pragma once
// An object template: an immutable JSON object tree, instantiated into live
// objects. Each node:
//   { "name": "btn_check", "active": true, "layer": 0, "tag": "Untagged",
//     "transform": { "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z] },
//     "rect": { ... RectTransform fields ... },          (instead of "transform": a UI object)
//     "components": [ { "type": "SpriteRenderer", ...fields }, ... ],
//     "children": [ ...nodes ] }
// References between objects are path texts relative to the template root
// ("" the root, "Stage/btn_check" a descendant; "path:Type" picks a component).
#include <functional>
#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Math.h"

namespace engine {

class Template {
public:
    Template(std::string name, std::string file, Json root);

    const std::string& name() const { return m_name; }
    const std::string& file() const { return m_file; }
    const Json& root() const { return m_root; }

    /// Builds the tree under `parent` (null: the active scene's root), then runs
    /// the hooks of its active components. The root is named after the
    /// template followed by "(Clone)" unless `keepName`.
    GameObject* Instantiate(Transform* parent = nullptr, bool keepName = false) const;
    GameObject* Instantiate(Vector3 position, Vector3 euler, Transform* parent = nullptr) const;

    /// Reads a template from a file; on a parse error logs one line naming the
    /// file and returns null.
    static std::shared_ptr<const Template> FromFile(const std::string& path, const std::string& name);

private:
    /// Builds and wires the tree with its hooks held, places the root, then runs the hooks.
    GameObject* Build(Transform* parent, bool keepName, const std::function<void(GameObject&)>& place) const;

    std::string m_name;
    std::string m_file;
    Json m_root;
};

/// Builds without running hooks; the caller resolves and activates.
class LoadContext;
GameObject* BuildNode(const Json& node, LoadContext& ctx, const std::string& pointer, Transform* parent,
                      int sceneHandle);


}  // namespace engine
