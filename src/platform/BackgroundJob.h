#pragma once
// Work that takes longer than a frame, done on a thread of its own while the frames go on. A window
// polls done() and waits frames for it; a run on the simulated clock Wait()s at one fixed point, so
// its frames never depend on the thread. The thread is joined before the job goes, so what the
// work writes may live beside the job (declared before it).
#include <atomic>
#include <functional>
#include <thread>

namespace engine {

class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { Wait(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    /// Runs `work` on a new thread, once the one before has ended.
    void Start(std::function<void()> work) {
        Wait();
        m_done.store(false);
        m_thread = std::thread([this, work = std::move(work)] {
            work();
            m_done.store(true);
        });
    }
    /// True once the work has ended (and when none was started).
    bool done() const { return m_done.load(); }
    /// Waits for the work to end; what it wrote may be read after this.
    void Wait() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_done{true};
    std::thread m_thread;
};

}  // namespace engine
