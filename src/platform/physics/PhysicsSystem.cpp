/*
 * Tracks a world's registered colliders, finds overlapping pairs, answers point and ray queries
 * and sends enter, stay and exit messages; it moves no body. OnFixedStep syncs the shapes,
 * collects the pairs overlapping now, compares them with the last step's list and queues events,
 * which DeliverQueued hands to the behaviours. In pair search and queries the tree narrows
 * candidates by bounds and the exact geometry decides. Handlers may disable or destroy colliders,
 * so events hold Refs and go out after detection has finished.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/World.h"

namespace engine {

using detail::FromB2;
using detail::ToB2;

namespace {

enum class EventKind { Enter, Stay, Exit };

struct RawContact {
    Vector2 point;
    Vector2 normal;  // from A towards B
    float separation;
};

// A collider without a body counts as Static.
RigidbodyType2D TypeOf(const Rigidbody2D* r) { return r ? r->bodyType : RigidbodyType2D::Static; }

// Two Kinematic bodies, or a Kinematic and a Static side, collide only if a Kinematic one has
// useFullKinematicContacts. Trigger pairs don't pass through here.
bool CollisionAllowed(const Rigidbody2D* ra, const Rigidbody2D* rb) {
    RigidbodyType2D ta = TypeOf(ra), tb = TypeOf(rb);
    if (ta == RigidbodyType2D::Dynamic || tb == RigidbodyType2D::Dynamic) return true;
    return (ra && ta == RigidbodyType2D::Kinematic && ra->useFullKinematicContacts) ||
           (rb && tb == RigidbodyType2D::Kinematic && rb->useFullKinematicContacts);
}

// The shapes are in world space already, hence the identity transforms. Box2D's normal points from
// its first shape to its second; flip restores A towards B when the caller passed B first.
void AddManifold(const b2Manifold& m, float radiusA, float radiusB, bool flip, std::vector<RawContact>& out) {
    if (m.pointCount == 0) return;
    b2Transform id;
    id.SetIdentity();
    b2WorldManifold wm;
    wm.Initialize(&m, id, radiusA, id, radiusB);
    for (int i = 0; i < m.pointCount; ++i) {
        Vector2 n = FromB2(wm.normal);
        out.push_back({FromB2(wm.points[i]), flip ? -n : n, wm.separations[i]});
    }
}

std::vector<RawContact> ComputeContacts(const detail::ColliderGeometry& a, const detail::ColliderGeometry& b) {
    std::vector<RawContact> out;
    b2Transform id;
    id.SetIdentity();
    // One manifold serves all piece pairs, since the Box2D collide functions reset its point count
    // on entry.
    b2Manifold m;
    for (const auto& pa : a.polygons) {
        for (const auto& pb : b.polygons) {
            b2CollidePolygons(&m, &pa, id, &pb, id);
            AddManifold(m, pa.m_radius, pb.m_radius, false, out);
        }
        if (b.hasCircle) {
            b2CollidePolygonAndCircle(&m, &pa, id, &b.circle, id);
            AddManifold(m, pa.m_radius, b.circle.m_radius, false, out);
        }
    }
    if (a.hasCircle) {
        for (const auto& pb : b.polygons) {
            // Box2D only collides polygon against circle: swap, then turn the normal round.
            b2CollidePolygonAndCircle(&m, &pb, id, &a.circle, id);
            AddManifold(m, pb.m_radius, a.circle.m_radius, true, out);
        }
        if (b.hasCircle) {
            b2CollideCircles(&m, &a.circle, id, &b.circle, id);
            AddManifold(m, a.circle.m_radius, b.circle.m_radius, false, out);
        }
    }
    return out;
}

// The body on the collider's object or the nearest ancestor. Bodies are few, so
// comparing owners is cheaper than asking every component of the chain its type.
Rigidbody2D* FindBody(const Collider2D& c) {
    const auto& bodies = Rigidbody2D::All();
    if (bodies.empty()) return nullptr;
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        const GameObject* g = &t->gameObject();
        Rigidbody2D* first = nullptr;
        for (Rigidbody2D* b : bodies)
            if (&b->gameObject() == g) {
                // Two bodies on one object: the one listed first on it, as GetComponent finds.
                if (first) {
                    for (Component* comp : g->components())
                        if (comp == first || comp == b) return static_cast<Rigidbody2D*>(comp);
                }
                first = b;
            }
        if (first) return first;
    }
    return nullptr;
}

}  // namespace

struct PhysicsSystem::Impl {
    // The ids are kept beside the Refs so that a pair still sorts and matches after one of its
    // colliders is gone.
    struct Pair {
        int idA = 0, idB = 0;  // instance ids, idA < idB
        Ref<Collider2D> a, b;
        bool trigger = false;
        // Ignores the trigger flag, so a pair whose flag changed still matches its old entry and
        // OnFixedStep can notice the change.
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    struct Event {
        Pair pair;
        EventKind kind;
        std::vector<RawContact> contacts;
    };

    // Holds one proxy for each registered collider that has a shape. The user data is a raw
    // pointer, so the proxy must go before the collider does.
    b2DynamicTree tree;
    std::vector<Collider2D*> colliders;  // by instance id
    std::vector<Pair> pairs;             // sorted
    // Built by OnFixedStep and then swapped with pairs, so both buffers are reused.
    std::vector<Pair> found;
    // Filled by the tree callbacks with candidates in no useful order; clear it before each tree
    // query.
    std::vector<Collider2D*> scratch;
    std::vector<Event> events;
    bool delivering = false;
    // Handles of scenes being unloaded; Receives turns down objects that belong to them.
    std::set<int> deadScenes;

    // The behaviours of each object that got messages, by the object's slot,
    // checked against its component list on every use, so most messages need
    // no type tests. A slot's entry is simply rebuilt for the next object in it.
    struct Receivers {
        ObjectId object;
        std::vector<ObjectId> components;
        std::vector<Ref<Behaviour>> behaviours;
    };
    std::vector<Receivers> receivers;

    const std::vector<Ref<Behaviour>>& ReceiversOf(const GameObject& go) {
        const ObjectId id = go.GetId();
        if (id.index >= receivers.size()) receivers.resize(id.index + 1);
        Receivers& r = receivers[id.index];
        const auto& comps = go.components();
        // Ids are compared position by position, so adding, removing or reordering components
        // forces a rebuild.
        bool same = r.object == id && r.components.size() == comps.size();
        for (size_t i = 0; same && i < comps.size(); ++i) same = r.components[i] == comps[i]->GetId();
        if (!same) {
            r.object = id;
            r.components.clear();
            r.behaviours.clear();
            for (Component* c : comps) {
                r.components.push_back(c->GetId());
                if (auto* b = dynamic_cast<Behaviour*>(c)) r.behaviours.emplace_back(b);
            }
        }
        return r.behaviours;
    }

    // b2DynamicTree callbacks.
    bool QueryCallback(int32 proxyId) {
        scratch.push_back(static_cast<Collider2D*>(tree.GetUserData(proxyId)));
        return true;
    }
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        scratch.push_back(static_cast<Collider2D*>(tree.GetUserData(proxyId)));
        return input.maxFraction;  // keep going: every hit is wanted
    }

    void UpdateProxy(Collider2D& c, const detail::ColliderGeometry& g) {
        // A shape that collapses to nothing loses its proxy and drops out of tree queries; it gets
        // a new one once it has area again.
        if (g.hasShape) {
            if (c.m_proxy < 0)
                c.m_proxy = tree.CreateProxy(g.aabb, &c);
            else
                tree.MoveProxy(c.m_proxy, g.aabb, b2Vec2(0, 0));
        } else if (c.m_proxy >= 0) {
            tree.DestroyProxy(c.m_proxy);
            c.m_proxy = -1;
        }
    }

    // The body is looked up again only when bodies came or went or the collider moved in the hierarchy.
    void RefreshBody(Collider2D& c) {
        bool same = c.m_bodyGeneration == Rigidbody2D::Generation();
        size_t n = 0;
        for (Transform* t = &c.transform(); t && same; t = t->parent(), ++n)
            same = n < c.m_bodyChain.size() && c.m_bodyChain[n] == t->GetId();
        // The length check catches a chain that got shorter: stored {C, P, R} against a current
        // {C, P} matches at both positions, but n is 2 and not 3.
        if (same && n == c.m_bodyChain.size()) return;
        c.m_bodyChain.clear();
        for (Transform* t = &c.transform(); t; t = t->parent()) c.m_bodyChain.push_back(t->GetId());
        c.m_bodyGeneration = Rigidbody2D::Generation();
        c.m_body = FindBody(c);
    }

    void Sync(Collider2D& c) {
        // Nothing in the collider's chain of transforms moved, no body came or
        // went and the shape's own fields are as built: the shape is current.
        const uint64_t stamp = c.transform().changeStamp();
        if (c.m_built && stamp == c.m_syncedStamp && c.m_bodyGeneration == Rigidbody2D::Generation() &&
            c.offset == c.m_builtOffset && !c.ShapeFieldsChanged())
            return;
        c.m_syncedStamp = stamp;
        // Must come before the early return below: a collider can change parents and keep the same
        // matrix, yet belong to another body.
        RefreshBody(c);
        Affine2D m = c.transform().LocalToWorld();
        const float mm[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        bool fieldsChanged = !c.m_built || c.ShapeFieldsChanged() || c.offset != c.m_builtOffset;
        if (!fieldsChanged && std::equal(mm, mm + 6, c.m_builtMatrix)) return;
        // The local shape is rebuilt only when its fields changed; a collider that merely moved
        // goes straight to Build. It is reset first because BuildLocalShape may append to what is
        // there.
        if (fieldsChanged) {
            *c.m_local = detail::LocalShape{};
            c.BuildLocalShape(*c.m_local);
            c.RememberShapeFields();
            c.m_builtOffset = c.offset;
        }
        c.m_geometry->Build(*c.m_local, m);
        std::copy(mm, mm + 6, c.m_builtMatrix);
        c.m_built = true;
        UpdateProxy(c, *c.m_geometry);
    }

    void SyncAll() {
        for (Collider2D* c : colliders) Sync(*c);
    }

    bool Receives(GameObject* go) const { return go && go->activeInHierarchy() && !deadScenes.count(go->sceneHandle()); }

    // Tells one side of a pair about the other. The receivers are the behaviours on the collider's
    // object and, if its body sits on another object, those on the body's object too.
    void SendTo(const Ref<Collider2D>& selfRef, const Ref<Collider2D>& otherRef, const Event& e, bool selfIsA) {
        Collider2D* self = selfRef.get();
        if (!self || !otherRef) return;
        // The second target stays null when the body is on the collider's own object, so nobody is
        // told twice.
        Ref<GameObject> targets[2] = {Ref<GameObject>(self->gameObject()), {}};
        if (Rigidbody2D* body = self->m_body.get(); body && &body->gameObject() != &self->gameObject())
            targets[1] = Ref<GameObject>(body->gameObject());

        Collision2D record;
        if (!e.pair.trigger) {
            Collider2D* other = otherRef.get();
            record.collider = otherRef;
            record.otherCollider = selfRef;
            record.rigidbody = other->m_body;
            record.otherRigidbody = self->m_body;
            record.gameObject = Ref<GameObject>(other->gameObject());
            // Velocities are read at delivery, so changes made by earlier handlers show. An
            // incoming (3, 0) against a receiver's (1, 0) gives (2, 0).
            Vector2 vOther = other->m_body ? other->m_body->velocity : Vector2{};
            Vector2 vSelf = self->m_body ? self->m_body->velocity : Vector2{};
            record.relativeVelocity = vOther - vSelf;
            // Stored normals point from A to B, while a receiver wants them pointing at itself: A
            // gets them negated, B as they are.
            for (const RawContact& rc : e.contacts)
                record.contacts.push_back({rc.point, selfIsA ? -rc.normal : rc.normal, rc.separation, otherRef, selfRef});
        }

        for (const Ref<GameObject>& target : targets) {
            if (!Receives(target.get())) continue;
            // Handlers never deliver messages themselves, so no other entry is made while
            // this list is walked; an object freed meanwhile leaves it in place, its refs null.
            const std::vector<Ref<Behaviour>>& list = ReceiversOf(*target);
            for (size_t i = 0; i < list.size(); ++i) {
                Behaviour* b = list[i].get();
                Collider2D* other = otherRef.get();
                // A handler may have destroyed the other collider; the remaining behaviours then
                // hear nothing, as there is nothing left to pass them.
                if (!other) return;
                // Checked again before each handler, since the previous one may have deactivated
                // or destroyed the target.
                if (!b || !Receives(target.get())) continue;
                World::Guard([&] {
                    if (e.pair.trigger) {
                        switch (e.kind) {
                            case EventKind::Enter: b->OnTriggerEnter2D(*other); break;
                            case EventKind::Stay: b->OnTriggerStay2D(*other); break;
                            case EventKind::Exit: b->OnTriggerExit2D(*other); break;
                        }
                    } else if (e.kind == EventKind::Enter) {
                        b->OnCollisionEnter2D(record);
                    } else if (e.kind == EventKind::Exit) {
                        b->OnCollisionExit2D(record);
                    }
                });
            }
        }
    }

    void Deliver(const Event& e) {
        SendTo(e.pair.a, e.pair.b, e, true);
        SendTo(e.pair.b, e.pair.a, e, false);
    }

    void DeliverQueued() {
        if (delivering) return;  // the running loop picks up what was added
        delivering = true;
        // The size is read anew each round, so events queued by handlers, such as exits from
        // Unregister, go out in this same run after those already waiting.
        for (size_t i = 0; i < events.size(); ++i) {
            Event e = std::move(events[i]);  // handlers may append and so move the list
            Deliver(e);
        }
        events.clear();
        delivering = false;
    }
};

PhysicsSystem::PhysicsSystem() : m(std::make_unique<Impl>()) {}

// Colliders can outlive the system. With m_registered cleared, their later Unregister calls return
// at once, and the proxy indices are dropped together with the tree they belong to.
PhysicsSystem::~PhysicsSystem() {
    for (Collider2D* c : m->colliders) {
        c->m_registered = false;
        c->m_proxy = -1;
        c->m_built = false;
    }
}

PhysicsSystem& PhysicsSystem::Of(World& world) {
    if (auto* s = world.GetSystem<PhysicsSystem>()) return *s;
    return world.AddSystem<PhysicsSystem>();
}

size_t PhysicsSystem::colliderCount() const { return m->colliders.size(); }
size_t PhysicsSystem::contactCount() const { return m->pairs.size(); }

void PhysicsSystem::Register(Collider2D& c) {
    if (c.m_registered) return;
    // Inserting at the lower bound keeps the list sorted by instance id.
    auto it = std::lower_bound(m->colliders.begin(), m->colliders.end(), &c, [](Collider2D* x, Collider2D* y) {
        return x->GetInstanceID() < y->GetInstanceID();
    });
    m->colliders.insert(it, &c);
    c.m_registered = true;
    c.m_built = false;
    // With m_built false this does a full build and adds the proxy, so queries find the collider
    // at once; its pairs wait for the next fixed step.
    m->Sync(c);
}

// Takes the collider out completely before any message goes out, so handlers already see the
// system without it. The destructor and OnObjectDestroyed pass sendExit as false.
void PhysicsSystem::Unregister(Collider2D& c, bool sendExit) {
    if (!c.m_registered) return;
    std::erase(m->colliders, &c);
    if (c.m_proxy >= 0) m->tree.DestroyProxy(c.m_proxy);
    c.m_proxy = -1;
    c.m_registered = false;
    c.m_built = false;
    const int id = c.GetInstanceID();
    std::vector<Impl::Pair> ended;
    // Removing the pairs here also keeps the next OnFixedStep from queuing a second Exit for them.
    std::erase_if(m->pairs, [&](const Impl::Pair& p) {
        if (p.idA != id && p.idB != id) return false;
        ended.push_back(p);
        return true;
    });
    if (!sendExit || m_messagesStopped || ended.empty()) return;
    for (auto& p : ended) m->events.push_back({p, EventKind::Exit, {}});
    // When called from inside a handler this returns at once, and the running loop sends the exits
    // later.
    m->DeliverQueued();
}

void PhysicsSystem::OnObjectDestroyed(Object& obj) {
    if (auto* c = dynamic_cast<Collider2D*>(&obj); c && c->m_registered) Unregister(*c, false);
}

void PhysicsSystem::OnSceneUnloading(int handle) { m->deadScenes.insert(handle); }

void PhysicsSystem::SyncTransforms() { m->SyncAll(); }

void PhysicsSystem::SyncCollider(Collider2D& c) {
    // Syncing an unregistered collider would create a proxy that Unregister, returning early,
    // would never remove.
    if (c.m_registered) m->Sync(c);
}

void PhysicsSystem::OnFixedStep() {
    m->SyncAll();
    auto& found = m->found;
    found.clear();
    for (Collider2D* a : m->colliders) {
        const auto& ga = *a->m_geometry;
        Rigidbody2D* ra = a->m_body.get();
        // Searches start only from sides with a moving body, so two static colliders never form a
        // pair.
        if (!ga.hasShape || TypeOf(ra) == RigidbodyType2D::Static) continue;
        m->scratch.clear();
        m->tree.Query(m.get(), ga.aabb);
        const int idA = a->GetInstanceID();
        for (Collider2D* b : m->scratch) {
            if (b == a) continue;
            Rigidbody2D* rb = b->m_body.get();
            const int idB = b->GetInstanceID();
            // Two moving sides meet once: from the earlier-created one.
            if (TypeOf(rb) != RigidbodyType2D::Static && idB < idA) continue;
            // Colliders that share one body never pair with each other.
            if (rb && rb == ra) continue;
            bool trigger = a->isTrigger || b->isTrigger;
            // Triggers skip the body type rule: a Kinematic trigger still reports a static
            // collider.
            if (!trigger && !CollisionAllowed(ra, rb)) continue;
            if (!ga.Overlaps(*b->m_geometry)) continue;
            Impl::Pair p;
            p.trigger = trigger;
            // Stored by id whichever side found it, so the pair matches its entry from the last
            // step: 9 finding a static 4 gives idA 4 and idB 9.
            if (idA < idB) {
                p.idA = idA, p.idB = idB, p.a = a, p.b = b;
            } else {
                p.idA = idB, p.idB = idA, p.a = b, p.b = a;
            }
            found.push_back(p);
        }
    }
    std::sort(found.begin(), found.end());

    // Compare with the last step's pairs; both lists are sorted.
    auto& prev = m->pairs;
    size_t i = 0, j = 0;
    auto enter = [&](const Impl::Pair& p) {
        Impl::Event e{p, EventKind::Enter, {}};
        // Contacts are computed now, while both shapes are as detected; handlers may move or
        // destroy the colliders before this event is delivered.
        if (!p.trigger) e.contacts = ComputeContacts(*p.a->m_geometry, *p.b->m_geometry);
        m->events.push_back(std::move(e));
    };
    // Merges the two lists. With last step's (1,2), (1,5) and now (1,5), (2,3), pair (1,2) exits,
    // (1,5) persists and (2,3) enters.
    while (i < prev.size() || j < found.size()) {
        if (j == found.size() || (i < prev.size() && prev[i] < found[j])) {
            m->events.push_back({prev[i++], EventKind::Exit, {}});
        } else if (i == prev.size() || found[j] < prev[i]) {
            enter(found[j++]);
        } else {
            const Impl::Pair& was = prev[i++];
            const Impl::Pair& now = found[j++];
            // isTrigger was switched during the overlap: the pair ends as its old kind and begins
            // as its new one. Collision pairs that simply persist queue nothing.
            if (was.trigger != now.trigger) {
                m->events.push_back({was, EventKind::Exit, {}});
                enter(now);
            } else if (now.trigger) {
                m->events.push_back({now, EventKind::Stay, {}});
            }
        }
    }
    // Must precede delivery: a handler that disables a collider reaches Unregister, which has to
    // find and edit this step's pairs.
    prev.swap(found);
    if (m_messagesStopped) {
        m->events.clear();
        return;
    }
    m->DeliverQueued();
}

void PhysicsSystem::QueryPoint(Vector2 point, int layerMask, std::vector<Collider2D*>& out) {
    out.clear();
    if (Physics2D::autoSyncTransforms) m->SyncAll();
    m->scratch.clear();
    b2AABB box;
    // A box of no size picks the proxies whose bounds contain the point; the tree's bounds are
    // padded, so TestPoint has the last word.
    box.lowerBound = box.upperBound = ToB2(point);
    m->tree.Query(m.get(), box);
    for (Collider2D* c : m->scratch) {
        // The & 31 keeps the shift within an int. Layer 2 under the default mask ~4 yields bit 0
        // and is skipped.
        if (!((layerMask >> (c->layer() & 31)) & 1)) continue;
        if (c->isTrigger && !Physics2D::queriesHitTriggers) continue;
        if (c->m_geometry->TestPoint(point)) out.push_back(c);
    }
    // The tree returns hits in an order that depends on its layout; sorting by id makes the
    // results stable.
    std::sort(out.begin(), out.end(), [](Collider2D* x, Collider2D* y) { return x->GetInstanceID() < y->GetInstanceID(); });
}

void PhysicsSystem::QueryRay(Vector2 origin, Vector2 direction, float distance, int layerMask,
                             std::vector<RaycastHit2D>& out) {
    out.clear();
    Vector2 dir = direction.normalized();
    // Written as a negation so that a NaN distance also ends up as a point query. QueryPoint does
    // its own sync, filtering and sorting.
    if (!(distance > 0) || dir.sqrMagnitude() == 0) {
        std::vector<Collider2D*> hits;
        QueryPoint(origin, layerMask, hits);
        for (Collider2D* c : hits) out.push_back({c, c->m_body, origin, -dir, 0, 0});
        return;
    }
    if (Physics2D::autoSyncTransforms) m->SyncAll();
    // Very long rays are cut to a length the tree can handle.
    distance = std::min(distance, 1e6f);
    b2RayCastInput in;
    in.p1 = ToB2(origin);
    in.p2 = ToB2(origin + dir * distance);
    // p2 lies at the full distance, so fractions run from 0 at the origin to 1 at the end.
    in.maxFraction = 1;
    m->scratch.clear();
    m->tree.RayCast(m.get(), in);
    b2Transform id;
    id.SetIdentity();
    for (Collider2D* c : m->scratch) {
        if (!((layerMask >> (c->layer() & 31)) & 1)) continue;
        if (c->isTrigger && !Physics2D::queriesHitTriggers) continue;
        const auto& g = *c->m_geometry;
        // Box2D's ray casts report no hit from inside a shape, so this case is settled first.
        if (g.TestPoint(origin)) {
            out.push_back({c, c->m_body, origin, -dir, 0, 0});
            continue;
        }
        // 2 lies beyond the ray's end and stands for no hit; the nearest piece then wins. Over a
        // distance of 10, a best of 0.25 puts the point 2.5 along.
        float best = 2;
        Vector2 normal{};
        b2RayCastOutput o;
        for (const auto& s : g.polygons)
            if (s.RayCast(&o, in, id, 0) && o.fraction < best) best = o.fraction, normal = FromB2(o.normal);
        if (g.hasCircle && g.circle.RayCast(&o, in, id, 0) && o.fraction < best)
            best = o.fraction, normal = FromB2(o.normal);
        if (best <= 1) out.push_back({c, c->m_body, origin + dir * (best * distance), normal, best * distance, best});
    }
    // The hits share one ray length, so ordering by fraction is ordering by distance; equal
    // fractions fall back to the instance id.
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
}

}  // namespace engine
