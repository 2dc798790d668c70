/*
 * Ties a collider's life to the world's PhysicsSystem and answers shape questions from its cached
 * world geometry. Enabling registers the collider and disabling unregisters it; in between, the
 * system rebuilds the geometry when it is out of date. The questions call Refresh first and then
 * read m_geometry, treating an unregistered collider as having no shape.
 */
#include "platform/physics/Collider2D.h"

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/World.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

Collider2D::Collider2D()
    : m_geometry(std::make_unique<detail::ColliderGeometry>()), m_local(std::make_unique<detail::LocalShape>()) {}

// Leaves without exit messages: the derived part is already gone here, so handlers must not get
// this collider. The system clears m_registered when it goes first.
Collider2D::~Collider2D() {
    if (m_registered)
        if (World* w = World::CurrentOrNull())
            if (auto* ps = w->GetSystem<PhysicsSystem>()) ps->Unregister(*this, false);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody2D>(); }

void Collider2D::Refresh() const {
    if (!m_registered || !Physics2D::autoSyncTransforms) return;
    // The const_cast lets const questions renew the cached geometry; Sync leaves the public fields
    // alone.
    if (World* w = World::CurrentOrNull())
        if (auto* ps = w->GetSystem<PhysicsSystem>()) ps->SyncCollider(const_cast<Collider2D&>(*this));
}

Rect Collider2D::bounds() const {
    Refresh();
    if (!m_registered || !m_geometry->hasShape) {
        Vector3 p = transform().position();
        return {p.x, p.y, 0, 0};
    }
    const b2AABB& a = m_geometry->aabb;
    return {a.lowerBound.x, a.lowerBound.y, a.upperBound.x - a.lowerBound.x, a.upperBound.y - a.lowerBound.y};
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    Refresh();
    return m_registered && m_geometry->TestPoint(worldPoint);
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    Refresh();
    other.Refresh();
    return m_registered && other.m_registered && m_geometry->Overlaps(*other.m_geometry);
}

int Collider2D::layer() const { return gameObject().layer; }

void Collider2D::OnEnable() { PhysicsSystem::Of(World::Current()).Register(*this); }

void Collider2D::OnDisable() {
    if (World* w = World::CurrentOrNull())
        if (auto* ps = w->GetSystem<PhysicsSystem>()) ps->Unregister(*this, true);
}

void Collider2D::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    isTrigger = ctx.Get<bool>(data, "isTrigger", isTrigger);
    if (data.contains("offset")) offset = ctx.ReadVector2(data["offset"], offset);
}

}  // namespace engine
