#pragma once
// Asynchronous routines ("awaitable tasks").
//
//   Task<Ref<Template>> LoadStage(std::string key) {
//       auto op = Resources::LoadAsync<Template>(key);
//       co_await op;
//       co_return op.asset();
//   }
//
// A Task starts eagerly, runs until its first co_await and is resumed on the
// main thread when what it waits for completes. Dropping a Task does not stop
// it; an exception that escapes a task nobody awaits goes to the error log.
//
// Cancellation is kept by the task itself, so code after an await never runs
// on a dead object:
//  - A task that is a member coroutine of an engine object is owned by it. When
//    the object is destroyed, its suspended tasks are resumed at once and unwind
//    with TaskCancelled (their frames are freed then, destructors run); a task
//    that is running at that moment unwinds at its next co_await.
//  - A stop reaches the task being awaited: a cancelled task cancels the task it
//    waits for, and so on down the chain; each one unwinds, and the
//    TaskCancelled reaches every awaiting parent.
//  - A task waiting on an operation that is dropped without completing is
//    cancelled in the next continuation phase, and whatever still waits when the
//    outermost engine shuts down is cancelled then, so no frame is leaked.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/MainThread.h"
#include "platform/Object.h"

namespace engine {

class TaskCancelled : public std::runtime_error {
public:
    TaskCancelled() : std::runtime_error("[Exception] task cancelled: its object was destroyed") {}
};

template <class T = void>
class Task;

namespace detail {
void LogUnobservedTaskError(std::exception_ptr e);

/// One suspension of a coroutine on an operation that reports its end by a
/// callback. Shared by the awaiter and the callback, so that whichever comes
/// second sees what the other did.
struct PendingWait {
    enum class State : uint8_t { Waiting, Posted, Resumed, Cancelled };
    std::coroutine_handle<> handle;
    State state = State::Waiting;

    /// The operation finished: resume in the main thread's continuation phase.
    static void Completed(const std::shared_ptr<PendingWait>& w);
    /// Resume now; the await throws TaskCancelled.
    void Cancel();
};

struct TaskPromiseBase {
    TaskPromiseBase();
    ~TaskPromiseBase();
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;

    std::coroutine_handle<> self;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool done = false;
    bool detached = false;
    bool observed = false;
    bool stopRequested = false;
    bool hasOwner = false;
    Ref<Object> owner;

    /// What the suspended task waits for (at most one is set).
    TaskPromiseBase* awaiting = nullptr;
    std::shared_ptr<PendingWait> wait;

    void SetOwner(Object& self);
    bool StopRequested() const { return stopRequested || (hasOwner && !owner); }
    /// Cancels this task and the one it waits for. May resume and free the
    /// frame: touch nothing of the promise afterwards.
    void RequestStop();
    /// Called when the body has ended.
    void Finished();

private:
    friend void CancelTasksOwnedBy(Object&);
    friend void CancelAllTasks();
    friend size_t LiveTaskCount();
    void LinkOwner(Object& obj);
    void UnlinkOwner();

    Object* m_ownerObject = nullptr;  // set while listed with the owner
    TaskPromiseBase* m_prevOwned = nullptr;
    TaskPromiseBase* m_nextOwned = nullptr;
    TaskPromiseBase* m_prevLive = nullptr;
    TaskPromiseBase* m_nextLive = nullptr;
};

/// Cancels every unfinished task owned by `obj` (the world calls it when the
/// object is destroyed, with the object's handles already null).
void CancelTasksOwnedBy(Object& obj);
/// Cancels every suspended task (the outermost engine's shutdown).
void CancelAllTasks();
/// Unfinished task frames (for tests).
size_t LiveTaskCount();

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};
template <>
struct TaskPromise<void> : TaskPromiseBase {
    void return_void() {}
};

template <class T>
struct IsTaskType : std::false_type {};
template <class T>
struct IsTaskType<Task<T>> : std::true_type {};

/// Awaiting one task from another: links the two so that a stop of the parent
/// reaches the child, and checks the parent's own stop when it resumes.
template <class U>
struct ChildTaskAwaiter {
    Task<U>& child;
    TaskPromiseBase& parent;
    bool await_ready() {
        if (parent.StopRequested()) {
            child.RequestStop();
            return true;
        }
        return child.IsDone();
    }
    void await_suspend(std::coroutine_handle<> h) {
        child.promise().continuation = h;
        parent.awaiting = &child.promise();
    }
    decltype(auto) await_resume() {
        parent.awaiting = nullptr;
        if (parent.StopRequested()) throw TaskCancelled();
        return child.GetResult();
    }
};

/// Any other awaitable inside a task: the task's stop is checked before it
/// waits and after it resumes.
template <class Awaiter>
struct StopCheckedAwaiter {
    Awaiter inner;
    TaskPromiseBase& task;
    bool await_ready() { return task.StopRequested() || inner.await_ready(); }
    template <class P>
    decltype(auto) await_suspend(std::coroutine_handle<P> h) {
        return inner.await_suspend(h);
    }
    decltype(auto) await_resume() {
        if (task.StopRequested()) throw TaskCancelled();
        return inner.await_resume();
    }
};
}  // namespace detail

template <class T>
class Task {
public:
    struct promise_type : detail::TaskPromise<T> {
        promise_type() = default;
        // A member coroutine of an engine object receives the object first
        // (g++ 12 passes `this` as a pointer there, the standard says `*this`;
        // both are accepted). Closures are never owners: their type is still
        // incomplete here, so the tag test simply fails for them.
        template <class Self, class... Args>
        promise_type(Self& self, Args&...) {
            using Plain = std::remove_cvref_t<std::remove_pointer_t<Self>>;
            if constexpr (requires { typename Plain::EngineObjectTag; }) {
                if constexpr (std::is_pointer_v<Self>)
                    this->SetOwner(*self);
                else
                    this->SetOwner(self);
            }
        }
        Task get_return_object() {
            auto h = std::coroutine_handle<promise_type>::from_promise(*this);
            this->self = h;
            return Task(h);
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                p.Finished();
                if (p.continuation) return p.continuation;
                if (p.detached) {
                    if (p.exception && !p.observed) detail::LogUnobservedTaskError(p.exception);
                    h.destroy();
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void unhandled_exception() { this->exception = std::current_exception(); }

        template <class A>
        auto await_transform(A&& a) {
            using Plain = std::remove_cvref_t<A>;
            if constexpr (detail::IsTaskType<Plain>::value) {
                return detail::ChildTaskAwaiter<typename Plain::value_type>{a, *this};
            } else if constexpr (requires { std::forward<A>(a).operator co_await(); }) {
                using Inner = decltype(std::forward<A>(a).operator co_await());
                return detail::StopCheckedAwaiter<Inner>{std::forward<A>(a).operator co_await(), *this};
            } else {
                using Inner = std::conditional_t<std::is_lvalue_reference_v<A>, A, Plain>;
                return detail::StopCheckedAwaiter<Inner>{std::forward<A>(a), *this};
            }
        }
    };
    using Handle = std::coroutine_handle<promise_type>;
    using value_type = T;

    Task() = default;
    Task(Task&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Task() { Release(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool IsDone() const { return !m_handle || m_handle.promise().done; }
    bool IsFaulted() const { return m_handle && m_handle.promise().done && m_handle.promise().exception; }
    /// The result; rethrows the task's exception. Only once done.
    decltype(auto) GetResult() const {
        if (!m_handle) throw std::logic_error("[Exception] empty task");
        auto& p = m_handle.promise();
        if (!p.done) throw std::logic_error("[Exception] task has not finished");
        p.observed = true;
        if (p.exception) std::rethrow_exception(p.exception);
        if constexpr (!std::is_void_v<T>) return (*p.value);
    }
    /// Cancels the task (and what it awaits); it unwinds with TaskCancelled.
    void RequestStop() {
        if (m_handle && !m_handle.promise().done) m_handle.promise().RequestStop();
    }

    /// Internal: the awaiting side of a task links itself here.
    promise_type& promise() const { return m_handle.promise(); }

private:
    explicit Task(Handle h) : m_handle(h) {}
    void Release() {
        if (!m_handle) return;
        auto& p = m_handle.promise();
        if (p.done) {
            if (p.exception && !p.observed) detail::LogUnobservedTaskError(p.exception);
            m_handle.destroy();
        } else {
            p.detached = true;  // it frees itself when it ends
        }
        m_handle = {};
    }
    Handle m_handle;
};

/// An operation that completes later on the main thread (loads, requests).
/// Awaitable from tasks (resumes through the main-thread queue) and from
/// routines (polled once a frame).
class AsyncCompletion {
public:
    bool IsDone() const { return m_done; }
    /// Runs now when already done, else when Complete() is called.
    void OnCompleted(std::function<void()> fn) {
        if (m_done)
            fn();
        else
            m_callbacks.push_back(std::move(fn));
    }
    void Complete() {
        if (m_done) return;
        m_done = true;
        auto cbs = std::move(m_callbacks);
        for (auto& cb : cbs) cb();
    }

private:
    bool m_done = false;
    std::vector<std::function<void()>> m_callbacks;
};

namespace detail {
/// The callback an awaiter leaves with an operation. Should the operation drop
/// it without ever calling it, the waiting coroutine would never resume; the
/// last copy's end then cancels it instead (through the main-thread queue,
/// since operations are often dropped from inside other callbacks).
class WaitCallback {
public:
    explicit WaitCallback(std::shared_ptr<PendingWait> w);
    void operator()() const;

private:
    struct Guard {
        std::shared_ptr<PendingWait> wait;
        Guard() = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();
    };
    std::shared_ptr<Guard> m_guard;
};
}  // namespace detail

/// Awaiter for anything exposing IsDone() and OnCompleted(fn) from a task.
template <class Op>
struct CompletionAwaiter {
    Op& op;
    std::shared_ptr<detail::PendingWait> wait{};
    detail::TaskPromiseBase* task = nullptr;

    bool await_ready() const { return op.IsDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        wait = std::make_shared<detail::PendingWait>();
        wait->handle = h;
        if constexpr (std::is_base_of_v<detail::TaskPromiseBase, P>) {
            task = &h.promise();
            task->wait = wait;
        }
        op.OnCompleted(detail::WaitCallback(wait));
    }
    void await_resume() {
        if (task) task->wait.reset();
        if (wait && wait->state == detail::PendingWait::State::Cancelled) throw TaskCancelled();
    }
};

}  // namespace engine
