#pragma once
// 2D colliders. A collider takes part in queries and contacts while it is
// enabled and its object is active; its shape follows the transform's world
// position, rotation and scale (mirroring included) at every fixed step and
// before every query. Contacts need a Rigidbody2D on at least one side (see
// Rigidbody2D.h for the rules).
//
// Template fields: "isTrigger", "enabled", "offset": [x, y]; BoxCollider2D
// "size": [w, h]; CircleCollider2D "radius"; PolygonCollider2D
// "points": [[x, y], ...] (any simple outline; concave ones are split).
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace engine {

class Rigidbody2D;
class PhysicsSystem;
namespace detail {
struct ColliderGeometry;
struct LocalShape;
}  // namespace detail

class Collider2D : public Behaviour {
public:
    Collider2D();
    ~Collider2D() override;

    /// Triggers report OnTrigger* messages and never collision messages.
    bool isTrigger = false;
    /// Centre of the shape in the object's local space.
    Vector2 offset{};

    /// The Rigidbody2D on this object or the nearest ancestor, or null.
    Rigidbody2D* attachedRigidbody() const;
    // These three look at the shape as it is now (with Physics2D::autoSyncTransforms,
    // else as of the last synchronisation); a disabled collider has none.
    /// World-space bounds; empty size when it has no area.
    Rect bounds() const;
    /// Whether the world point lies inside the shape.
    bool OverlapPoint(Vector2 worldPoint) const;
    /// Whether the two shapes overlap (whether or not their pair reports contacts).
    bool IsTouching(const Collider2D& other) const;
    /// The layer of its object.
    int layer() const;

    void OnEnable() final;
    void OnDisable() final;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    /// The shape in local space, offset included.
    virtual void BuildLocalShape(detail::LocalShape& out) const = 0;
    /// True when a field that defines the shape differs from the last build.
    virtual bool ShapeFieldsChanged() const = 0;
    /// Remembers the fields the shape was just built from.
    virtual void RememberShapeFields() = 0;

private:
    friend class PhysicsSystem;
    void Refresh() const;
    std::unique_ptr<detail::ColliderGeometry> m_geometry;
    std::unique_ptr<detail::LocalShape> m_local;
    float m_builtMatrix[6] = {};
    Vector2 m_builtOffset{};
    bool m_built = false;
    uint64_t m_syncedStamp = 0;  // the transform's changeStamp() when last brought up to date
    int m_proxy = -1;
    bool m_registered = false;
    Ref<Rigidbody2D> m_body;
    // What m_body was found from: the chain of transforms up to the root and the bodies' generation.
    std::vector<ObjectId> m_bodyChain;
    uint64_t m_bodyGeneration = 0;
};

}  // namespace engine
