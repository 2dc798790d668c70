#pragma once
// The record handed to OnCollisionEnter2D/Exit2D, seen from the receiving
// object: `collider` is the incoming one, `otherCollider` the receiver's own.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

class GameObject;

struct ContactPoint2D {
    /// World point where the shapes meet.
    Vector2 point{};
    /// Unit normal pointing from the incoming collider towards the receiver's one.
    Vector2 normal{};
    /// Negative when the shapes overlap, by that depth.
    float separation = 0;
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
};

struct Collision2D {
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
    /// The incoming collider's object.
    Ref<GameObject> gameObject;
    /// Contact points on enter; empty on exit.
    std::vector<ContactPoint2D> contacts;
    /// The incoming body's velocity minus the receiver's (a side without a body counts as still).
    Vector2 relativeVelocity{};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint2D GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
