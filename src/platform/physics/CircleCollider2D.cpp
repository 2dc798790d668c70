/*
 * Describes a circle in local space; ColliderGeometry::Build applies the object's scale later.
 */
#include "platform/physics/CircleCollider2D.h"

#include <cmath>

#include "platform/LoadContext.h"
#include "platform/physics/ColliderGeometry.h"

namespace engine {

void CircleCollider2D::BuildLocalShape(detail::LocalShape& out) const {
    out.hasCircle = true;
    out.center = offset;
    // A negative radius counts by its absolute value: -0.5 builds the circle of 0.5.
    out.radius = std::fabs(radius);
}

void CircleCollider2D::Load(const Json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    radius = ctx.Get<float>(data, "radius", radius);
}

}  // namespace engine
