#pragma once
// The renderer's few worker threads (they draw a frame's bands), lent for other work of a frame.
#include <functional>

namespace engine {

/// Runs job(index, thread) for every index in [0, jobs) on up to `threads` threads, this one
/// included (thread 0), and returns when all are done. Main thread only.
void RunInParallel(int jobs, int threads, const std::function<void(int, int)>& job);

}  // namespace engine
