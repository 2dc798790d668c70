#pragma once
// What a component's Load() sees while a template or scene is built: the
// file and the path inside it (for error lines), typed readers, and deferred
// references that are resolved once the whole tree exists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class LoadContext {
public:
    LoadContext(std::string file, GameObject* root) : m_file(std::move(file)), m_root(root) {}

    const std::string& file() const { return m_file; }
    /// The JSON pointer of what is being read ("/children/2/components/0").
    const std::string& path() const { return m_path; }
    void SetPath(std::string p) { m_path = std::move(p); }
    GameObject* root() const { return m_root; }
    void SetRoot(GameObject* root) { m_root = root; }

    /// One error line naming the file and the path inside it.
    void Error(const std::string& message) const;
    int errorCount() const { return m_errors; }

    Vector3 ReadVector3(const Json& j, Vector3 fallback) const;
    Vector2 ReadVector2(const Json& j, Vector2 fallback) const;
    Color ReadColor(const Json& j, Color fallback) const;

    template <class T>
    T Get(const Json& data, const char* key, T fallback) const {
        auto it = data.find(key);
        if (it == data.end() || it->is_null()) return fallback;
        try {
            return it->template get<T>();
        } catch (const std::exception&) {
            Error(std::string("field '") + key + "' has the wrong type");
            return fallback;
        }
    }

    /// The object at a path inside this template: "" or "." is the root, "A/B"
    /// a descendant of the root.
    GameObject* FindObject(const std::string& path) const;

    /// Resolves later: the object at `path`, or its component of type T.
    template <class T>
    void Reference(const Json& j, Ref<T>& out) {
        if (j.is_null()) return;
        if (!j.is_string()) {
            Error("a reference must be a path text");
            return;
        }
        std::string p = j.get<std::string>();
        std::string where = m_path;
        Ref<T>* target = &out;
        m_fixups.push_back([this, p, where, target] {
            std::string saved = m_path;
            m_path = where;
            *target = Ref<T>(Resolve<T>(p));
            m_path = saved;
        });
    }
    template <class T>
    void ReferenceList(const Json& j, std::vector<Ref<T>>& out) {
        if (!j.is_array()) {
            if (!j.is_null()) Error("a reference list must be an array");
            return;
        }
        out.assign(j.size(), Ref<T>());
        for (size_t i = 0; i < j.size(); ++i) Reference(j[i], out[i]);
    }

    /// Runs the deferred references (the template builder calls it).
    void ResolveAll();

private:
    template <class T>
    T* Resolve(const std::string& p) {
        std::string objPath = p;
        std::string typeName;
        if (auto colon = p.rfind(':'); colon != std::string::npos) {
            objPath = p.substr(0, colon);
            typeName = p.substr(colon + 1);
        }
        GameObject* go = FindObject(objPath);
        if (!go) {
            Error("dangling reference '" + p + "'");
            return nullptr;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            return go;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return &go->transform();
        } else {
            T* found = nullptr;
            for (Component* c : go->components()) {
                if (!typeName.empty() && c->TypeName() != typeName) continue;
                if (auto* t = dynamic_cast<T*>(c)) {
                    found = t;
                    break;
                }
            }
            if (!found) Error("reference '" + p + "' names an object without that component");
            return found;
        }
    }

    std::string m_file;
    std::string m_path;
    GameObject* m_root;
    mutable int m_errors = 0;
    std::vector<std::function<void()>> m_fixups;
};

}  // namespace engine
