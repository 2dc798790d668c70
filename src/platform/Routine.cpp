/*
 * Runs coroutines on the frame loop. Start gives a routine a slot and runs it to its first wait;
 * the await_suspend methods record in that slot what it waits for, and ResumeFrame or
 * ResumeFixedStep continues it once the condition holds. A routine awaited by another shares its
 * slot, so the slot always knows the innermost coroutine to resume. Finish retires a slot, and
 * Compact later makes it available for reuse.
 */
#include "platform/Routine.h"

#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace engine {

struct RoutineState {
    uint32_t index = 0;
    bool live = false;
    // The outermost coroutine, whose frame Finish destroys; `current` is the one to resume, which
    // differs while a nested routine runs.
    Routine::Handle root;
    std::coroutine_handle<> current;
    // Serves for comparison and for the owner's routine count; it is dereferenced only while
    // `owner` still resolves, as the object may be gone.
    Behaviour* ownerRaw = nullptr;
    Ref<Behaviour> owner;
    WaitKind wait = WaitKind::None;
    // The frame in which the wait began. The timed and frame waits, Until and While need a later
    // one, so even Seconds(0) lasts until the next frame.
    int waitFrame = 0;
    double resumeAt = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool stopRequested = false;
};

namespace {
// Needs a routine that was started by the scheduler or awaited by one that was; before that the
// promise has no state.
RoutineState& StateOf(Routine::Handle h) { return *h.promise().state; }

void SetWait(Routine::Handle h, WaitKind kind) {
    RoutineState& s = StateOf(h);
    s.wait = kind;
    s.waitFrame = Time::frameCount;
    s.current = h;
}
}  // namespace

// ---- Routine -----------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // The parent becomes the coroutine to resume again before control passes straight to it,
        // in the same frame.
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    // The outermost routine has no parent, so control returns to Resume, which sees that the root
    // is done and finishes it.
    return std::noop_coroutine();
}

// The child takes over the parent's slot and starts at once, without waiting for a frame. Its own
// waits then store the child in `current`.
std::coroutine_handle<> Routine::await_suspend(Handle parent) {
    auto& cp = m_handle.promise();
    cp.state = parent.promise().state;
    cp.continuation = parent;
    if (cp.state) cp.state->current = m_handle;
    return m_handle;
}

void Routine::await_resume() {
    // A failure in the child surfaces at the parent's co_await, where the parent can catch it.
    if (m_handle && m_handle.promise().exception) std::rethrow_exception(m_handle.promise().exception);
}

void Routine::promise_type::SuspendPolling(Handle h, std::function<bool()> done) {
    SetWait(h, WaitKind::Poll);
    StateOf(h).predicate = std::move(done);
}

bool RoutineHandle::IsRunning() const {
    RoutineScheduler* s = RoutineScheduler::Current();
    return s && s->IsRunning(*this);
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Poll);
    RoutineHandle self = *this;
    // Captures a copy of the handle. A handle that is stale or null counts as not running, so the
    // wait ends at the next poll.
    StateOf(h).predicate = [self] { return !self.IsRunning(); };
}

void NextFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::Frame); }

void Seconds::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Seconds);
    // Begun at time 10 with 0.5 seconds, the wait ends in the first later frame whose time is at
    // least 10.5.
    StateOf(h).resumeAt = Time::time + seconds;
}

void RealSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::RealSeconds);
    StateOf(h).resumeAt = Time::realtimeSinceStartup + seconds;
}

void Until::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Until);
    StateOf(h).predicate = std::move(predicate);
}

void While::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::While);
    StateOf(h).predicate = std::move(predicate);
}

void FixedStep::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::FixedStep); }

// ---- scheduler -----------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineScheduler* RoutineScheduler::Current() {
    World* w = World::CurrentOrNull();
    return w ? &w->routines() : nullptr;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    if (!routine.valid()) return {};
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_states.size());
        // Each state is allocated on its own, so the pointer kept in the promise survives growth
        // of the vector when a routine starts others.
        m_states.push_back(std::make_unique<RoutineState>());
        m_generations.push_back(1);
    }
    RoutineState& s = *m_states[index];
    s = RoutineState{};
    s.index = index;
    s.live = true;
    s.root = routine.Release();
    s.root.promise().state = &s;
    s.current = s.root;
    s.ownerRaw = owner;
    s.owner = owner;
    if (owner) ++owner->m_routineCount;
    m_order.push_back(index);
    RoutineHandle handle(index, m_generations[index]);
    // Runs the first stretch before returning, so a routine that never waits is already finished
    // when the caller gets the handle.
    Resume(s);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return h.m_generation != 0 && h.m_index < m_states.size() && m_generations[h.m_index] == h.m_generation &&
           m_states[h.m_index]->live && !m_states[h.m_index]->stopRequested;
}

void RoutineScheduler::Resume(RoutineState& s) {
    s.running = true;
    // Cleared before resuming, because the routine records its next wait during the call.
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    ++m_resumeDepth;
    s.current.resume();
    --m_resumeDepth;
    s.running = false;
    if (s.stopRequested || s.root.done()) Finish(s.index);
}

void RoutineScheduler::Finish(uint32_t index) {
    RoutineState& s = *m_states[index];
    // Destroying the frame below runs destructors that may come back here; the slot is already
    // marked dead by then, so the second call does nothing.
    if (!s.live) return;
    s.live = false;
    // Makes old handles to the slot stale. On overflow it skips 0, which stands for the null
    // handle.
    if (++m_generations[index] == 0) m_generations[index] = 1;
    if (s.ownerRaw && s.owner) --s.ownerRaw->m_routineCount;
    Routine::Handle root = s.root;
    s.root = {};
    std::exception_ptr error;
    // Taken out before the frame is destroyed, since the promise goes with it.
    if (root && root.done()) error = root.promise().exception;
    s.predicate = nullptr;
    m_pendingFree.push_back(index);  // reused only once m_order forgot it
    m_needsCompact = true;
    if (root) root.destroy();
    if (error) Debug::LogException(error);
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    RoutineState& s = *m_states[h.m_index];
    if (s.running) {
        // It is the routine on the stack right now: its frame goes when it suspends.
        s.stopRequested = true;
        return;
    }
    Finish(h.m_index);
}

void RoutineScheduler::StopAllOf(const Behaviour* owner) {
    if (!owner || owner->m_routineCount <= 0) return;
    // Works on a copy, as destructors run by Finish may start routines and so change m_order.
    for (uint32_t index : std::vector<uint32_t>(m_order)) {
        RoutineState& s = *m_states[index];
        if (!s.live || s.ownerRaw != owner) continue;
        if (s.running)
            s.stopRequested = true;
        else
            Finish(index);
    }
}

void RoutineScheduler::ResumeFrame() {
    const int frame = Time::frameCount;
    // The length is taken at the start: a routine started during the pass has had its first
    // stretch and waits for the next call. The second bound covers a list that shrinks meanwhile.
    for (size_t i = 0, n = m_order.size(); i < n && i < m_order.size(); ++i) {
        uint32_t index = m_order[i];
        RoutineState& s = *m_states[index];
        if (!s.live || s.running || s.stopRequested) continue;
        if (s.ownerRaw && !s.owner) {
            Finish(index);
            continue;
        }
        bool ready = false;
        switch (s.wait) {
            case WaitKind::Frame: ready = frame > s.waitFrame; break;
            case WaitKind::Seconds: ready = frame > s.waitFrame && Time::time >= s.resumeAt; break;
            case WaitKind::RealSeconds: ready = frame > s.waitFrame && Time::realtimeSinceStartup >= s.resumeAt; break;
            // Without a predicate Until never becomes ready, whereas While ends in the next frame.
            case WaitKind::Until: ready = frame > s.waitFrame && s.predicate && s.predicate(); break;
            case WaitKind::While: ready = frame > s.waitFrame && (!s.predicate || !s.predicate()); break;
            // Has no frame condition, so it can end in the frame in which it began.
            case WaitKind::Poll: ready = !s.predicate || s.predicate(); break;
            case WaitKind::FixedStep:
            case WaitKind::None: break;
        }
        if (ready) Resume(s);
    }
    // Inside a resume the slots must stay put, so the cleanup is left to a later call.
    if (m_needsCompact && m_resumeDepth == 0) Compact();
}

void RoutineScheduler::ResumeFixedStep() {
    for (size_t i = 0, n = m_order.size(); i < n && i < m_order.size(); ++i) {
        RoutineState& s = *m_states[m_order[i]];
        if (s.live && !s.running && !s.stopRequested && s.wait == WaitKind::FixedStep) Resume(s);
    }
}

void RoutineScheduler::Compact() {
    // Dead indexes leave m_order before they become free; otherwise a reused slot would be listed
    // twice and visited twice in a pass.
    std::erase_if(m_order, [&](uint32_t index) { return !m_states[index]->live; });
    m_free.insert(m_free.end(), m_pendingFree.begin(), m_pendingFree.end());
    m_pendingFree.clear();
    m_needsCompact = false;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto& s : m_states)
        if (s->live) ++n;
    return n;
}

void RoutineScheduler::Clear() {
    // Destroying a frame can start new routines, so the sweep repeats, at most eight times to be
    // sure of ending.
    for (int pass = 0; pass < 8 && !m_order.empty(); ++pass) {
        for (uint32_t index : std::vector<uint32_t>(m_order)) Finish(index);
        Compact();
    }
}

}  // namespace engine
