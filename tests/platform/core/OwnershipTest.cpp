// The world owns every object, components included: each is freed exactly once,
// by the world, after every handle to it reads null.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/World.h"

using namespace engine;

namespace {

std::vector<std::string>& Freed() {
    static std::vector<std::string> log;
    return log;
}

/// Records its destruction, and what it could still see at that moment.
class Tracked : public Component {
public:
    std::string label;
    std::vector<Ref<Component>> watched;  // handles that must already read null
    ~Tracked() override {
        std::string entry = label;
        for (const auto& w : watched)
            if (w) entry += " (a watched handle was still live)";
        // The object itself goes after its components, so its name is readable here.
        entry += "@" + gameObject().name;
        Freed().push_back(entry);
    }
};

Tracked* Add(GameObject& go, std::string label) {
    auto* t = go.AddComponent<Tracked>();
    t->label = std::move(label);
    return t;
}

}  // namespace

class Ownership : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Freed().clear();
    }
};

TEST_F(Ownership, DestroyingAComponentFreesItOnceAndLeavesItsSiblings) {
    GameObject* go = GameObject::Create("A");
    Tracked* a = Add(*go, "a");
    Tracked* b = Add(*go, "b");
    Ref<Component> ra(a), rb(b);
    a->watched = {ra};
    DestroyImmediate(a);
    EXPECT_EQ(Freed(), (std::vector<std::string>{"a@A"}));
    EXPECT_FALSE(ra);
    ASSERT_TRUE(rb);
    EXPECT_EQ(go->GetComponents<Tracked>(), (std::vector<Tracked*>{b}));
    RunFrames(1);
    EXPECT_EQ(Freed().size(), 1u);
}

TEST_F(Ownership, DestroyingATreeFreesEveryComponentOnceChildrenFirstLastAddedFirst) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    Tracked* p1 = Add(*parent, "p1");
    Tracked* p2 = Add(*parent, "p2");
    Tracked* c1 = Add(*child, "c1");
    // Every component of an object is unreachable before the first of them is freed.
    p1->watched = {Ref<Component>(p1), Ref<Component>(p2)};
    p2->watched = {Ref<Component>(p1), Ref<Component>(p2)};
    c1->watched = {Ref<Component>(c1)};
    const size_t before = World::Current().LiveObjectCount();
    Destroy(parent);
    RunFrames(1);
    EXPECT_EQ(Freed(), (std::vector<std::string>{"c1@C", "p2@P", "p1@P"}));
    // Two objects, two transforms, three components.
    EXPECT_EQ(World::Current().LiveObjectCount(), before - 7);
}

TEST_F(Ownership, AWorldFreesTheComponentsOfObjectsStillAliveWhenItEnds) {
    {
        World inner;
        GameObject* go = GameObject::Create("Left");
        Add(*go, "x");
        Add(*go, "y");
        GameObject* kept = GameObject::Create("Kept");
        DontDestroyOnLoad(*kept);
        Add(*kept, "z");
        EXPECT_TRUE(Freed().empty());
    }
    std::vector<std::string> freed = Freed();
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"x@Left", "y@Left", "z@Kept"}));
}
