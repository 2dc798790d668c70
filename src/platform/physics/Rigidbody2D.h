#pragma once
// A body that colliders on its object and below it belong to. Bodies are not
// simulated (nothing falls or bounces); they decide which contacts are
// reported, as on the platform:
//   - a collider without a body on its object or an ancestor counts as Static;
//   - colliders of the same body never touch each other;
//   - a pair with a trigger reports trigger messages unless both sides are Static;
//   - a pair of solid colliders reports collision messages when one side is
//     Dynamic, or Kinematic with useFullKinematicContacts.
// Messages go to the collider's object and, when the body sits on an ancestor,
// to the body's object too.
//
// Template fields: "bodyType": "Dynamic" | "Kinematic" | "Static",
// "velocity": [x, y], "angularVelocity", "useFullKinematicContacts".
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D final : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Units per second; only reported (Collision2D::relativeVelocity), never integrated.
    Vector2 velocity{};
    float angularVelocity = 0;
    /// A Kinematic body that also reports collisions with Static and Kinematic ones.
    bool useFullKinematicContacts = false;

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) { bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

    void Load(const Json& data, LoadContext& ctx) override;

    /// Every live body, oldest first (there are few; colliders look theirs up here).
    static const std::vector<Rigidbody2D*>& All();
    /// Changes whenever a body is created or destroyed.
    static uint64_t Generation();
};

}  // namespace engine
