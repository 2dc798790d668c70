#pragma once
// The world's driver of content transfers (catalogues and bundles), on one
// libcurl multi handle. Once per frame, in the input phase, it moves every
// transfer on with curl_multi_perform and no waiting, so a frame never blocks
// on the network; finished transfers report in the continuation phase. A
// bundle goes straight to a file while it is hashed, and a transfer that
// would exceed the size it was promised is cut off.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Task.h"
#include "platform/World.h"

namespace engine {

/// How a transfer ended.
struct TransferResult {
    bool ok = false;
    std::string error;       ///< why it failed (transport error, HTTP status, size)
    std::string body;        ///< memory transfers: the bytes received
    std::string sha256;      ///< file transfers: SHA-256 of the bytes written, lower-case hex
    std::uint64_t bytes = 0; ///< bytes received
};

struct TransferRequest {
    std::string url;
    /// Empty: keep the body in memory. Otherwise write it to this file (created or truncated).
    std::filesystem::path file;
    /// The transfer fails as soon as more bytes than this arrive.
    std::uint64_t maxBytes = 0;
};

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
    AddressablesSystem();
    /// Stops what still runs and deletes its partial files, without calling back into a world
    /// that is going away.
    ~AddressablesSystem() override;
    AddressablesSystem(const AddressablesSystem&) = delete;
    AddressablesSystem& operator=(const AddressablesSystem&) = delete;

    /// The current world's system, added on first use when the engine did not add it.
    static AddressablesSystem& Current();

    void OnInput() override;

    /// Starts a transfer; `done` runs on the main thread in a later continuation phase.
    /// Returns an id for Received(), unique for the process.
    std::uint64_t Start(TransferRequest request, std::function<void(TransferResult)> done);
    /// Bytes received so far by a running transfer (0 when it is not running).
    std::uint64_t Received(std::uint64_t id) const;
    size_t ActiveCount() const { return m_transfers.size(); }

    /// Resumes `fn` at the start of the next frame's continuation phase.
    void AtNextFrame(std::function<void()> fn);

    struct Transfer;

    /// A bundle download that later requests for the same bundle join instead of starting their own.
    struct BundleFetch {
        std::string bundle;
        std::string sha256;
        std::uint64_t size = 0;
        std::uint64_t transferId = 0;
        bool finished = false;
        std::vector<std::function<void(bool ok, const std::string& error)>> waiters;
    };
    /// Running bundle downloads by bundle name.
    std::vector<std::shared_ptr<BundleFetch>>& bundleFetches() { return m_fetches; }

private:
    void Finish(Transfer& t, int curlCode);
    void* m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::function<void()>> m_frameWaiters;
    std::vector<std::shared_ptr<BundleFetch>> m_fetches;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace engine
