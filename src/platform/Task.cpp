#include "platform/Task.h"

#include "platform/MainThread.h"

namespace engine::detail {

namespace {
// Every task frame that exists, so that shutdown can cancel what still waits.
TaskPromiseBase* g_live = nullptr;
size_t g_liveCount = 0;
}  // namespace

void PendingWait::Completed(const std::shared_ptr<PendingWait>& w) {
    if (w->state != State::Waiting) return;
    w->state = State::Posted;
    MainThread::Post([w] {
        if (w->state != State::Posted) return;  // cancelled meanwhile
        w->state = State::Resumed;
        w->handle.resume();
    });
}

void PendingWait::Cancel() {
    if (state != State::Waiting && state != State::Posted) return;
    state = State::Cancelled;
    handle.resume();
}

WaitCallback::WaitCallback(std::shared_ptr<PendingWait> w) : m_guard(std::make_shared<Guard>()) {
    // Made in place: a copied Guard would cancel the wait when the original ends.
    m_guard->wait = std::move(w);
}

void WaitCallback::operator()() const { PendingWait::Completed(m_guard->wait); }

WaitCallback::Guard::~Guard() {
    if (!wait || wait->state != PendingWait::State::Waiting) return;
    MainThread::Post([w = wait] { w->Cancel(); });
}

TaskPromiseBase::TaskPromiseBase() {
    m_nextLive = g_live;
    if (g_live) g_live->m_prevLive = this;
    g_live = this;
    ++g_liveCount;
}

TaskPromiseBase::~TaskPromiseBase() {
    UnlinkOwner();
    if (m_prevLive) m_prevLive->m_nextLive = m_nextLive;
    else g_live = m_nextLive;
    if (m_nextLive) m_nextLive->m_prevLive = m_prevLive;
    --g_liveCount;
}

void TaskPromiseBase::SetOwner(Object& obj) {
    hasOwner = true;
    owner = Ref<Object>(&obj);
    if (owner) LinkOwner(obj);
}

void TaskPromiseBase::LinkOwner(Object& obj) {
    m_ownerObject = &obj;
    m_nextOwned = obj.m_tasks;
    if (obj.m_tasks) obj.m_tasks->m_prevOwned = this;
    obj.m_tasks = this;
}

void TaskPromiseBase::UnlinkOwner() {
    if (!m_ownerObject) return;
    if (m_prevOwned) m_prevOwned->m_nextOwned = m_nextOwned;
    else m_ownerObject->m_tasks = m_nextOwned;
    if (m_nextOwned) m_nextOwned->m_prevOwned = m_prevOwned;
    m_ownerObject = nullptr;
    m_prevOwned = m_nextOwned = nullptr;
}

void TaskPromiseBase::Finished() {
    done = true;
    awaiting = nullptr;
    wait.reset();
    UnlinkOwner();
}

void TaskPromiseBase::RequestStop() {
    if (done || stopRequested) return;
    stopRequested = true;
    if (awaiting) {
        awaiting->RequestStop();
    } else if (wait) {
        auto w = std::move(wait);
        w->Cancel();
    }
}

void CancelTasksOwnedBy(Object& obj) {
    // Each stop may finish (and free) other tasks of the list; take the head again every time.
    while (TaskPromiseBase* p = obj.m_tasks) {
        p->UnlinkOwner();
        // The owner's handles are already null, so the task sees its stop even
        // where it is not suspended now (running further up the stack).
        p->RequestStop();
    }
}

void CancelAllTasks() {
    // A cancelled task may start and await others while it unwinds: look again
    // from the start after every stop, until nothing cancellable waits.
    for (;;) {
        TaskPromiseBase* found = nullptr;
        for (TaskPromiseBase* p = g_live; p && !found; p = p->m_nextLive)
            if (!p->done && !p->stopRequested && (p->wait || p->awaiting)) found = p;
        if (!found) return;
        found->RequestStop();
    }
}

size_t LiveTaskCount() {
    size_t n = 0;
    for (TaskPromiseBase* p = g_live; p; p = p->m_nextLive)
        if (!p->done) ++n;
    return n;
}

}  // namespace engine::detail
