/*
 * Turns JSON values into engine types and paths into objects while a tree is loaded. A reader that
 * reports through Error then returns the caller's fallback, so one bad value need not stop the
 * load. References wait in a queue until ResolveAll, which must run once the tree exists because
 * FindObject searches it.
 */
#include "platform/LoadContext.h"

#include "platform/Debug.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace engine {

void LoadContext::Error(const std::string& message) const {
    ++m_errors;
    Debug::LogError("[Resources] " + m_file + ": " + (m_path.empty() ? "/" : m_path) + ": " + message);
}

Vector3 LoadContext::ReadVector3(const Json& j, Vector3 fallback) const {
    if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) {
        // A missing or non-numeric third element gives z = 0, not the fallback's z. The object
        // form below does keep the fallback for absent keys: {"x": 5} with fallback (1, 2, 3)
        // gives (5, 2, 3).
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
        // Channels are taken as they stand, on a scale where 1 is full, and a missing fourth
        // element means opaque.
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
        // For "A/B" this is "A"; without a slash, substr up to npos yields the whole path.
        std::string first = path.substr(0, slash);
        for (GameObject* r : World::Current().RootsOf(m_root->sceneHandle())) {
            if (r->name != first) continue;
            if (slash == std::string::npos) return r;
            // Roots may share a name, so a miss under one of them moves on to the next.
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
    }
    return nullptr;
}

void LoadContext::ResolveAll() {
    // The queue is moved out first, so a fixup that adds another cannot invalidate the loop; the
    // addition waits for the next call. Fixups hold the addresses of their targets, which must not
    // have moved since Reference was called.
    auto fixups = std::move(m_fixups);
    m_fixups.clear();
    for (auto& f : fixups) f();
}

}  // namespace engine
