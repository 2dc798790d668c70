#pragma once
// The device the run pretends to be. Everything that would ask the phone
// (screen, locale, storage, installed applications) reads this profile.
#include <string>

#include "platform/device/DeviceProfile.h"

namespace engine {

class Device {
public:
    /// The active profile; the first use loads the default phone and applies it to the Screen.
    /// The reference stays valid until the profile is replaced.
    static const DeviceProfile& Current();
    /// Makes `profile` the active one and applies it to the Screen.
    static void SetCurrent(DeviceProfile profile);
    /// Changes one field of the active profile (see DeviceProfile::Override) and re-applies it.
    static void Override(const std::string& key, const std::string& value);
    /// Back to the default phone (tests call it between cases).
    static void Reset();
};

}  // namespace engine
