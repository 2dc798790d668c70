#pragma once
// The world's 2D contact detection. Each fixed step it brings the shapes up
// to date with their transforms, finds every overlapping eligible pair (a
// Box2D dynamic tree, b2TestOverlap), compares with the pairs of the step
// before, and only then delivers the messages, in pair order (by the two
// colliders' creation order), each pair once per event, first to the
// earlier-created side, then to the other:
//   trigger pairs:   OnTriggerEnter2D, OnTriggerStay2D every step, OnTriggerExit2D
//   collision pairs: OnCollisionEnter2D, OnCollisionExit2D
// A message reaches every behaviour (enabled or not) of an object that is
// active at that moment. A collider that is disabled, deactivated or destroyed
// ends its pairs at once with Exit messages (inside a step's delivery, after
// the messages already due in that step).
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"

namespace engine {

class Collider2D;
struct RaycastHit2D;

class PhysicsSystem : public WorldSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    /// The world's physics system, added on first use when the world has none.
    static PhysicsSystem& Of(World& world);

    void OnFixedStep() override;
    void OnObjectDestroyed(Object& obj) override;
    void OnSceneUnloading(int handle) override;

    /// Brings every shape up to date with its transform.
    void SyncTransforms();
    /// Brings one registered collider's shape up to date.
    void SyncCollider(Collider2D& c);
    void QueryPoint(Vector2 point, int layerMask, std::vector<Collider2D*>& out);
    void QueryRay(Vector2 origin, Vector2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& out);

    /// Ends message delivery for good (the world is being torn down).
    void StopMessages() { m_messagesStopped = true; }

    size_t colliderCount() const;
    /// Pairs in contact after the last step.
    size_t contactCount() const;

    // Colliders call these from OnEnable/OnDisable.
    void Register(Collider2D& c);
    void Unregister(Collider2D& c, bool sendExit);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    bool m_messagesStopped = false;
};

}  // namespace engine
