/*
 * Static front to the current world's PhysicsSystem, which Of adds on first use. The list queries
 * let the system fill a fresh vector, and the single-result forms take the front of that sorted
 * list. RegisterPhysicsComponents enters the component types in the registry under their names.
 */
#include "platform/physics/Physics2D.h"

#include "platform/ComponentRegistry.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PolygonCollider2D.h"

namespace engine {

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<Collider2D*> out;
    PhysicsSystem::Of(World::Current()).QueryPoint(point, layerMask, out);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    std::vector<RaycastHit2D> out;
    PhysicsSystem::Of(World::Current()).QueryRay(origin, direction, distance, layerMask, out);
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    // A miss gives a default hit, whose null collider makes it convert to false. The full list is
    // gathered and sorted first, so this costs as much as RaycastAll.
    return all.empty() ? RaycastHit2D{} : all.front();
}

void Physics2D::SyncTransforms() { PhysicsSystem::Of(World::Current()).SyncTransforms(); }

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<BoxCollider2D>("BoxCollider2D");
    r.Register<CircleCollider2D>("CircleCollider2D");
    r.Register<PolygonCollider2D>("PolygonCollider2D");
    r.Register<Rigidbody2D>("Rigidbody2D");
}

}  // namespace engine
