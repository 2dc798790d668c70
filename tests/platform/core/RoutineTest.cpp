/*
 * Checks the two kinds of coroutine the platform offers. Routines belong to a behaviour, run up to
 * their first wait when started, go on as frames pass and end with their owner. Tasks also start
 * at once but wait on a completion, whose firing queues them for the main thread. The lambda
 * coroutines here capture nothing and take their state as parameters: parameters live in the
 * coroutine frame, while captures would live in a lambda object that is often gone by the first
 * resume.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "TestWorld.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/StaticCoroutine.h"
#include "platform/Task.h"
#include "platform/Time.h"
#include "platform/World.h"

using namespace engine;

namespace {

class Runner : public Behaviour {};

// Counts destructor runs. As a local of a coroutine it shows when the frame is destroyed, also
// when the body did not reach its end.
struct Guarded {
    int* counter;
    explicit Guarded(int* c) : counter(c) {}
    ~Guarded() { ++*counter; }
};

// Writes one number per frame, so id 1 with count 3 gives 100, 101, 102. It waits once more after
// the last number and therefore ends a frame later.
Routine Steps(std::vector<int>& out, int id, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(id * 100 + i);
        co_await NextFrame{};
    }
}

}  // namespace

class Routines : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        go = GameObject::Create("Runner");
        runner = go->AddComponent<Runner>();
    }
    GameObject* go = nullptr;
    Runner* runner = nullptr;
};

TEST_F(Routines, StartRunsAtOnceToTheFirstWaitThenOncePerFrame) {
    std::vector<int> out;
    runner->StartRoutine(Steps(out, 1, 3));
    EXPECT_EQ(out, (std::vector<int>{100}));
    RunFrames(1);
    EXPECT_EQ(out, (std::vector<int>{100, 101}));
    // The first of these frames writes 102 and the second ends the routine. The others show that
    // nothing more happens.
    RunFrames(5);
    EXPECT_EQ(out, (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(world().routines().RunningCount(), 0u);
}

TEST_F(Routines, SecondsUntilWhileAndRealSeconds) {
    double resumedAt = -1;
    bool flag = false;
    int phase = 0;
    runner->StartRoutine([](double& at, bool& f, int& ph) -> Routine {
        co_await Seconds{0.5f};
        at = Time::time;
        ph = 1;
        co_await Until{[&f] { return f; }};
        ph = 2;
        co_await While{[&f] { return f; }};
        ph = 3;
        co_await RealSeconds{0.1f};
        ph = 4;
    }(resumedAt, flag, phase));
    RunFor(0.45);
    EXPECT_EQ(phase, 0);
    RunFor(0.1);
    EXPECT_EQ(phase, 1);
    // The wait may overshoot by part of a frame but must not end early.
    EXPECT_GE(resumedAt, 0.5);
    RunFrames(3);
    EXPECT_EQ(phase, 1);
    // The predicate is polled as frames run. Until ends in the next frame, and While then holds
    // the routine at phase 2 because the same flag is still true.
    flag = true;
    RunFrames(1);
    EXPECT_EQ(phase, 2);
    flag = false;
    RunFrames(1);
    EXPECT_EQ(phase, 3);
    Time::timeScale = 0;  // real seconds pass while game time stands still
    RunFor(0.15);
    EXPECT_EQ(phase, 4);
}

TEST_F(Routines, StoppedFromInsideItselfEndsAtItsNextWaitAndRunsDestructors) {
    int destroyed = 0;
    int after = 0;
    // Passed by reference because it is assigned only after StartRoutine returns. The routine
    // waits a frame before using it, so by then it holds the real handle.
    RoutineHandle self;
    self = runner->StartRoutine([](RoutineHandle& h, Runner* r, int& d, int& a) -> Routine {
        Guarded g(&d);
        co_await NextFrame{};
        r->StopRoutine(h);
        ++a;  // runs: the stop takes effect when it suspends
        co_await NextFrame{};
        ++a;
    }(self, runner, destroyed, after));
    EXPECT_TRUE(self.IsRunning());
    RunFrames(1);
    EXPECT_FALSE(self.IsRunning());
    // The second increment is not reached, and Guarded has run its destructor exactly once.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(destroyed, 1);
    RunFrames(3);
    EXPECT_EQ(after, 1);
}

TEST_F(Routines, StopAllFromInsideAndFromOutside) {
    int a = 0, b = 0;
    auto loop = [](int& n) -> Routine {
        while (true) {
            ++n;
            co_await NextFrame{};
        }
    };
    runner->StartRoutine(loop(a));
    runner->StartRoutine([](Runner* r, int& n) -> Routine {
        co_await NextFrame{};
        r->StopAllRoutines();
        // Still runs after the stop: a routine that stops itself goes on to its next wait, so n
        // ends at 1.
        ++n;
        co_await NextFrame{};
        ++n;
    }(runner, b));
    RunFrames(4);
    EXPECT_EQ(a, 2);  // at start, then frame 1 before the other one stopped everything
    EXPECT_EQ(b, 1);
    EXPECT_EQ(world().routines().RunningCount(), 0u);
}

TEST_F(Routines, DeactivatingTheObjectStopsItsWaitingRoutines) {
    int destroyed = 0, reached = 0;
    RoutineHandle h = runner->StartRoutine([](int& d, int& r) -> Routine {
        Guarded g(&d);
        co_await Seconds{1};
        ++r;
    }(destroyed, reached));
    RunFrames(2);
    go->SetActive(false);
    // Checked before another frame runs: deactivation destroys the waiting routine, its locals
    // included, within the call.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(destroyed, 1);
    // Activating again does not bring the stopped routine back, even when its second has long
    // passed.
    go->SetActive(true);
    RunFor(2);
    EXPECT_EQ(reached, 0);
    // Cannot start on an inactive object.
    go->SetActive(false);
    std::vector<int> unused;
    EXPECT_FALSE(runner->StartRoutine(Steps(unused, 1, 1)).IsRunning());
}

TEST_F(Routines, NestedRoutineRunsToItsEndAndStopsWithItsParent) {
    std::vector<int> out;
    int innerDestroyed = 0;
    auto inner = [](std::vector<int>& o, int& d) -> Routine {
        Guarded g(&d);
        o.push_back(1);
        co_await NextFrame{};
        o.push_back(2);
        co_await NextFrame{};
        o.push_back(3);
    };
    RoutineHandle h = runner->StartRoutine([](std::vector<int>& o, int& d, auto innerFn) -> Routine {
        // Awaiting a routine runs it as part of this one, so it reaches its own first wait during
        // StartRoutine. One frame later the list holds 1 and 2.
        co_await innerFn(o, d);
        o.push_back(4);
    }(out, innerDestroyed, inner));
    RunFrames(1);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    runner->StopRoutine(h);
    // Stopping the outer routine also destroys the nested frame it was waiting on.
    EXPECT_EQ(innerDestroyed, 1);
    RunFrames(3);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));

    // Unstopped, the parent goes on right after the nested one ends.
    out.clear();
    runner->StartRoutine([](std::vector<int>& o, int& d, auto innerFn) -> Routine {
        co_await innerFn(o, d);
        o.push_back(4);
    }(out, innerDestroyed, inner));
    // The second frame writes 3, ends the nested routine and writes 4, with no extra frame for the
    // return to the parent.
    RunFrames(2);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Routines, ExceptionReachesTheParentAndAnUncaughtOneIsLogged) {
    bool caught = false;
    runner->StartRoutine([](bool& c) -> Routine {
        try {
            // An exception leaving the nested routine is thrown again at this co_await, where the
            // parent can catch it. The routine started below has no parent, so its exception goes
            // to the log.
            co_await []() -> Routine {
                co_await NextFrame{};
                throw std::runtime_error("[Exception] inner failed");
            }();
        } catch (const std::runtime_error&) {
            c = true;
        }
    }(caught));
    runner->StartRoutine([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("[Exception] top failed");
    }());
    RunFrames(2);
    EXPECT_TRUE(caught);
    EXPECT_TRUE(HasLine("[Exception] top failed"));
    EXPECT_FALSE(HasLine("[Exception] inner failed"));
}

TEST_F(Routines, WaitingOnAnotherRoutinesHandle) {
    int done = 0;
    RoutineHandle slow = runner->StartRoutine([]() -> Routine { co_await Seconds{0.3f}; }());
    runner->StartRoutine([](RoutineHandle h, int& d) -> Routine {
        co_await h;
        d = 1;
    }(slow, done));
    // The awaited routine takes 0.3 s, and the checks at about 0.2 s and 0.4 s lie on either side
    // of it.
    RunFor(0.2);
    EXPECT_EQ(done, 0);
    RunFor(0.2);
    EXPECT_EQ(done, 1);
}

TEST_F(Routines, ManyRoutinesAndHandleReuseStaySeparate) {
    std::vector<int> out;
    RoutineHandle a = runner->StartRoutine(Steps(out, 1, 1));
    RunFrames(2);
    EXPECT_FALSE(a.IsRunning());
    RoutineHandle b = runner->StartRoutine(Steps(out, 2, 5));
    // Starting another routine must not make the finished handle look alive again, even if both
    // use the same slot.
    EXPECT_FALSE(a.IsRunning());
    runner->StopRoutine(a);  // an old handle never stops the routine in its slot
    EXPECT_TRUE(b.IsRunning());
}

// ---- tasks -------------------------------------------------------------------

namespace {
// Suspends until the gate completes, then returns twice the value. The gate is held by reference
// and has to outlive the task.
Task<int> Twice(AsyncCompletion& gate, int v) {
    co_await CompletionAwaiter<AsyncCompletion>{gate};
    co_return v * 2;
}

class TaskOwner : public Behaviour {
public:
    int reached = 0;
    Task<> WaitThenTouch(AsyncCompletion& gate) {
        co_await CompletionAwaiter<AsyncCompletion>{gate};
        // Touches the object after the wait, so resuming once the owner is destroyed would write
        // to freed memory. The scene change test relies on the task being cancelled instead.
        ++reached;
    }
};
}  // namespace

TEST_F(Routines, TaskStartsEagerlyAndResumesOnTheMainThreadQueue) {
    AsyncCompletion gate;
    bool started = false;
    auto t = [](AsyncCompletion& g, bool& s) -> Task<int> {
        s = true;
        int v = co_await Twice(g, 21);
        co_return v;
    }(gate, started);
    EXPECT_TRUE(started);
    EXPECT_FALSE(t.IsDone());
    gate.Complete();
    EXPECT_FALSE(t.IsDone());  // posted, not resumed inline
    // One frame is enough for the whole chain: Twice resumes with 21 * 2 = 42 and the task
    // awaiting it finishes as well.
    RunFrames(1);
    ASSERT_TRUE(t.IsDone());
    EXPECT_EQ(t.GetResult(), 42);
}

TEST_F(Routines, RoutineAwaitsATaskResult) {
    AsyncCompletion gate;
    int got = 0;
    runner->StartRoutine([](AsyncCompletion& g, int& out) -> Routine {
        out = co_await Twice(g, 5);
    }(gate, got));
    // Frames alone do not move the routine on, because the task it awaits still waits for the
    // gate.
    RunFrames(2);
    EXPECT_EQ(got, 0);
    gate.Complete();
    RunFrames(1);
    EXPECT_EQ(got, 10);
}

TEST_F(Routines, UnobservedTaskExceptionIsLoggedNeverFatal) {
    AsyncCompletion gate;
    // The returned task is discarded while it is suspended. Its coroutine lives on, and the later
    // exception is logged because nobody can receive it.
    [](AsyncCompletion& g) -> Task<> {
        co_await CompletionAwaiter<AsyncCompletion>{g};
        throw std::runtime_error("[Exception] nobody listens");
    }(gate);  // dropped at once
    gate.Complete();
    RunFrames(1);
    EXPECT_TRUE(HasLine("[Exception] nobody listens"));
}

TEST_F(Routines, TaskContinuationAfterASceneChange) {
    UseResources(std::string(FIXTURE_DIR) + "/Resources");
    RegisterProbe();
    ASSERT_TRUE(SceneManager::ActivateNow("First"));
    AsyncCompletion gate;
    Ref<GameObject> inFirst(GameObject::Find("FirstThing"));
    auto* owner = inFirst->AddComponent<TaskOwner>();
    Ref<TaskOwner> ownerRef(owner);
    owner->WaitThenTouch(gate);  // a member task of an object of the first scene
    bool sawNull = false;
    bool ran = false;
    // The handle is taken by value, so the frame keeps its own copy and can test it after the
    // scene change.
    auto free = [](AsyncCompletion& g, Ref<GameObject> r, bool& n, bool& ranFlag) -> Task<> {
        co_await CompletionAwaiter<AsyncCompletion>{g};
        ranFlag = true;
        n = !r;
    }(gate, inFirst, sawNull, ran);
    SceneManager::LoadSceneAsync("Second");
    RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    // Completed only after the first scene is gone, so both tasks become due when their objects no
    // longer exist.
    gate.Complete();
    RunFrames(1);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sawNull);          // the free task runs and sees the old scene gone
    EXPECT_FALSE(ownerRef);        // the member task was cancelled, not run on a dead object
    EXPECT_FALSE(HasLineContaining("cancelled"));
}

TEST_F(Routines, StaticCoroutineRunsServicesRoutinesAndPerformDestroysIt) {
    int n = 0;
    StaticCoroutine::StartStaticCoroutine([](int& c) -> Routine {
        co_await NextFrame{};
        ++c;
    }(n));
    EXPECT_NE(GameObject::Find("StaticCoroutine"), nullptr);
    // An empty handle stops nothing, so the routine started above still raises n to 1.
    StaticCoroutine::StopStaticCoroutine({});
    RunFrames(2);
    EXPECT_EQ(n, 1);
    StaticCoroutine::Instance()->Perform([](int& c) -> Routine {
        co_await NextFrame{};
        ++c;
    }(n));
    RunFrames(3);
    EXPECT_EQ(n, 2);
    // Perform removes the host object once its routine has ended, whereas StartStaticCoroutine
    // left it in place.
    EXPECT_EQ(GameObject::Find("StaticCoroutine"), nullptr);
}
