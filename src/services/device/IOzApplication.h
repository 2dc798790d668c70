#pragma once
// What the services ask the platform about the running application: its
// content folder, test mode, the link that opened it, and free storage.
#include <cstdint>
#include <string>

namespace Tamsel::Util {

class IOzApplication {
public:
    virtual ~IOzApplication() = default;

    /// The folder of downloaded content ("" on the desktop).
    virtual std::string GetDataPath() = 0;
    /// Whether this device runs the test build; may tell the user so.
    virtual bool IsTestMode() = 0;
    /// As IsTestMode, without telling anyone.
    virtual bool IsTestModeNonMessage() = 0;
    /// The link that opened or last resumed the application ("" when none).
    virtual std::string GetDeeplinkURL() = 0;
    /// True when the data partition has more than twice `checkSize` bytes free.
    virtual bool CheckAvailableStorageSpace(int64_t checkSize) = 0;

    /// The implementation for this platform: the Android application on the device (created on
    /// first use), the desktop development one elsewhere.
    static IOzApplication& Current();
};

}  // namespace Tamsel::Util
