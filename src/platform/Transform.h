#pragma once
// Position, rotation and scale in a parent-child hierarchy with sibling order.
// The game is 2D: rotation about z turns, rotation of 180 degrees about x or y
// mirrors, which is what an orthographic camera shows of those rotations.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

/// 2D affine map with a depth: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2D Inverse() const;
    static Affine2D TRS(Vector2 t, float degrees, Vector2 s);
};

class Transform : public Component {
public:
    ~Transform() override;

    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    Vector3 localEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vector3 e);
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 e);
    Vector3 lossyScale() const;

    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(Vector3 eulerDelta) { SetLocalEulerAngles(m_localEuler + eulerDelta); }

    /// Local to world map of this transform; kept until this transform or a
    /// parent changes, so asking every frame costs a walk up the parents.
    Affine2D LocalToWorld() const;

    /// The clock reading of the latest change of this transform's own pose or
    /// parent. Every change gets a new, larger reading from one clock.
    uint64_t localChangeStamp() const { return m_changeStamp; }
    /// The latest change of this transform or of any parent: whatever was
    /// worked out from the world pose while this read S is still right while
    /// it reads S. (Main thread only, as every transform.)
    uint64_t changeStamp() const {
        uint64_t s = m_changeStamp;
        for (const Transform* t = m_parent; t; t = t->m_parent) s = t->m_changeStamp > s ? t->m_changeStamp : s;
        return s;
    }
    Vector2 TransformPoint(Vector2 p) const { return LocalToWorld().Apply(p); }
    Vector2 InverseTransformPoint(Vector2 p) const { return LocalToWorld().Inverse().Apply(p); }

    Transform* parent() const { return m_parent; }
    /// Moves under a new parent (null: to the root of the object's scene), at
    /// the end of its children. With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    bool IsChildOf(const Transform& other) const;

    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_children; }
    /// Child by name, or by a path of names separated by '/'. Inactive children too.
    Transform* Find(std::string_view path) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// The path of names from the root, separated by '/'.
    std::string GetPath() const;

    void Load(const Json& data, LoadContext& ctx) override;

protected:
    /// Called after the parent changed; RectTransform recomputes its layout.
    virtual void OnParentChanged() {}

private:
    friend class World;
    friend class GameObject;
    static inline uint64_t s_changeClock = 0;
    void MarkChanged() { m_changeStamp = ++s_changeClock; }

    uint64_t m_changeStamp = ++s_changeClock;
    mutable uint64_t m_worldStamp = 0;  // changeStamp() when m_world was worked out
    mutable Affine2D m_world;
    Vector3 m_localPosition{};
    Vector3 m_localEuler{};
    Vector3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

}  // namespace engine
