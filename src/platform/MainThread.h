#pragma once
// The queue of work posted to the main thread: finished loads, web requests and
// other continuations run in the frame's continuation phase, never elsewhere.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    /// Safe from any thread.
    static void Post(std::function<void()> fn);
    /// Runs everything posted so far (and what that posts, up to a bound).
    static void Drain();
    static size_t Pending();
    static bool IsMainThread();
    /// Marks the calling thread as the main thread (the engine does this once).
    static void BindToCurrentThread();
    /// Drops whatever is queued (world teardown in tests).
    static void Clear();
};

}  // namespace engine
