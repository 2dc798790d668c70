#pragma once
// The content manager: brings the addressable catalogue up to date once per
// run (started by the boot, not waited for) and starts the menu's bundle
// downloads. Created on first access; lives for the whole run.
#include <cstdint>
#include <functional>
#include <string>

#include "content/AddressableDownloadTask.h"
#include "platform/SingletonComponent.h"
#include "platform/Task.h"

namespace Tamsel::Addressable {

class AddressableManager : public Tamsel::Util::SingletonComponent<AddressableManager> {
public:
    /// Initialises the addressables and updates the catalogue; completes afterwards and never faults
    /// (failures go to the debug log).
    engine::Task<> AddressableInit();

    /// Starts the download of `bundleKey` and returns at once; the outcome reaches the callbacks.
    void SetTask(std::string bundleKey, AddressableDownloadTask::DownloadEvent downloadEvent,
                 AddressableDownloadTask::FailureEvent failureEvent, AddressableDownloadTask::ProgressEvent progressEvent);

    /// Points the engine's remote load path at AddressableWrapper.remotePath.
    void Awake() override;

private:
    engine::Task<> Get();
    engine::Task<> CheckCatalog(std::string key);
};

}  // namespace Tamsel::Addressable
