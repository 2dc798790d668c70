#pragma once
// Loads one addressable asset by key for the games and the video scene: a
// stage or character template, a sound table, a video clip. The bundle is
// downloaded first when it is not cached yet.
#include <memory>
#include <string>

#include "content/AddressableWrapper.h"
#include "platform/Debug.h"
#include "platform/Task.h"
#include "platform/addressables/Addressables.h"

namespace Tamsel::Addressable {

class MakeoverGameLoader {
public:
    MakeoverGameLoader() = delete;

    /// The asset of type T under `dataKey`, or null when it cannot be had (the reason goes to the
    /// debug log); the task never faults.
    template <class T>
    static engine::Task<std::shared_ptr<const T>> LoadAsset(std::string dataKey) {
        engine::Debug::Log("[Debug] LoadAsset");
        // A game opened without the boot (a direct start) still finds the content server.
        if (!engine::Addressables::IsInitialized()) AddressableWrapper::Configure();
        auto load = engine::Addressables::LoadAssetAsync<T>(dataKey);
        co_await load;
        if (load.Status() != engine::AsyncOperationStatus::Succeeded) {
            engine::Debug::Log("[VeldAddressableException]" + load.OperationException());
            co_return nullptr;
        }
        co_return load.Result();
    }
};

}  // namespace Tamsel::Addressable
