/*
 * Brings the catalogue up to date in a fixed order: settle the test flag, register the remote
 * path, initialise, then check for updates. CheckCatalog throws its failures with a prefix and Get
 * logs them, so a failed update does not fault the caller's task. Bundle downloads do not wait for
 * any of this; SetTask starts a separate coroutine for each call.
 */
#include "content/AddressableManager.h"

#include <memory>
#include <stdexcept>

#include "content/AddressableWrapper.h"
#include "platform/Debug.h"
#include "platform/addressables/Addressables.h"
#include "services/device/IOzApplication.h"

namespace Tamsel::Addressable {

using engine::Addressables;
using engine::AsyncOperationStatus;

namespace {

// The task keeps itself alive through this frame until its download has ended and been reported.
engine::Task<> RunDownload(std::shared_ptr<AddressableDownloadTask> task, std::string key) {
    co_await task->RequestDownloadBundle(std::move(key));
}

}  // namespace

void AddressableManager::Awake() { AddressableWrapper::Configure(); }

engine::Task<> AddressableManager::AddressableInit() { co_await Get(); }

engine::Task<> AddressableManager::Get() {
    engine::Debug::Log("[VeldAddressable] Get");
    try {
        // Awake may have configured the path before this flag was known. That does no harm,
        // because the path is worked out when it is read, but the flag has to be set before
        // InitializeAsync below.
        AddressableWrapper::isTest = Tamsel::Util::IOzApplication::Current().IsTestModeNonMessage();
        AddressableWrapper::Configure();
        auto init = Addressables::InitializeAsync();
        co_await init;
        if (init.Status() != AsyncOperationStatus::Succeeded) throw std::runtime_error(init.OperationException());
        co_await CheckCatalog("default");
    } catch (const engine::TaskCancelled&) {
        // Cancellation is passed on to the awaiting caller and not logged as a failure.
        throw;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[VeldAddressableException] ") + e.what());
    }
}

// There are three ways through. If the check fails, a full update is tried and its status is only
// passed over; if the check lists catalogues, those are updated and a failure throws; if the list
// is empty, nothing is done.
engine::Task<> AddressableManager::CheckCatalog(std::string key) {
    std::string failure;
    try {
        auto check = Addressables::CheckForCatalogUpdates();
        co_await check;
        if (check.Status() != AsyncOperationStatus::Succeeded) {
            // The check itself failed: try a full update anyway; its outcome is not an error here.
            engine::Debug::Log("[VeldAddressable] check update catalog start");
            auto update = Addressables::UpdateCatalogs();
            // The handle can be invalid, and then there is nothing to wait for.
            if (update.IsValid()) co_await update;
            engine::Debug::Log("[VeldAddressable] updateHandle end");
        } else if (!check.Result().empty()) {
            Addressables::ClearDependencyCacheAsync(key);
            auto update = Addressables::UpdateCatalogs(check.Result());
            co_await update;
            if (update.Status() != AsyncOperationStatus::Succeeded)
                throw std::runtime_error(update.OperationException());
            engine::Debug::Log("[VeldAddressable] end update catalog addresable");
        }
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) throw std::runtime_error("[VeldAddressableException] check catalog : " + failure);
}

void AddressableManager::SetTask(std::string bundleKey, AddressableDownloadTask::DownloadEvent downloadEvent,
                                 AddressableDownloadTask::FailureEvent failureEvent,
                                 AddressableDownloadTask::ProgressEvent progressEvent) {
    auto task = std::make_shared<AddressableDownloadTask>(std::move(downloadEvent), std::move(failureEvent),
                                                          std::move(progressEvent));
    // The returned task is dropped, so nobody waits for it or sees it fault; the caller learns of
    // failures through failureEvent. The pointer is moved into the coroutine, which becomes its
    // only owner. Two calls with the same key make two independent tasks.
    RunDownload(std::move(task), std::move(bundleKey));
}

}  // namespace Tamsel::Addressable
