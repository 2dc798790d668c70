/*
 * Keeps a pose as local position, Euler angles and scale, and works out the world pose from the
 * chain of parents on demand. A local setter that sees a different value gives the transform a new
 * clock reading, and LocalToWorld rebuilds its cached map when the latest reading on the way up to
 * the root has moved. The world setters convert through the parent and end in the local setters.
 * Child order lives in the parent's list, or in the World's root lists for a transform without a
 * parent, so reparenting needs a current World.
 */
#include "platform/Transform.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"

namespace engine {

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    // A map squashed flat, such as one with a scale of 0 on one axis, has no inverse. The identity
    // comes back instead of infinities.
    if (std::fabs(det) < 1e-12f) return {};
    float id = 1.f / det;
    Affine2D r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // The old translation, run through the new linear part and negated, so r.a to r.d must be
    // filled first. Scale 2 with tx 10 gives r.a 0.5 and r.tx -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine2D Affine2D::TRS(Vector2 t, float degrees, Vector2 s) {
    float rad = degrees * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Scale acts before rotation: at 90 degrees with scale (2, 1) the point (1, 0) lands at about
    // (0, 2), then t is added.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

Transform::~Transform() = default;

// Writing the value a transform already has is no change: layouts and
// animations write the same pose every frame, and whatever depends on the pose
// need not be worked out again for that.
void Transform::SetLocalPosition(Vector3 p) {
    if (p == m_localPosition) return;
    m_localPosition = p;
    MarkChanged();
}
void Transform::SetLocalEulerAngles(Vector3 e) {
    if (e == m_localEuler) return;
    m_localEuler = e;
    MarkChanged();
}
void Transform::SetLocalScale(Vector3 s) {
    if (s == m_localScale) return;
    m_localScale = s;
    MarkChanged();
}

namespace {
// A turn about x or y seen through an orthographic camera squashes the other axis.
Vector2 ProjectedScale(const Vector3& scale, const Vector3& euler) {
    float sx = scale.x * std::cos(euler.y * Mathf::Deg2Rad);
    float sy = scale.y * std::cos(euler.x * Mathf::Deg2Rad);
    // The float cosine of 90 degrees is not quite 0. Snapping makes an edge-on object exactly flat
    // instead of leaving a tiny, perhaps negative, scale.
    auto snap = [](float v) { return std::fabs(v) < 1e-6f ? 0.f : v; };
    return {snap(sx), snap(sy)};
}
}  // namespace

Affine2D Transform::LocalToWorld() const {
    const uint64_t stamp = changeStamp();
    // The clock hands out 1 first and m_worldStamp starts at 0, so the first call always computes.
    if (stamp == m_worldStamp) return m_world;
    Affine2D local = Affine2D::TRS({m_localPosition.x, m_localPosition.y}, m_localEuler.z,
                                   ProjectedScale(m_localScale, m_localEuler));
    // The parent's map stands on the left because the local map must act on a point first. The
    // recursion refreshes the parents' caches on the way.
    m_world = m_parent ? m_parent->LocalToWorld() * local : local;
    m_worldStamp = stamp;
    return m_world;
}

Vector3 Transform::position() const {
    Vector2 p = m_parent ? m_parent->LocalToWorld().Apply({m_localPosition.x, m_localPosition.y})
                         : Vector2{m_localPosition.x, m_localPosition.y};
    float z = m_localPosition.z;
    // Depth is a plain sum, untouched by the parents' rotation or scale: a child at -1 under a
    // parent at 5 is at 4.
    for (Transform* t = m_parent; t; t = t->m_parent) z += t->m_localPosition.z;
    return {p.x, p.y, z};
}

void Transform::SetPosition(Vector3 p) {
    if (!m_parent) {
        SetLocalPosition(p);
        return;
    }
    Vector2 local = m_parent->LocalToWorld().Inverse().Apply({p.x, p.y});
    float pz = m_parent->position().z;
    SetLocalPosition({local.x, local.y, p.z - pz});
}

Vector3 Transform::eulerAngles() const {
    Vector3 e = m_localEuler;
    // Angles are added per axis, not composed as rotations, then wrapped: -90 reads as 270 and 450
    // as 90.
    for (Transform* t = m_parent; t; t = t->m_parent) e += t->m_localEuler;
    auto wrap = [](float a) {
        a = std::fmod(a, 360.f);
        return a < 0 ? a + 360.f : a;
    };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

void Transform::SetEulerAngles(Vector3 e) {
    Vector3 parentE = m_parent ? m_parent->eulerAngles() : Vector3{};
    // The difference is stored unwrapped: a world angle of 10 under a parent at 350 stores -340,
    // which eulerAngles reads back as 10.
    SetLocalEulerAngles(e - parentE);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    for (Transform* t = m_parent; t; t = t->m_parent) s = Vector3::Scale(s, t->m_localScale);
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == this) return;
    for (Transform* t = parent; t; t = t->m_parent)
        if (t == this) return;  // would make a cycle
    if (parent == m_parent && parent) {
        SetAsLastSibling();
        return;
    }
    // The world pose must be read before the links change, since all three getters walk m_parent.
    Vector3 worldPos = position();
    Vector3 worldEuler = eulerAngles();
    Vector3 worldScale = lossyScale();
    World& w = World::Current();
    GameObject& go = gameObject();
    if (m_parent) {
        std::erase(m_parent->m_children, this);
    } else {
        w.RemoveRoot(go);
    }
    m_parent = parent;
    // The new parents may carry older readings than the cached map, so the move itself needs a
    // fresh one or LocalToWorld could return the old pose.
    MarkChanged();
    if (parent) {
        parent->m_children.push_back(this);
        std::function<void(Transform&, int)> mark = [&](Transform& t, int scene) {
            t.gameObject().m_scene = scene;
            for (Transform* ch : t.m_children) mark(*ch, scene);
        };
        mark(*this, parent->gameObject().m_scene);
    } else {
        w.AddRoot(go, go.m_scene);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // A world scale of 3 under a parent scale of 2 becomes 1.5 locally. Where the parent's
        // scale is about 0, the world value is kept undivided.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    OnParentChanged();
    // Comes last because it can run enable and disable hooks, which then find the new parent and
    // pose in place.
    w.PropagateActive(go, parent ? parent->gameObject().activeInHierarchy() : true);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("[Exception] Transform child out of bounds");
    return m_children[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        // Takes the first child of a matching name and does not go back to try a later namesake.
        // An empty path gives null; a trailing slash is ignored.
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* ch : cur->m_children)
            if (ch->gameObject().name == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : std::vector<Transform*>{};
    if (m_parent) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == this) return static_cast<int>(i);
        return 0;
    }
    auto roots = World::Current().RootsOf(gameObject().m_scene);
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == &gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (m_parent) {
        auto& list = m_parent->m_children;
        std::erase(list, this);
        // The index counts the siblings without this one, as it was just taken out: in A, B, C
        // moving A to 2 gives B, C, A.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
        return;
    }
    World& w = World::Current();
    w.RemoveRoot(gameObject());
    // AddRoot reads a negative index as "append", so it is raised to 0 here to mean the front, as
    // it does among children.
    w.AddRoot(gameObject(), gameObject().m_scene, std::max(0, index));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

std::string Transform::GetPath() const {
    std::string path = gameObject().name;
    for (Transform* t = m_parent; t; t = t->m_parent) path = t->gameObject().name + "/" + path;
    return path;
}

void Transform::Load(const Json& data, LoadContext& ctx) {
    // A key that is absent leaves its value alone. The fields are written directly, so one
    // MarkChanged covers all three.
    if (data.contains("position")) m_localPosition = ctx.ReadVector3(data["position"], m_localPosition);
    if (data.contains("rotation")) m_localEuler = ctx.ReadVector3(data["rotation"], m_localEuler);
    if (data.contains("scale")) m_localScale = ctx.ReadVector3(data["scale"], m_localScale);
    MarkChanged();
}

}  // namespace engine
