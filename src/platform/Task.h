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
// A task that is a member of an engine object is cancelled when that object
// has been destroyed by the time it would resume: it then unwinds with
// TaskCancelled instead of touching a dead object.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/MainThread.h"
#include "platform/Object.h"

namespace engine {

class TaskCancelled : public std::runtime_error {
public:
    TaskCancelled() : std::runtime_error("[Exception] task cancelled: its object was destroyed") {}
};

namespace detail {
void LogUnobservedTaskError(std::exception_ptr e);

struct TaskPromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool done = false;
    bool detached = false;
    bool observed = false;
    bool hasOwner = false;
    Ref<Object> owner;

    void SetOwner(Object& self) {
        hasOwner = true;
        owner = Ref<Object>(&self);
    }

    bool OwnerGone() const { return hasOwner && !owner; }
};

/// Resumes a suspended task on the main thread, or cancels it when its owner died.
template <class P>
void ResumeLater(std::coroutine_handle<P> h, bool* cancelledFlag) {
    MainThread::Post([h, cancelledFlag] {
        if constexpr (std::is_base_of_v<TaskPromiseBase, P>) {
            if (h.promise().OwnerGone()) *cancelledFlag = true;
        }
        h.resume();
    });
}
}  // namespace detail

template <class T = void>
class Task;

namespace detail {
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
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                p.done = true;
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
    };
    using Handle = std::coroutine_handle<promise_type>;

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

    // Awaiting from another task.
    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_handle.promise().continuation = awaiting; }
    decltype(auto) await_resume() const { return GetResult(); }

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

/// Awaiter for anything exposing IsDone() and OnCompleted(fn) from a task.
template <class Op>
struct CompletionAwaiter {
    Op& op;
    bool cancelled = false;
    bool await_ready() const { return op.IsDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        op.OnCompleted([h, this] { detail::ResumeLater(h, &cancelled); });
    }
    void await_resume() const {
        if (cancelled) throw TaskCancelled();
    }
};

}  // namespace engine
