#pragma once
// Which content server the addressable content comes from. The engine's
// remote load path names `remotePath` and reads it when the addressables
// initialise, so `isTest` has to be settled before that.
#include <string>

namespace Tamsel::Addressable {

class AddressableWrapper {
public:
    AddressableWrapper() = delete;

    /// The name under which the remote load path refers to remotePath.
    static constexpr const char* REMOTE_PATH_VARIABLE = "Tamsel.Addressable.AddressableWrapper.remotePath";

    /// Selects the test storage server; set from the application's test mode before initialisation.
    static inline bool isTest = false;

    /// Base address of the remote catalogue and bundles: the test storage server while isTest, the
    /// content delivery network otherwise (both from the application settings). Every read writes
    /// "[Debug] runtime path : " and the address.
    static std::string remotePath();

    /// Makes the engine's remote load path refer to remotePath; harmless to repeat.
    static void Configure();
};

}  // namespace Tamsel::Addressable
