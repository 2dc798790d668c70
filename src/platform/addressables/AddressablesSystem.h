#pragma once
// The world's bookkeeping for content downloads: the bundle downloads that are
// running (so that a second request for a bundle joins the first), the
// back-off timers of downloads that try again, and the next-frame waits of
// content tasks. The transfers themselves are web requests (WebRequestSystem
// moves them on its worker thread); everything here runs on the main thread,
// in the input phase of each frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Task.h"
#include "platform/World.h"
#include "platform/network/WebRequest.h"

namespace engine {

/// Awaitable from a Task: resumes in the continuation phase of the next frame.
class NextFrameAsync {
public:
    NextFrameAsync();
    bool IsDone() const { return m_state->IsDone(); }
    void OnCompleted(std::function<void()> fn) { m_state->OnCompleted(std::move(fn)); }
    auto operator co_await() { return CompletionAwaiter<NextFrameAsync>{*this}; }

private:
    std::shared_ptr<AsyncCompletion> m_state;
};

class AddressablesSystem : public WorldSystem {
public:
    AddressablesSystem() = default;
    /// Stops the bundle downloads that still run, without calling back into a world that is going
    /// away; their partial files stay for the next run to continue.
    ~AddressablesSystem() override;
    AddressablesSystem(const AddressablesSystem&) = delete;
    AddressablesSystem& operator=(const AddressablesSystem&) = delete;

    /// The current world's system, added on first use when the engine did not add it.
    static AddressablesSystem& Current();

    void OnInput() override;

    /// Resumes `fn` at the start of the next frame's input phase.
    void AtNextFrame(std::function<void()> fn);
    /// Runs `fn` in the input phase of the first frame after `seconds` of real time.
    void After(double seconds, std::function<void()> fn);
    /// Bundle downloads that have not ended, waits between attempts included.
    size_t ActiveCount() const;

    /// A bundle download that later requests for the same bundle join instead of starting their own.
    struct BundleFetch {
        std::string bundle;
        std::string sha256;
        std::uint64_t size = 0;
        int attempt = 0;  ///< 1 for the first transfer
        WebRequest request;  ///< the current attempt's transfer
        bool finished = false;
        std::vector<std::function<void(bool ok, const std::string& error)>> waiters;
    };
    /// Running bundle downloads by bundle name.
    std::vector<std::shared_ptr<BundleFetch>>& bundleFetches() { return m_fetches; }

    /// What the content functions know in this engine: the remote path and cache folder set, the
    /// catalogue, the verified and open bundles, the loaded and prewarmed assets. Addressables
    /// makes it on first use; it goes with the world, so a new engine starts with none of it.
    /// Its type is private to Addressables.cpp.
    std::shared_ptr<void>& contentState() { return m_contentState; }

private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::function<void()> fn;
    };
    std::vector<std::function<void()>> m_frameWaiters;
    std::vector<Timer> m_timers;
    std::vector<std::shared_ptr<BundleFetch>> m_fetches;
    std::shared_ptr<void> m_contentState;
};

}  // namespace engine
