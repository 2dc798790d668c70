#include "platform/MainThread.h"

#include <thread>

#include "platform/Debug.h"
#include "platform/Task.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

void MainThread::Post(std::function<void()> fn) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(fn));
}

void MainThread::Drain() {
    for (int round = 0; round < 8; ++round) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(g_mutex);
            batch.swap(g_queue);
        }
        if (batch.empty()) return;
        for (auto& fn : batch) {
            try {
                fn();
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }
}

size_t MainThread::Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

void MainThread::BindToCurrentThread() { g_mainThread = std::this_thread::get_id(); }

void MainThread::Clear() {
    // Dropped work is destroyed outside the lock: what it holds may post or clear in turn.
    decltype(g_queue) dropped;
    {
        std::lock_guard lock(g_mutex);
        dropped.swap(g_queue);
    }
}

namespace detail {
void LogUnobservedTaskError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const TaskCancelled&) {
        // A cancelled task of a destroyed object is not an error.
    } catch (const std::exception& ex) {
        Debug::LogError(ex.what());
    } catch (...) {
        Debug::LogError("[Exception] unknown error in a task");
    }
}
}  // namespace detail

}  // namespace engine
