#pragma once
// Queries against the current world's colliders. Results come in a stable
// order: colliders in the order they were created (instance id), and for rays
// of some length by distance first, creation order breaking ties. Queries
// hit triggers and skip layers outside the mask; the default mask leaves out
// the "Ignore Raycast" layer (2). With autoSyncTransforms (the default) a
// query first brings every shape up to date with its transform, so it sees
// objects where they are drawn even between fixed steps.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Ref<Rigidbody2D> rigidbody;
    Vector2 point{};
    Vector2 normal{};
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

class Physics2D {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    static inline bool queriesHitTriggers = true;
    static inline bool autoSyncTransforms = true;

    /// Every collider containing the point.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers);
    /// The first collider containing the point, or null.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);
    /// Every collider along the ray; a ray of length 0 (or without direction) is a
    /// point query, its hits at the origin. A ray starting inside a collider hits
    /// it at the origin with the normal against the direction.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = 0,
                                                int layerMask = DefaultRaycastLayers);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 0,
                                int layerMask = DefaultRaycastLayers);
    /// Brings every collider's shape up to date with its transform now.
    static void SyncTransforms();
};

/// Registers the physics component types (BoxCollider2D, CircleCollider2D,
/// PolygonCollider2D, Rigidbody2D).
void RegisterPhysicsComponents();

}  // namespace engine
