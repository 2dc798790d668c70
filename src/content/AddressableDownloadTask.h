#pragma once
// Downloads everything one addressable key depends on (a game's download key
// or a video key) and reports through three callbacks: progress once a frame
// while the bundles arrive, completion, or failure with a reason and a code.
// One task serves one key and one request.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Task.h"
#include "platform/addressables/AsyncOperation.h"

namespace Tamsel::Addressable {

class AddressableDownloadTask {
public:
    using DownloadEvent = std::function<void(bool)>;
    using FailureEvent = std::function<void(std::string reason, std::int32_t code)>;
    using ProgressEvent = std::function<void(float)>;

    AddressableDownloadTask(DownloadEvent downloadEvent, FailureEvent failureEvent, ProgressEvent progressEvent);

    /// Runs the whole download of `key`; every outcome reaches the callbacks. The task faults after
    /// a bundle error (nobody needs to observe it). The object must outlive the returned task.
    engine::Task<> RequestDownloadBundle(std::string key);

    /// True once the download size was known (what the completion callback receives).
    bool isDownload() const { return m_isDownload; }
    /// False while a request runs; true once the download has ended and been reported.
    bool isEndDownloadTask() const { return m_isEndDownloadTask; }

private:
    engine::Task<> DownloadBundle(std::string key);
    engine::Task<bool> IsAddresableAssetKeyExsist(std::string key);
    void CheckDownloadState(std::int64_t size);
    void CompletedBundleDownload(const engine::AsyncOperationHandle<>& handle);
    void ReportFailure(const std::string& reason, std::int32_t code);

    engine::AsyncOperationHandle<> m_asyncDownload;
    bool m_isDownload = false;
    bool m_isEndDownloadTask = false;
    DownloadEvent m_downloadCompleteEvent;
    FailureEvent m_downloadFailureEvent;
    ProgressEvent m_downloadProgressEvent;
};

}  // namespace Tamsel::Addressable
