/*
 * Runs one download as a coroutine: look the key up, ask for the size, start the dependency
 * download, then report progress each frame until the handle is done. The end of the download
 * itself is reported from the handle's completion callback, while a missing key and exceptions are
 * reported by the coroutine. The size step has to come first, because it sets the flag that the
 * completion callback passes on.
 */
#include "content/AddressableDownloadTask.h"

#include <stdexcept>

#include "platform/Debug.h"
#include "platform/addressables/Addressables.h"
#include "platform/addressables/AddressablesSystem.h"
#include "services/device/ErrorCode.h"

namespace Tamsel::Addressable {

using engine::Addressables;
using engine::AsyncOperationStatus;
using Tamsel::Constant::ErrorCode;
using Tamsel::Constant::ErrorMessage;

AddressableDownloadTask::AddressableDownloadTask(DownloadEvent downloadEvent, FailureEvent failureEvent,
                                                 ProgressEvent progressEvent)
    : m_downloadCompleteEvent(std::move(downloadEvent)),
      m_downloadFailureEvent(std::move(failureEvent)),
      m_downloadProgressEvent(std::move(progressEvent)) {}

engine::Task<> AddressableDownloadTask::RequestDownloadBundle(std::string key) {
    m_isEndDownloadTask = false;
    co_await DownloadBundle(std::move(key));
}

// A missing key is reported and ends the task normally. Exceptions caught here are reported and
// thrown again with a prefix, and cancellation passes through without a report.
engine::Task<> AddressableDownloadTask::DownloadBundle(std::string key) {
    std::string failure;
    try {
        const bool exists = co_await IsAddresableAssetKeyExsist(key);
        if (!exists) {
            engine::Debug::Log("[VeldAddressable] Not exists key");
            ReportFailure(ErrorMessage::GAME_DOWNLOAD_ADRESSABLE_NO_KEY, ErrorCode::GAME_DOWNLOAD_ADRESSABLE_NO_KEY);
            co_return;
        }

        auto size = Addressables::GetDownloadSizeAsync(key);
        co_await size;
        // Turned into an exception so that a failed size query takes the same reporting path as
        // the other errors. The download is then never started.
        if (size.Status() != AsyncOperationStatus::Succeeded) throw std::runtime_error(size.OperationException());
        CheckDownloadState(size.Result());

        m_asyncDownload = Addressables::DownloadDependenciesAsync(key);
        // The callback captures the bare `this`, so the object has to live until the handle
        // completes. AddressableManager ensures this with a shared_ptr held in its coroutine
        // frame.
        m_asyncDownload.Completed([this](const engine::AsyncOperationHandle<>& handle) { CompletedBundleDownload(handle); });

        while (m_asyncDownload.IsValid() && !m_asyncDownload.IsDone()) {
            co_await engine::NextFrameAsync{};
            // Read after the wait, so the last call can already show the finished state; a handle
            // that is done at once produces no progress call.
            if (m_downloadProgressEvent) m_downloadProgressEvent(m_asyncDownload.PercentComplete());
        }
        Addressables::Release(m_asyncDownload);
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        ReportFailure(ErrorMessage::GAME_DOWNLOAD_ADRESSABLE_BUNDLE, ErrorCode::GAME_DOWNLOAD_ADRESSABLE_BUNDLE);
        throw std::runtime_error("[VeldAddressableException] fail download bundle : " + failure);
    }
}

engine::Task<bool> AddressableDownloadTask::IsAddresableAssetKeyExsist(std::string key) {
    auto locations = Addressables::LoadResourceLocationsAsync(key);
    co_await locations;
    // A lookup that failed and one that found nothing both count as a missing key.
    co_return locations.Status() == AsyncOperationStatus::Succeeded && !locations.Result().empty();
}

void AddressableDownloadTask::CheckDownloadState(std::int64_t size) {
    // A size of 0 skips only the log line. The flag is set for it too, since it records that the
    // size is known, not that there are bytes to fetch.
    if (size != 0) engine::Debug::Log("[VeldAddressable] Bundle Size:" + std::to_string(size));
    m_isDownload = true;
}

void AddressableDownloadTask::CompletedBundleDownload(const engine::AsyncOperationHandle<>& handle) {
    const AsyncOperationStatus status = handle.Status();
    engine::Debug::Log("[VeldAddressable]" + std::string(engine::ToString(status)));
    // A download that did not succeed is reported as the bundle error it is: called a completion, it
    // would let the menu open a game whose content never arrived.
    if (status == AsyncOperationStatus::Succeeded) {
        if (m_downloadCompleteEvent) m_downloadCompleteEvent(m_isDownload);
    } else {
        ReportFailure(ErrorMessage::GAME_DOWNLOAD_ADRESSABLE_BUNDLE, ErrorCode::GAME_DOWNLOAD_ADRESSABLE_BUNDLE);
    }
    // Set after the callbacks, so one that asks isEndDownloadTask() during its own call still gets
    // false.
    m_isEndDownloadTask = true;
}

void AddressableDownloadTask::ReportFailure(const std::string& reason, std::int32_t code) {
    if (m_downloadFailureEvent) m_downloadFailureEvent(reason, code);
}

}  // namespace Tamsel::Addressable
