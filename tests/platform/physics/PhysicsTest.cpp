/*
 * Builds small scenes in a test world and checks what point and ray queries find and which contact
 * messages a fixed step delivers. The fixture makes boxes that carry a Recorder, and the recorders
 * write into one shared log, so the order of messages across objects can be compared too. A
 * typical test places objects, calls Step, then reads the log through TakeLog, which also empties
 * it, so the next comparison holds just what came after. Queries need no step in between, while
 * enter and stay messages do.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

namespace {

// Shared by the recorders, so one list keeps the order in which different objects heard their
// messages. It outlives a single test, which is why SetUp clears it.
std::vector<std::string> g_log;

/// Writes every contact message it gets as "receiver.Kind:other".
class Recorder : public Behaviour {
public:
    // Copies of enter and exit data in the order received: at(0) is the first enter, back() the
    // latest message. Trigger messages are not kept here, as they carry only a collider.
    std::vector<Collision2D> collisions;
    // Optional hook, run after the stay message is logged, so a test can change the scene in the
    // middle of delivery. It is tested before use because calling an empty std::function throws.
    std::function<void(Collider2D&)> onStay;
    void OnTriggerEnter2D(Collider2D& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay2D(Collider2D& o) override {
        Note("TriggerStay", o);
        if (onStay) onStay(o);
    }
    void OnTriggerExit2D(Collider2D& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        // The collider in the message is the other side's, not the receiver's, which gives the log
        // its "receiver:other" reading.
        Note("CollisionEnter", *c.collider);
        collisions.push_back(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        Note("CollisionExit", *c.collider);
        collisions.push_back(c);
    }

private:
    // Names are copied into the string at once, so a log line stays readable after its objects are
    // destroyed.
    void Note(const char* kind, Collider2D& o) { g_log.push_back(gameObject().name + "." + kind + ":" + o.gameObject().name); }
};

class PhysicsTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        g_log.clear();
    }
    /// One frame of exactly one fixed step.
    void Step(int n = 1) {
        // Each pass is a frame of its own, so Step(2) yields two separate rounds of messages and
        // not one round for 0.04 seconds.
        for (int i = 0; i < n; ++i) engine().Tick(0.02f);
    }
    // The size is the full width and height, so the default box at the origin spans -0.5..0.5.
    // Without a later call to Body the box has no rigidbody and counts as static. Callers reach
    // the object through the returned collider.
    BoxCollider2D* Box(const std::string& name, Vector2 pos, Vector2 size = {1, 1}, bool trigger = false) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({pos.x, pos.y, 0});
        go->AddComponent<Recorder>();
        auto* box = go->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }
    // Puts the body on the collider's own object. The kinematic default counts as a moving body
    // for contacts while the test still places the object by hand.
    static Rigidbody2D* Body(Collider2D* c, RigidbodyType2D type = RigidbodyType2D::Kinematic) {
        auto* rb = c->gameObject().AddComponent<Rigidbody2D>();
        rb->bodyType = type;
        return rb;
    }
    // Keeps the order of the query result, so comparing names also checks the ordering.
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name);
        return out;
    }
    // Hands out the log and leaves an empty one behind. Calling it and dropping the result is the
    // way to discard messages a test does not care about.
    std::vector<std::string> TakeLog() { return std::exchange(g_log, {}); }
};

using Log = std::vector<std::string>;

TEST_F(PhysicsTest, PointQueriesListCollidersInCreationOrderAndSkipTheIgnoreRaycastLayer) {
    // The probe at x 0.2 lies in b (-2..2), a (-1..1), c (0..1) and hidden (-0.5..0.5), but not in
    // far. So hidden can be absent only because of its layer. The variable names tell the
    // hierarchy story, not the age: b is created first.
    auto* later = Box("b", {0, 0}, {4, 4});
    auto* earlier = Box("a", {0, 0}, {2, 2}, true);  // created second, but a trigger still hits
    Box("c", {0.5f, 0}, {1, 1});
    Box("far", {10, 10});
    Box("hidden", {0, 0})->gameObject().layer = Physics2D::IgnoreRaycastLayer;
    // Moving an object up the hierarchy does not change its place in the order.
    later->transform().SetAsLastSibling();
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0})), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0}, Physics2D::AllLayers)),
              (std::vector<std::string>{"b", "a", "c", "hidden"}));
    // A ray with no direction acts as a point query: it hits what covers its origin, at distance
    // 0, in creation order and with the same default layers.
    auto hits = Physics2D::RaycastAll({0.2f, 0}, {0, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[1].collider.get(), earlier);
    EXPECT_EQ(hits[0].point, (Vector2{0.2f, 0}));
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_TRUE(Physics2D::OverlapPointAll({5, 5}).empty());
    // Disabled colliders and inactive objects are not found.
    earlier->SetEnabled(false);
    GameObject::Find("c")->SetActive(false);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0})), (std::vector<std::string>{"b"}));
}

TEST_F(PhysicsTest, ShapesFollowPositionRotationScaleAndMirroringOfTheTransform) {
    GameObject* parent = GameObject::Create("parent");
    auto* box = Box("box", {0, 0}, {2, 0.5f});
    box->offset = {1, 0};  // spans x 0..2 before any turn
    box->transform().SetParent(&parent->transform());
    EXPECT_TRUE(box->OverlapPoint({1.9f, 0}));

    parent->transform().SetLocalEulerAngles({0, 0, 90});  // now spans y 0..2
    // No fixed step ran since; queries bring the shapes up to date first.
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 1.9f})), (std::vector<std::string>{"box"}));
    // After the turn the box is only 0.5 wide in x, so its old far end must be empty. A hit here
    // would mean the shape from before the turn was still in use.
    EXPECT_TRUE(Physics2D::OverlapPointAll({1.9f, 0}).empty());

    parent->transform().SetLocalScale({3, 3, 1});  // y 0..6
    EXPECT_FALSE(Physics2D::OverlapPointAll({0, 5.5f}).empty());

    parent->transform().SetLocalEulerAngles({0, 0, 0});
    // The local span 0..2 becomes -2..0 and, moved by 5, ends up at 3..5. Were the mirroring lost,
    // the box would span 5..7 and the probe at 5.8 would hit.
    parent->transform().SetLocalScale({-1, 1, 1});  // mirrored: x -2..0
    parent->transform().SetPosition({5, 0, 0});     // x 3..5
    EXPECT_FALSE(Physics2D::OverlapPointAll({3.2f, 0}).empty());
    EXPECT_TRUE(Physics2D::OverlapPointAll({5.8f, 0}).empty());
    Rect b = box->bounds();
    EXPECT_NEAR(b.xMin(), 3, 1e-5);
    EXPECT_NEAR(b.xMax(), 5, 1e-5);

    // A circle scales with the larger axis and stays round.
    GameObject* c = GameObject::Create("circle");
    c->transform().SetLocalScale({1, 4, 1});
    // The y scale of 4 gives a radius of 0.5 * 4 = 2 in each direction, so x 1.9 is inside
    // although the x scale is 1.
    c->AddComponent<CircleCollider2D>()->radius = 0.5f;
    EXPECT_FALSE(Physics2D::OverlapPointAll({1.9f, 0}).empty());
    // Seen edge on (a quarter turn about y) an object has no area and is never hit.
    c->transform().SetLocalEulerAngles({0, 90, 0});
    // With the scale back at 1 the circle would cover the origin with radius 0.5, so the miss at
    // its very centre comes from the turn alone.
    c->transform().SetLocalScale({1, 1, 1});
    EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
}

TEST_F(PhysicsTest, QueriesSeeEveryKindOfChangeSinceTheLastQuery) {
    // Each query follows one that brought the shapes up to date, so a shape left stale shows.
    GameObject* parent = GameObject::Create("parent");
    GameObject* elsewhere = GameObject::Create("elsewhere");
    elsewhere->transform().SetPosition({20, 0, 0});
    auto* box = Box("box", {0, 0});
    box->transform().SetParent(&parent->transform());
    auto hit = [](Vector2 p) { return !Physics2D::OverlapPointAll(p).empty(); };
    EXPECT_TRUE(hit({0, 0}));
    parent->transform().SetPosition({5, 0, 0});  // a parent moves
    EXPECT_FALSE(hit({0, 0}));
    EXPECT_TRUE(hit({5, 0}));
    // The box has local position 0, so keeping the local pose makes it jump to the new parent at x
    // 20. Keeping the world pose would leave it at 5.
    box->transform().SetParent(&elsewhere->transform(), false);  // a new parent, local pose kept
    EXPECT_FALSE(hit({5, 0}));
    EXPECT_TRUE(hit({20, 0}));
    // The span grows from 19.5..20.5 to 17..23, so 22.5 is found only if the new size was noticed
    // without a transform change.
    box->size = {6, 1};  // a shape field, no transform change
    EXPECT_TRUE(hit({22.5f, 0}));
    box->offset = {0, 4};
    EXPECT_FALSE(hit({20, 0}));
    EXPECT_TRUE(hit({20, 4}));
    // The quarter turn takes the offset (0, 4) to (-4, 0), so the centre moves from (20, 4) to
    // (16, 0).
    elsewhere->transform().SetLocalEulerAngles({0, 0, 90});  // a turn up the chain
    EXPECT_TRUE(hit({16, 0}));
}

TEST_F(PhysicsTest, ConcaveOutlinesAreSplitAndRaysReportDistances) {
    GameObject* go = GameObject::Create("L");
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // an L, counter-clockwise
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 2.5f}));
    EXPECT_TRUE(poly->OverlapPoint({2.5f, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({2, 2}));  // the notch
    // The same corners listed the other way round must enclose the same area: the notch stays
    // empty and the upright arm stays solid, whichever winding the caller uses.
    poly->points = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}};  // the same, clockwise
    EXPECT_TRUE(Physics2D::OverlapPointAll({2, 2}).empty());
    EXPECT_FALSE(Physics2D::OverlapPointAll({0.5f, 2.5f}).empty());

    Box("wall", {6, 0.5f}, {1, 1});
    // Along y 0.5 the ray meets the L at x 0, 2 units from its start, and the wall at 6 - 0.5 =
    // 5.5. Two hits in all means one per collider, even if the ray crosses several pieces of a
    // split outline. The normal faces back against the ray.
    auto hits = Physics2D::RaycastAll({-2, 0.5f}, {1, 0}, 20);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->gameObject().name, "L");
    EXPECT_NEAR(hits[0].distance, 2, 1e-4);
    EXPECT_EQ(hits[1].collider->gameObject().name, "wall");
    EXPECT_NEAR(hits[1].point.x, 5.5f, 1e-4);
    EXPECT_NEAR(hits[1].normal.x, -1, 1e-4);
    // A ray that starts inside hits at its origin.
    auto inside = Physics2D::RaycastAll({6, 0.5f}, {0, 1}, 5);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].distance, 0);
}

TEST_F(PhysicsTest, TriggerEnterStayAndExitReachBothSidesOncePerStep) {
    auto* area = Box("area", {0, 0}, {2, 2}, true);
    auto* tool = Box("tool", {5, 0});
    Body(tool);
    Step();
    EXPECT_TRUE(TakeLog().empty());

    tool->transform().SetPosition({0.5f, 0, 0});
    EXPECT_TRUE(TakeLog().empty());  // nothing outside a fixed step
    Step();
    // Both sides hear of the pair, the collider created first going first. Later expectations on
    // whole logs rely on that order.
    EXPECT_EQ(TakeLog(), (Log{"area.TriggerEnter:tool", "tool.TriggerEnter:area"}));
    Step(2);
    EXPECT_EQ(TakeLog(), (Log{"area.TriggerStay:tool", "tool.TriggerStay:area", "area.TriggerStay:tool",
                              "tool.TriggerStay:area"}));
    // A frame without a fixed step reports nothing.
    engine().Tick(0.01f);
    EXPECT_TRUE(TakeLog().empty());
    // The two frames of 0.01 add up to one fixed step of 0.02, so the leftover time from the
    // silent frame is carried over. One step gives one stay message per side, hence 2.
    engine().Tick(0.01f);
    EXPECT_EQ(TakeLog().size(), 2u);

    tool->transform().SetPosition({3, 0, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"area.TriggerExit:tool", "tool.TriggerExit:area"}));
    Step();
    EXPECT_TRUE(TakeLog().empty());
    // The ended pair is also dropped from the system's count and is not merely silent.
    EXPECT_EQ(PhysicsSystem::Of(world()).contactCount(), 0u);
    EXPECT_FALSE(area->IsTouching(*tool));
}

TEST_F(PhysicsTest, OnlyPairsWithAMovingBodyMeet) {
    // Two plain colliders (static) never meet; nor do two parts of one body.
    Box("s1", {0, 0}, {2, 2}, true);
    Box("s2", {0.5f, 0}, {2, 2}, true);
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Dynamic;
    // The parts overlap each other but hang under one body, so they form no pair. At y 2.5..3.5
    // they are also clear of the two triggers, whose tops are at y 1.
    Box("part1", {0, 3})->transform().SetParent(&body->transform());
    Box("part2", {0.2f, 3})->transform().SetParent(&body->transform());
    Step();
    EXPECT_TRUE(TakeLog().empty());

    // A static body with a trigger does not wake a plain collider either.
    Body(GameObject::Find("s1")->GetComponent<BoxCollider2D>(), RigidbodyType2D::Static);
    Step();
    EXPECT_TRUE(TakeLog().empty());
    // A kinematic one does.
    GameObject::Find("s1")->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    // s1 and s2 have overlapped since the start, yet the first message is an enter: the pair
    // counts as new on the step where it first qualifies.
    Step();
    EXPECT_EQ(TakeLog(), (Log{"s1.TriggerEnter:s2", "s2.TriggerEnter:s1"}));

    // Solid kinematic against solid static: no collision unless asked for full contacts.
    auto* k = Box("k", {10, 0});
    auto* kb = Body(k);
    // The boxes overlap by half a unit, so the missing collision below is due to the kinds of body
    // and not to distance.
    Box("ground", {10, 0.5f});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"s1.TriggerStay:s2", "s2.TriggerStay:s1"}));
    kb->useFullKinematicContacts = true;
    Step();
    // The trigger pair keeps sending stay messages, so the log is searched for the one line
    // instead of compared whole.
    auto log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "k.CollisionEnter:ground"), log.end());
}

TEST_F(PhysicsTest, CollisionsCarryContactsAndRelativeVelocity) {
    // The bottom of the ball starts at 0.9 - 0.5 = 0.4, below the ground's top at 0.5. The first
    // step therefore already has a contact, its points lie within about 0.4..0.5, and the
    // separation is negative.
    auto* ball = Box("ball", {0, 0.9f}, {1, 1});
    auto* ballBody = Body(ball, RigidbodyType2D::Dynamic);
    ballBody->velocity = {0, -3};
    Box("ground", {0, 0}, {4, 1});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"ball.CollisionEnter:ground", "ground.CollisionEnter:ball"}));
    auto& seenByBall = ball->GetComponent<Recorder>()->collisions.at(0);
    EXPECT_EQ(seenByBall.collider->gameObject().name, "ground");
    EXPECT_EQ(seenByBall.otherCollider.get(), ball);
    EXPECT_EQ(seenByBall.gameObject->name, "ground");
    EXPECT_EQ(seenByBall.otherRigidbody.get(), ballBody);
    EXPECT_FALSE(seenByBall.rigidbody);
    // The value is the other side's velocity minus the receiver's: 0 - (-3) = 3 for the ball and
    // -3 for the ground. The contact normal flips between the two sides in the same way.
    EXPECT_EQ(seenByBall.relativeVelocity, (Vector2{0, 3}));
    ASSERT_GE(seenByBall.contactCount(), 1);
    for (const auto& c : seenByBall.contacts) {
        EXPECT_NEAR(c.normal.y, 1, 1e-4);  // from the ground up into the ball
        EXPECT_GE(c.point.y, 0.39f);
        EXPECT_LE(c.point.y, 0.51f);
        EXPECT_LT(c.separation, 0);
    }
    auto& seenByGround = GameObject::Find("ground")->GetComponent<Recorder>()->collisions.at(0);
    EXPECT_EQ(seenByGround.relativeVelocity, (Vector2{0, -3}));
    EXPECT_NEAR(seenByGround.contacts.at(0).normal.y, -1, 1e-4);

    Step();
    EXPECT_TRUE(TakeLog().empty());  // collisions have no stay message
    ball->transform().SetPosition({0, 3, 0});
    Step();
    EXPECT_EQ(TakeLog(), (Log{"ball.CollisionExit:ground", "ground.CollisionExit:ball"}));
    // The exit message comes once the shapes are apart, so it names the pair but has no contact
    // points.
    EXPECT_TRUE(ball->GetComponent<Recorder>()->collisions.back().contacts.empty());
}

TEST_F(PhysicsTest, MessagesAlsoReachTheBodysObjectAboveTheCollider) {
    GameObject* tool = GameObject::Create("tool");
    tool->AddComponent<Recorder>();
    tool->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    auto* tip = Box("tip", {0, 0}, {1, 1}, true);
    tip->transform().SetParent(&tool->transform());
    Box("hair", {0, 0});
    Step();
    // The collider's own object hears first, then the object with its body, then the other side.
    // The hair gets one message, and it names the tip, the collider that touched it, not the tool.
    EXPECT_EQ(TakeLog(), (Log{"tip.TriggerEnter:hair", "tool.TriggerEnter:hair", "hair.TriggerEnter:tip"}));
    EXPECT_EQ(tip->attachedRigidbody(), tool->GetComponent<Rigidbody2D>());
}

TEST_F(PhysicsTest, DisabledDeactivatedAndDestroyedCollidersEndTheirContactsAtOnce) {
    auto* a = Box("a", {0, 0}, {1, 1}, true);
    Body(a);
    Box("b", {0, 0});
    Box("c", {0.2f, 0});
    Box("d", {-0.2f, 0});
    Step();
    // Three pairs with two sides each. b, c and d also overlap one another, but none of them has a
    // body, so only the pairs with a count.
    EXPECT_EQ(TakeLog().size(), 6u);

    GameObject::Find("b")->GetComponent<BoxCollider2D>()->SetEnabled(false);
    // Both sides hear of it, the disabled one too: its object is still active.
    EXPECT_EQ(TakeLog(), (Log{"a.TriggerExit:b", "b.TriggerExit:a"}));
    GameObject::Find("c")->SetActive(false);
    // Unlike a disabled collider, a deactivated object gets no exit message of its own, so only a
    // reports.
    EXPECT_EQ(TakeLog(), (Log{"a.TriggerExit:c"}));
    Destroy(GameObject::Find("d"));
    RunFrames(1);  // carried out at the end of the frame
    auto log = TakeLog();
    // The frame may contain a fixed step with messages of its own, so the exits are counted
    // instead of the whole log compared. The destroyed object must not hear its own exit.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.TriggerExit:d"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "d.TriggerExit:a"), 0);
    Step();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(PhysicsSystem::Of(world()).contactCount(), 0u);

    // Enabled again, the pair starts over with an enter.
    GameObject::Find("b")->GetComponent<BoxCollider2D>()->SetEnabled(true);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"a.TriggerEnter:b", "b.TriggerEnter:a"}));
}

TEST_F(PhysicsTest, AColliderDisabledWhileMessagesAreDeliveredExitsAfterTheStepsMessages) {
    auto* nail = Box("nail", {0, 0}, {1, 1}, true);
    auto* drill = Box("drill", {0, 0});
    Body(drill);
    Box("other", {0.3f, 0}, {1, 1}, true);
    Step();
    TakeLog();
    // Disables the nail from inside its own stay message, while other messages of that step are
    // still due. Those must all go out first, including the drill's stay for the nail, and the two
    // exits come last.
    nail->GetComponent<Recorder>()->onStay = [&](Collider2D&) { nail->SetEnabled(false); };
    Step();
    EXPECT_EQ(TakeLog(), (Log{"nail.TriggerStay:drill", "drill.TriggerStay:nail", "drill.TriggerStay:other",
                              "other.TriggerStay:drill", "nail.TriggerExit:drill", "drill.TriggerExit:nail"}));
    Step();
    EXPECT_EQ(TakeLog(), (Log{"drill.TriggerStay:other", "other.TriggerStay:drill"}));
}

TEST_F(PhysicsTest, CollidersAndBodiesLoadFromTemplates) {
    Json root = Json::parse(R"({
      "name": "tool", "layer": 2,
      "transform": { "position": [1, 2, 0], "scale": [2, 2, 1] },
      "components": [
        { "type": "Rigidbody2D", "bodyType": "Kinematic", "velocity": [1, 0] },
        { "type": "BoxCollider2D", "size": [1, 0.5], "offset": [0.5, 0], "isTrigger": true },
        { "type": "CircleCollider2D", "radius": 0.25, "enabled": false },
        { "type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]] }
      ]})");
    Template t("tool", "Tools/tool.json", root);
    GameObject* go = t.Instantiate();
    auto* rb = go->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb->velocity, (Vector2{1, 0}));
    auto* box = go->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vector2{1, 0.5f}));
    EXPECT_FALSE(go->GetComponent<CircleCollider2D>()->enabled());
    EXPECT_EQ(go->GetComponent<PolygonCollider2D>()->points.size(), 3u);
    // Box: x 1..3, y 1.5..2.5 in the world; the layer keeps it from default queries.
    EXPECT_TRUE(Physics2D::OverlapPointAll({2.9f, 1.8f}).empty());
    // The scale of 2 makes the box 2 x 1 and its offset 1, so it is centred at (2, 2). It is the
    // only hit: the circle is disabled, and the triangle starts at y 2, above the probe at 1.8.
    EXPECT_EQ(Physics2D::OverlapPointAll({2.9f, 1.8f}, Physics2D::AllLayers).size(), 1u);

    Json bad = Json::parse(R"({ "name": "x", "components": [ { "type": "Rigidbody2D", "bodyType": "Floating" } ] })");
    // A bad value does not stop the test run. It is reported in the log with both the template's
    // path and the offending word, so the author of the file can find it.
    Template("x", "Tools/x.json", bad).Instantiate();
    EXPECT_TRUE(HasLineContaining("Tools/x.json")) << LogText();
    EXPECT_TRUE(HasLineContaining("unknown bodyType 'Floating'")) << LogText();
}

}  // namespace
