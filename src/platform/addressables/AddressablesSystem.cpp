/*
 * Queues callbacks and runs them from OnInput, frame waiters first and then due timers.
 * NextFrameAsync is a completion queued this way. The fetch list is only counted here, and
 * silenced at destruction.
 */
#include "platform/addressables/AddressablesSystem.h"

#include <algorithm>

namespace engine {

NextFrameAsync::NextFrameAsync() : m_state(std::make_shared<AsyncCompletion>()) {
    // The callback shares the state, so it stays valid if the awaitable is destroyed before the
    // next frame.
    AddressablesSystem::Current().AtNextFrame([state = m_state] { state->Complete(); });
}

AddressablesSystem::~AddressablesSystem() {
    // The web request system of this world aborts the transfers themselves; what waits here for
    // them must not run once the world is gone.
    for (auto& f : m_fetches) {
        f->waiters.clear();
        f->finished = true;
    }
}

AddressablesSystem& AddressablesSystem::Current() {
    World& w = World::Current();
    if (auto* s = w.GetSystem<AddressablesSystem>()) return *s;
    return w.AddSystem<AddressablesSystem>();
}

void AddressablesSystem::AtNextFrame(std::function<void()> fn) { m_frameWaiters.push_back(std::move(fn)); }

void AddressablesSystem::After(double seconds, std::function<void()> fn) {
    // A zero or negative delay is already due at the next timer check.
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    m_timers.push_back({due, std::move(fn)});
}

size_t AddressablesSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(m_fetches.begin(), m_fetches.end(), [](const auto& f) { return !f->finished; }));
}

void AddressablesSystem::OnInput() {
    if (!m_frameWaiters.empty()) {
        // Taken out first because a callback may call AtNextFrame again; its new entry then waits
        // for the following frame.
        auto waiters = std::move(m_frameWaiters);
        m_frameWaiters.clear();
        for (auto& fn : waiters) fn();
    }
    if (!m_timers.empty()) {
        const auto now = std::chrono::steady_clock::now();
        // Due callbacks leave m_timers before any runs, since one calling After could invalidate
        // the iterator. They run in the order added, not by due time.
        std::vector<std::function<void()>> due;
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->due <= now) {
                due.push_back(std::move(it->fn));
                it = m_timers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& fn : due) fn();
    }
}

}  // namespace engine
