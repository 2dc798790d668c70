/*
 * Checks the object model through its public calls: hook order, deferred destruction, lookup,
 * transform inheritance, template building, asset caching and scene loading. The tests build
 * objects or load fixture data, let frames pass where the behaviour needs them, then compare
 * handles, the log or the hook journal with exact expectations. The journal is one vector shared
 * by the whole process, so the fixture empties it before a test, and a test empties it again where
 * it wants to see only later hooks. Loads by name go through the resource root chosen in SetUp,
 * which one test replaces with a directory of its own.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "TestWorld.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"
#include "platform/TemplateSlices.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

class ObjectModel : public testing_support::TestWorld {
protected:
    // The journal is a function static and outlives each test, so entries from an earlier one
    // would break the exact comparisons. Probe has to be registered before fixture data that names
    // it is loaded.
    void SetUp() override {
        TestWorld::SetUp();
        RegisterProbe();
        Journal().clear();
        UseResources(std::string(FIXTURE_DIR) + "/Resources");
    }
};

TEST_F(ObjectModel, HooksRunInOrderAndStartWaitsForTheNextStartPass) {
    GameObject* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>();
    p->label = "a";
    // Awake and OnEnable ran inside AddComponent, with the default label.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
    Journal().clear();
    // Start runs once, ahead of the first Update. Both frames then update, which gives three
    // entries for two frames.
    RunFrames(2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Start", "a.Update", "a.Update"}));
    Journal().clear();
    go->SetActive(false);
    go->SetActive(true);
    // Destroy adds nothing to the journal here. OnDestroy only appears once the next frame has
    // run.
    Destroy(go);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(Journal().back(), "a.OnDestroy");
}

// Awake depends on the object being active, while OnEnable, Start and Update also need the
// behaviour itself to be enabled. The test switches the two conditions on one at a time to tell
// them apart.
TEST_F(ObjectModel, InactiveObjectAwakesAtFirstActivationEvenWhenDisabled) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->SetEnabled(false);
    // On an inactive object AddComponent runs no hook at all, not even Awake.
    EXPECT_TRUE(Journal().empty());
    go->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Awake"}));
    RunFrames(1);
    EXPECT_EQ(Journal().size(), 1u);  // neither Start nor Update while disabled
    // Enabling brings OnEnable, and the next frame runs Start and then Update. Awake is not
    // repeated, since it already ran at activation.
    p->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.Start", "probe.Update"}));
}

TEST_F(ObjectModel, RefTurnsNullOnlyAfterTheDeferredDestroy) {
    GameObject* go = GameObject::Create("A");
    GameObject* child = GameObject::Create("B");
    child->transform().SetParent(&go->transform());
    Ref<GameObject> ref(go);
    // A handle to a component of the child, not of the destroyed object, shows that the
    // destruction reaches down the tree and takes the components along.
    Ref<Transform> childRef(child->transform());
    Destroy(go);
    // Until the frame has run, the object is only marked, so the handle still works and the
    // pending state can be read through it.
    EXPECT_TRUE(ref);
    EXPECT_TRUE(ref->IsDestroyPending());
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Member access through a null handle throws instead of dereferencing a null pointer.
    EXPECT_THROW((void)ref->name, NullReferenceError);
    // A new object in the freed slot is not reached through the old handle.
    GameObject* again = GameObject::Create("C");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.get(), again);
}

TEST_F(ObjectModel, DestroyWithDelayUsesGameTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    // The two runs end at about 0.45 s and 0.55 s, either side of the 0.5 s delay, so the length
    // of a single frame does not decide the result.
    RunFor(0.45);
    EXPECT_TRUE(ref);
    RunFor(0.1);
    EXPECT_FALSE(ref);
}

// The Time members read whichever engine is current. Constructing a second engine makes its clock
// the visible one, and destroying it brings the first clock back, so engines have to nest like
// scopes.
TEST_F(ObjectModel, EachEngineHasItsOwnClockAndANewOneStartsAtZero) {
    Time::timeScale = 0.5f;
    RunFrames(10);
    const double outerTime = Time::time;
    ASSERT_EQ(Time::frameCount.get(), 10);
    {
        Engine inner;
        EXPECT_EQ(Time::frameCount.get(), 0);
        EXPECT_EQ(Time::time.get(), 0.0);
        EXPECT_EQ(Time::timeScale.get(), 1.f);
        inner.RunFrames(3);
        EXPECT_EQ(Time::frameCount.get(), 3);
        // Left at a value unlike the outer 0.5, so a scale leaking out of the inner engine would
        // be caught below.
        Time::timeScale = 2;
    }
    // The first engine's clock is where it was, its scale included.
    EXPECT_EQ(Time::frameCount.get(), 10);
    EXPECT_EQ(Time::time.get(), outerTime);
    EXPECT_EQ(Time::timeScale.get(), 0.5f);
    RunFrames(1);
    // A frame is 1/60 s of unscaled time. At a scale of 0.5, game time moves on by 0.5 / 60, about
    // 0.0083 s.
    EXPECT_NEAR(Time::time - outerTime, 0.5 / 60, 1e-9);
}

TEST_F(ObjectModel, FindSeesActiveObjectsInEveryScene) {
    GameObject* a = GameObject::Create("Target");
    GameObject* kept = GameObject::Create("Kept");
    // Kept is marked to survive scene loads, yet lookup by name and by type must still reach it
    // and its children.
    DontDestroyOnLoad(*kept);
    EXPECT_EQ(GameObject::Find("Target"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Target"), nullptr);
    EXPECT_EQ(GameObject::Find("Kept"), kept);
    GameObject* child = GameObject::Create("Inner");
    child->transform().SetParent(&kept->transform());
    // A slash in the name makes it a path, here Inner below Kept.
    EXPECT_EQ(GameObject::Find("Kept/Inner"), child);
    // Kept and Inner count. Target was deactivated above and is left out, as it is in Find.
    EXPECT_EQ(FindObjectsOfType<GameObject>().size(), 2u);
}

TEST_F(ObjectModel, FindObjectsOfTypeListsTheNewestFirstEvenInReusedSlots) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    // The immediate form frees the slots at once, so D and E can reuse them without a frame in
    // between.
    DestroyImmediate(a);
    DestroyImmediate(b);
    GameObject* d = GameObject::Create("D");  // takes a freed slot below C's
    GameObject* e = GameObject::Create("E");
    std::vector<std::string> names;
    for (GameObject* go : FindObjectsOfType<GameObject>()) names.push_back(go->name);
    // Order follows creation, not slot position: D sits in a slot below C's but was made later, so
    // it comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"E", "D", "C"}));
    EXPECT_TRUE(c && d && e);
}

namespace {
// A second type derived from Behaviour beside Probe, so that a query for the base has more than
// one type to merge.
class Other : public Behaviour {};
}  // namespace

TEST_F(ObjectModel, FindObjectsOfTypeOfABaseMergesEveryDerivedTypeNewestFirst) {
    // Asked before any Other exists, so the later type must still join the answer.
    EXPECT_TRUE(FindObjectsOfType<Other>().empty());
    auto* p1 = GameObject::Create("p1")->AddComponent<Probe>();
    // Queries again on each call, so every check below sees the objects as they are at that point.
    auto names = [] {
        std::vector<std::string> out;
        for (Behaviour* b : FindObjectsOfType<Behaviour>()) out.push_back(b->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"p1"}));
    GameObject::Create("o1")->AddComponent<Other>();
    auto* p2 = GameObject::Create("p2")->AddComponent<Probe>();
    GameObject* o2 = GameObject::Create("o2");
    o2->AddComponent<Other>();
    // The two types were created alternately. Joining one type's list after the other's would give
    // o2, o1, p2, p1, so the result has to be merged by age.
    EXPECT_EQ(names(), (std::vector<std::string>{"o2", "p2", "o1", "p1"}));
    // Disabled behaviours, inactive objects and destroyed ones drop out; a new one in a freed slot is newest.
    p2->SetEnabled(false);
    o2->SetActive(false);
    DestroyImmediate(&p1->gameObject());
    GameObject::Create("o3")->AddComponent<Other>();
    EXPECT_EQ(names(), (std::vector<std::string>{"o3", "o1"}));
    // p1 was destroyed and p2 is disabled, which leaves no Probe. Of the Others, o2 is inactive,
    // so o1 and o3 remain.
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 0u);
    EXPECT_EQ(FindObjectsOfType<Other>().size(), 2u);
}

TEST_F(ObjectModel, WorldMatrixFollowsEveryChangeUpTheParents) {
    GameObject* top = GameObject::Create("top");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->transform().SetParent(&top->transform());
    leaf->transform().SetParent(&mid->transform());
    leaf->transform().SetLocalPosition({1, 0, 0});
    Transform& t = leaf->transform();
    EXPECT_EQ(t.TransformPoint({0, 0}), (Vector2{1, 0}));
    // The stamp tells whether the world pose may have changed. It has to move when an ancestor
    // moves, even though the leaf's own values stay the same.
    const uint64_t before = t.changeStamp();
    top->transform().SetLocalPosition({0, 0, 0});  // the value it has: no change
    EXPECT_EQ(t.changeStamp(), before);
    top->transform().SetLocalPosition({5, 0, 0});
    EXPECT_GT(t.changeStamp(), before);
    // The leaf sits at 1 in mid, mid at 0 in top and top at 5, so the origin of the leaf lands on
    // x = 6.
    EXPECT_EQ(t.TransformPoint({0, 0}), (Vector2{6, 0}));
    mid->transform().SetLocalScale({2, 2, 1});
    // The scale of mid stretches the leaf's offset but not top's position: 5 + 2 * 1 = 7.
    EXPECT_EQ(t.TransformPoint({0, 0}), (Vector2{7, 0}));
    // A new parent elsewhere, world pose not kept: the leaf's own stamp moves.
    GameObject* other = GameObject::Create("other");
    other->transform().SetLocalPosition({0, 3, 0});
    t.SetParent(&other->transform(), false);
    // With the pose not kept, the local position (1, 0) is read against the new parent at (0, 3),
    // which gives (1, 3).
    EXPECT_EQ(t.TransformPoint({0, 0}), (Vector2{1, 3}));
}

TEST_F(ObjectModel, TransformKeepsWorldPoseAndSiblingOrder) {
    GameObject* parent = GameObject::Create("P");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* c = GameObject::Create("C");
    c->transform().SetPosition({10, 4, 0});
    // Without a second argument SetParent keeps the world pose and works out new local values from
    // the parent's position, rotation and scale.
    c->transform().SetParent(&parent->transform());
    EXPECT_NEAR(c->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(c->transform().position().y, 4, 1e-4);
    EXPECT_NEAR(c->transform().localPosition().x, 2, 1e-4);  // (0,4) turned back by 90 degrees, halved
    EXPECT_NEAR(c->transform().localPosition().y, 0, 1e-4);
    GameObject* d = GameObject::Create("D");
    d->transform().SetParent(&parent->transform(), false);
    // Moving D to the front pushes C from index 0 to 1, so sibling indices stay consecutive.
    d->transform().SetSiblingIndex(0);
    EXPECT_EQ(parent->transform().GetChild(0), &d->transform());
    EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
    // A turn of 180 degrees about y mirrors.
    GameObject* m = GameObject::Create("M");
    m->transform().SetLocalEulerAngles({0, 180, 0});
    EXPECT_NEAR(m->transform().TransformPoint({1, 0}).x, -1, 1e-4);
}

// Builds the whole tree in one call. The fixture holds Tree, Branch, Leaf and an inactive Hidden,
// and the sliced test below expects the same hooks from the same data.
TEST_F(ObjectModel, TemplateBuildsTreeResolvesReferencesAndRunsHooksOfActiveParts) {
    auto t = Resources::Load<Template>("Templates/Tree");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Tree(Clone)");
    EXPECT_FLOAT_EQ(root->transform().position().y, 2);
    auto* probe = root->GetComponent<Probe>();
    // The reference in the data points at another object of the same tree and must lead to the new
    // copy of Leaf.
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->name, "Leaf");
    // The labels already read "root" and "leaf" in Awake, so component data is loaded before hooks
    // run, unlike a plain AddComponent, where Awake sees the default label. The root comes before
    // its descendants.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "leaf.Awake", "leaf.OnEnable"}));
    EXPECT_EQ(Resources::Load<Template>("Templates/Tree"), t);  // cached
    EXPECT_TRUE(Resources::Exists("Templates/Tree"));
    EXPECT_FALSE(Resources::Exists("Templates/Nope"));
    // A path that climbs out of the resource root yields null, although it would lead back to the
    // same file.
    EXPECT_FALSE(Resources::Load<Template>("../Resources/Templates/Tree"));
}

TEST_F(ObjectModel, ASlicedInstantiationStaysHiddenUntilCompleteThenRunsTheSameHooks) {
    auto t = Resources::Load<Template>("Templates/Tree");
    ASSERT_TRUE(t);
    GameObject* parent = GameObject::Create("Parent");
    // The callback receives the new root. The position it sets is checked once the build is
    // complete.
    SlicedInstantiation build(t, &parent->transform(), [](GameObject& root) { root.transform().SetPosition({5, 6, 0}); });
    // One object a slice: Tree, Branch, Leaf, Hidden.
    for (int slice = 1; slice < 4; ++slice) {
        EXPECT_FALSE(build.Step(0, 1)) << slice;
        EXPECT_EQ(build.result(), nullptr);
        // The streamed front() is evaluated only when the check fails, so it is not called on an
        // empty journal.
        EXPECT_TRUE(Journal().empty()) << Journal().front();
        EXPECT_EQ(GameObject::Find("Tree(Clone)"), nullptr);  // held inactive while it grows
        // Frames pass between slices to show that a half-built tree stays without hooks while the
        // world keeps running.
        RunFrames(1);
    }
    // The fourth object completes the tree. Only now does Step return true, with the result set
    // and the tree active under its parent.
    EXPECT_TRUE(build.Step(0, 1));
    GameObject* root = build.result();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), &parent->transform());
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().name, "Branch");
    EXPECT_EQ(root->transform().GetChild(1)->gameObject().name, "Hidden");
    EXPECT_FALSE(root->transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(root->transform().position().x, 5);
    auto* probe = root->GetComponent<Probe>();
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->name, "Leaf");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "leaf.Awake", "leaf.OnEnable"}));
}

TEST_F(ObjectModel, ASlicedInstantiationCutShortLeavesNothingBehind) {
    auto t = Resources::Load<Template>("Templates/Tree");
    ASSERT_TRUE(t);
    // Its parent destroyed between slices: the build ends with no result and no hook ran.
    GameObject* parent = GameObject::Create("Parent");
    SlicedInstantiation orphaned(t, &parent->transform());
    // Two of the four objects are built, so the parent is destroyed in the middle of the work.
    EXPECT_FALSE(orphaned.Step(0, 2));
    Destroy(parent);
    RunFrames(1);
    // True means there is nothing left to do, not that the build succeeded. Callers have to look
    // at result() to tell the two apart.
    EXPECT_TRUE(orphaned.Step(0, 2));
    EXPECT_EQ(orphaned.result(), nullptr);
    // Dropped half-way (its routine stopped): the half-built tree goes at the end of the frame.
    GameObject* holder = GameObject::Create("Holder");
    {
        SlicedInstantiation dropped(t, &holder->transform());
        EXPECT_FALSE(dropped.Step(0, 3));
        // The partial root already hangs under its parent, so abandoning the build has to remove
        // it again.
        EXPECT_EQ(holder->transform().childCount(), 1);
    }
    RunFrames(1);
    EXPECT_EQ(holder->transform().childCount(), 0);
    // Checked before the Probe below is added, because that call writes its own hooks to the
    // journal.
    EXPECT_TRUE(Journal().empty());
    // Over frames from a routine: headless slices are counted, and this small tree fits in one.
    auto* runner = holder->AddComponent<Probe>();
    Ref<GameObject> made;
    // StartRoutine runs the routine up to its first wait. The tree fits in one slice, so made is
    // set when the call returns and no frame is needed.
    runner->StartRoutine(InstantiateOverFrames(t, &holder->transform(), made));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Tree(Clone)");
    EXPECT_NE(GameObject::Find("Leaf"), nullptr);
}

// A fault in one component must not cost the rest of the tree. The log line names the file and the
// place inside it, and building goes on with the next entry.
TEST_F(ObjectModel, BadTemplateDataGivesOneLineEachAndTheRestLoads) {
    auto t = Resources::Load<Template>("Templates/Broken");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(HasLineContaining("Broken.json: /components/0: unknown component type 'NoSuchComponent'")) << LogText();
    EXPECT_TRUE(HasLineContaining("Broken.json: /components/1: dangling reference 'Missing/Child'")) << LogText();
    // The component with the dangling reference is still added.
    EXPECT_NE(root->GetComponent<Probe>(), nullptr);
    EXPECT_NE(root->transform().Find("Fine"), nullptr);
    // A file that does not parse has nothing to build from, so here the load itself yields null.
    EXPECT_FALSE(Resources::Load<Template>("Templates/Unparsable"));
    EXPECT_TRUE(HasLineContaining("Unparsable.json: does not parse")) << LogText();
}

TEST_F(ObjectModel, UnusedAssetsAreUnloaded) {
    {
        auto t = Resources::Load<Template>("Templates/Tree");
        // The local handle keeps the template in use. Once the scope ends only the cache holds it,
        // and the next call releases that one asset.
        EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);
    }
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
    EXPECT_EQ(Resources::CachedCount(), 0u);
}

TEST_F(ObjectModel, SingleSceneLoadHoldsActivationAtNinetyPercent) {
    // Switches scenes within the call, so the objects of First can be looked up straight away.
    ASSERT_TRUE(SceneManager::ActivateNow("First"));
    GameObject* kept = GameObject::Create("Kept");
    DontDestroyOnLoad(*kept);
    Ref<GameObject> first(GameObject::Find("FirstThing"));
    ASSERT_TRUE(first);
    AsyncOperation op = SceneManager::LoadSceneAsync("Second");
    op.SetAllowSceneActivation(false);
    RunFrames(5);
    // With activation held, progress stops at 0.9 and the old scene stays active, however many
    // frames pass.
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    op.SetAllowSceneActivation(true);
    RunFrames(1);
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    // The switch destroys the objects of First, while Kept survives it.
    EXPECT_FALSE(first);
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    auto* p = GameObject::Find("SecondThing")->GetComponent<Probe>();
    EXPECT_TRUE(p->target);
    // An unknown scene name gives an invalid operation instead of an exception.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere").valid(), false);
}

TEST_F(ObjectModel, AScenesPicturesAreMadeBeforeItActivates) {
    testing_support::TempDir res;
    testing_support::WriteFile(res / "Art/dot.sprite.json",
              R"({"size": [8, 8], "layers": [{"type": "ellipse", "center": [4, 4], "radius": [3, 3], "fill": "#FF0000"}]})");
    testing_support::WriteFile(res / "Scenes/Pictured.json",
              R"({"name": "Pictured", "objects": [{"name": "Dot", "components": [{"type": "SpriteRenderer", "sprite": "Art/dot"}]}]})");
    UseResources(res.str());
    const bool wasHeadless = Application::isHeadless;
    // How many assets were made by the time the held scene says it is ready.
    auto madeBeforeActivation = [&](bool headless) {
        Application::isHeadless = headless;
        // Without an empty cache the second run would still count the sprite made by the first.
        Resources::ClearCache();
        AsyncOperation op = SceneManager::LoadSceneAsync("Pictured");
        op.SetAllowSceneActivation(false);
        // Inside this lambda only EXPECT_ checks will do: an ASSERT_ returns without a value, and
        // it would also skip restoring isHeadless further down.
        EXPECT_TRUE(RunUntil(engine(), [&] { return op.progress() >= 0.9f; }, 5));
        const std::size_t made = Resources::CachedCount();
        op.SetAllowSceneActivation(true);
        RunFrames(1);
        EXPECT_EQ(SceneManager::GetActiveScene().name, "Pictured");
        // Holds in both modes: when the picture is made may differ, but an active scene has it.
        EXPECT_TRUE(GameObject::Find("Dot")->GetComponent<SpriteRenderer>()->sprite);
        Application::isHeadless = wasHeadless;
        return made;
    };
    // In a window the scene is ready only once its picture is made on the threads; a headless run
    // reports it ready at once and takes the picture when the scene activates.
    EXPECT_EQ(madeBeforeActivation(false), 1u);
    EXPECT_EQ(madeBeforeActivation(true), 0u);
}

TEST_F(ObjectModel, CorruptSceneLoadsEmptyWithOneError) {
    auto op = SceneManager::LoadSceneAsync("Corrupt");
    RunFrames(1);
    EXPECT_TRUE(op.isDone());
    // The file cannot supply a name, so the scene carries the requested one. It still becomes
    // active, and callers are not left waiting on a failed load.
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Corrupt");
    EXPECT_TRUE(HasLineContaining("Corrupt.json: does not parse")) << LogText();
}

TEST_F(ObjectModel, ObjectsMadeInsideHooksGetAwakeAtOnceAndStartNextPass) {
    GameObject* go = GameObject::Create("Maker");
    auto* p = go->AddComponent<Probe>();
    bool made = false;
    p->onUpdate = [&] {
        // Only the first Update creates an object. Otherwise each frame would add another and the
        // expected list would not hold.
        if (made) return;
        made = true;
        auto* q = GameObject::Create("Made")->AddComponent<Probe>();
        // Set after AddComponent returns, so Awake and OnEnable of the new object are logged as
        // "probe" and only later hooks as "made".
        q->label = "made";
    };
    Journal().clear();
    RunFrames(2);
    // The new object gets no Start or Update in the frame that made it. In the second frame
    // made.Start precedes both updates, so the start pass runs before the update pass.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Start", "probe.Update", "probe.Awake", "probe.OnEnable",
                                                   "made.Start", "probe.Update", "made.Update"}));
}
