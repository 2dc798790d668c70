#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Task.h"
#include "platform/World.h"

using namespace engine;

namespace {

/// Records into a journal when the frame that holds it is torn down.
struct Unwound {
    std::vector<std::string>* journal;
    std::string what;
    ~Unwound() { journal->push_back(what + " unwound"); }
};

Task<int> Leaf(AsyncCompletion& gate, std::vector<std::string>& j) {
    Unwound u{&j, "leaf"};
    co_await CompletionAwaiter<AsyncCompletion>{gate};
    j.push_back("leaf resumed");
    co_return 7;
}

class Owner : public Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    int touched = 0;

    Task<> WaitOn(AsyncCompletion& gate) {
        Unwound u{journal, "member"};
        co_await CompletionAwaiter<AsyncCompletion>{gate};
        ++touched;  // would write into a freed object if the owner were gone
        journal->push_back("member resumed");
    }
    Task<int> Middle(AsyncCompletion& gate) {
        Unwound u{journal, "middle"};
        int v = co_await Leaf(gate, *journal);
        ++touched;
        co_return v + 1;
    }
    Task<> DestroysItselfFirst(AsyncCompletion& gate) {
        // Once the object is gone its members are too: the frame keeps only what it copied.
        std::vector<std::string>* j = journal;
        DestroyImmediate(&gameObject());
        j->push_back("still running");  // the frame is running: it goes on to its next await
        co_await CompletionAwaiter<AsyncCompletion>{gate};
        j->push_back("after the await");
    }
};

}  // namespace

class Tasks : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        go = GameObject::Create("Owner");
        owner = go->AddComponent<Owner>();
        owner->journal = &journal;
        baseline = detail::LiveTaskCount();
    }
    std::vector<std::string> journal;
    GameObject* go = nullptr;
    Owner* owner = nullptr;
    size_t baseline = 0;
};

TEST_F(Tasks, DestroyingTheOwnerUnwindsItsWaitingTaskAtOnceAndTheLateCompletionIsIgnored) {
    AsyncCompletion gate;
    owner->WaitOn(gate);  // dropped: the task lives on its own
    ASSERT_EQ(detail::LiveTaskCount(), baseline + 1);
    Destroy(go);
    RunFrames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"member unwound"});
    EXPECT_EQ(detail::LiveTaskCount(), baseline);
    gate.Complete();
    RunFrames(2);
    EXPECT_EQ(journal, std::vector<std::string>{"member unwound"});
    EXPECT_FALSE(HasLineContaining("cancelled"));  // a cancellation is not an error
}

TEST_F(Tasks, AStopReachesTheTasksItAwaitsAndEveryParentSeesTaskCancelled) {
    AsyncCompletion gate;
    // A free task awaits a member task, which awaits a free task waiting on the gate.
    auto top = [](Owner* o, AsyncCompletion& g, std::vector<std::string>& j) -> Task<> {
        try {
            co_await o->Middle(g);
            j.push_back("top got a result");
        } catch (const TaskCancelled&) {
            j.push_back("top saw TaskCancelled");
        }
    }(owner, gate, journal);
    ASSERT_FALSE(top.IsDone());
    DestroyImmediate(go);
    // Innermost first: the leaf is cancelled although nothing owns it.
    EXPECT_EQ(journal, (std::vector<std::string>{"leaf unwound", "middle unwound", "top saw TaskCancelled"}));
    EXPECT_TRUE(top.IsDone());
    EXPECT_NO_THROW(top.GetResult());
    gate.Complete();
    RunFrames(2);
    EXPECT_EQ(journal.size(), 3u);
    top = {};
    EXPECT_EQ(detail::LiveTaskCount(), baseline);
}

TEST_F(Tasks, AStoppedTaskThrowsTaskCancelledToItsAwaiterAndKeepsTheChainsOtherFramesSafe) {
    AsyncCompletion gate;
    Task<int> leaf = Leaf(gate, journal);
    auto parent = [](Task<int>& l) -> Task<int> { co_return co_await l; }(leaf);
    leaf.RequestStop();
    EXPECT_EQ(journal, std::vector<std::string>{"leaf unwound"});
    ASSERT_TRUE(parent.IsDone());
    EXPECT_THROW(parent.GetResult(), TaskCancelled);
    // Stopping the parent stops what it awaits.
    AsyncCompletion gate2;
    Task<int> leaf2 = Leaf(gate2, journal);
    auto parent2 = [](Task<int>& l) -> Task<int> { co_return co_await l; }(leaf2);
    parent2.RequestStop();
    EXPECT_TRUE(leaf2.IsDone());
    EXPECT_THROW(leaf2.GetResult(), TaskCancelled);
    EXPECT_THROW(parent2.GetResult(), TaskCancelled);
}

TEST_F(Tasks, TheOwnerDestroyedAfterTheCompletionWasPostedStillNeverResumesTheTask) {
    AsyncCompletion gate;
    owner->WaitOn(gate);
    gate.Complete();  // the resumption waits in the main-thread queue now
    DestroyImmediate(go);
    RunFrames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"member unwound"});
}

TEST_F(Tasks, ATaskRunningWhenItsOwnerDiesEndsAtItsNextAwait) {
    AsyncCompletion gate;
    owner->DestroysItselfFirst(gate);
    EXPECT_EQ(journal, std::vector<std::string>{"still running"});
    EXPECT_EQ(detail::LiveTaskCount(), baseline);
}

TEST_F(Tasks, AnOperationThatNeverCompletesDoesNotKeepItsTaskAlive) {
    // The operation is dropped unfinished: the task is cancelled in the next frame.
    auto op = std::make_unique<AsyncCompletion>();
    Leaf(*op, journal);
    op.reset();
    RunFrames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"leaf unwound"});
    // The operation lives in the task's own frame, so it can never be dropped:
    // the engine's shutdown cancels the task.
    [](std::vector<std::string>& j) -> Task<> {
        Unwound u{&j, "self-held"};
        auto never = std::make_shared<AsyncCompletion>();
        co_await CompletionAwaiter<AsyncCompletion>{*never};
    }(journal);
    RunFrames(3);
    EXPECT_EQ(journal.size(), 1u);
    m_engine.reset();
    EXPECT_EQ(journal.back(), "self-held unwound");
    EXPECT_EQ(detail::LiveTaskCount(), baseline);
}
