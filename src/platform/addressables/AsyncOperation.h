#pragma once
// Handles of the addressable operations (initialise, catalogue checks, sizes,
// downloads, loads). A handle is a small value sharing the operation's state:
// copies see the same progress and result, and the state is freed with the
// last copy. Operations always complete later, in a frame's continuation
// phase, never inside the call that started them.
//
//   auto size = Addressables::GetDownloadSizeAsync("lb_miro");
//   co_await size;                                   // from a Task or a Routine
//   if (size.Status() == AsyncOperationStatus::Succeeded) Show(size.Result());
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Task.h"

namespace engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

/// "None", "Succeeded" or "Failed".
std::string_view ToString(AsyncOperationStatus status);

namespace detail {
struct OperationStateBase : AsyncCompletion {
    AsyncOperationStatus status = AsyncOperationStatus::None;
    std::string error;
    /// Live progress while running (null: 0 until done).
    std::function<float()> progress;
    bool released = false;
};

template <class T>
struct OperationState : OperationStateBase {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> result;

    void Succeed(Stored value = {}) {
        if (!released) result.emplace(std::move(value));
        status = AsyncOperationStatus::Succeeded;
        progress = nullptr;
        Complete();
    }
    void Fail(std::string message) {
        error = std::move(message);
        status = AsyncOperationStatus::Failed;
        progress = nullptr;
        Complete();
    }
};
}  // namespace detail

template <class T = void>
class AsyncOperationHandle {
public:
    using State = detail::OperationState<T>;

    /// An invalid handle (no operation).
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    /// False for a default handle and after Release().
    bool IsValid() const { return m_state && !m_state->released; }
    /// The operation has ended (whatever its status); a default handle has nothing to wait for.
    bool IsDone() const { return !m_state || m_state->IsDone(); }
    AsyncOperationStatus Status() const { return m_state ? m_state->status : AsyncOperationStatus::None; }
    /// Why the operation failed; empty otherwise.
    const std::string& OperationException() const {
        static const std::string none;
        return m_state ? m_state->error : none;
    }
    /// 0 to 1; 1 once done.
    float PercentComplete() const {
        if (!m_state) return 0.f;
        if (m_state->IsDone()) return 1.f;
        return m_state->progress ? m_state->progress() : 0.f;
    }

    /// The result of a succeeded operation; throws std::logic_error otherwise.
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U& Result() const {
        if (!m_state || m_state->status != AsyncOperationStatus::Succeeded || !m_state->result)
            throw std::logic_error("[Addressables] the operation has no result: " +
                                   (m_state ? m_state->error : std::string("invalid handle")));
        return *m_state->result;
    }

    /// Runs `fn` once the operation has ended, on the main thread (at once when it already has).
    void Completed(std::function<void(AsyncOperationHandle)> fn) {
        if (!m_state) return;
        m_state->OnCompleted([fn = std::move(fn), state = m_state] { fn(AsyncOperationHandle(state)); });
    }
    /// Awaitable plumbing (Task, Routine).
    void OnCompleted(std::function<void()> fn) {
        if (m_state) m_state->OnCompleted(std::move(fn));
    }
    auto operator co_await() { return CompletionAwaiter<AsyncOperationHandle>{*this}; }

    /// Ends this handle's claim: it turns invalid and lets go of the result (a loaded asset is
    /// freed once nobody else holds it). Releasing an invalid handle does nothing.
    void Release() {
        if (!IsValid()) return;
        m_state->released = true;
        if (m_state->IsDone()) m_state->result.reset();
    }

    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace engine
