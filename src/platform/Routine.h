#pragma once
// Timed sequences as C++20 coroutines.
//
//   Routine Blink() {
//       while (true) { Show(); co_await Seconds{0.5f}; Hide(); co_await NextFrame{}; }
//   }
//   m_blink = StartRoutine(Blink());
//
// A Routine is lazy: StartRoutine runs it at once up to its first wait, then
// the frame loop resumes it once its wait is over. Awaiting another Routine
// runs it nested to its end (stopping the outer one stops it); awaiting a
// RoutineHandle waits until that routine ends or is stopped; awaiting a Task
// or any completable operation waits for it. Stopping destroys the coroutine
// frames, so clean-up in destructors always runs.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/Object.h"

namespace engine {

class Behaviour;
struct RoutineState;

/// Something that finishes later and can report it (tasks, loads, requests).
template <class T>
concept Completable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

enum class WaitKind : uint8_t { None, Frame, Seconds, RealSeconds, Until, While, FixedStep, Poll };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        template <class A>
        decltype(auto) await_transform(A&& a) {
            using Plain = std::remove_cvref_t<A>;
            if constexpr (Completable<Plain> && !std::is_same_v<Plain, Routine>) {
                return PollAwaiter<std::remove_reference_t<A>>{a};
            } else {
                return std::forward<A>(a);
            }
        }

        /// Waits, polled once a frame, until the operation is done; yields its
        /// result when it has one.
        template <class A>
        struct PollAwaiter {
            A& op;
            bool await_ready() { return op.IsDone(); }
            void await_suspend(Handle h) { SuspendPolling(h, [p = &op] { return p->IsDone(); }); }
            decltype(auto) await_resume() {
                if constexpr (requires { op.GetResult(); }) return op.GetResult();
            }
        };
        static void SuspendPolling(Handle h, std::function<bool()> done);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine runs it nested, to its end.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume();

    /// Internal: gives the coroutine frame to the scheduler.
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    void Destroy() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

/// Identifies a started routine; stays safe to use after it ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

    // Awaiting a handle waits until that routine has ended or was stopped.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}

private:
    friend class RoutineScheduler;
    RoutineHandle(uint32_t index, uint32_t generation) : m_index(index), m_generation(generation) {}
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

// ---- awaitables ------------------------------------------------------------

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes after this many seconds of game time (scaled).
struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes after this many real seconds (unscaled).
struct RealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which the predicate holds.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which the predicate no longer holds.
struct While {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Resumes after the next fixed step.
struct FixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Runs every started routine; the world owns one.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    /// Runs the routine up to its first wait. A null owner means the routine
    /// belongs to no behaviour (StaticCoroutine, tests).
    RoutineHandle Start(Routine routine, Behaviour* owner);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour* owner);
    bool IsRunning(RoutineHandle handle) const;

    /// Resumes every routine whose wait is over (the frame's routine phase).
    void ResumeFrame();
    /// Resumes the routines that wait for a fixed step.
    void ResumeFixedStep();

    size_t RunningCount() const;
    /// Destroys every routine (world shutdown).
    void Clear();

    static RoutineScheduler* Current();

private:
    friend struct RoutineState;
    void Resume(RoutineState& s);
    void Finish(uint32_t index);
    void Compact();

    std::vector<std::unique_ptr<RoutineState>> m_states;
    std::vector<uint32_t> m_generations;
    std::vector<uint32_t> m_order;  // indices of live states in start order
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_pendingFree;
    int m_resumeDepth = 0;
    bool m_needsCompact = false;
};

}  // namespace engine
