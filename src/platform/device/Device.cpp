/*
 * Keeps one process-wide device profile, loaded on first use, and pushes its values to the Screen
 * whenever it is loaded or replaced.
 */
#include "platform/device/Device.h"

#include <optional>

namespace engine {

namespace {
std::optional<DeviceProfile>& Active() {
    static std::optional<DeviceProfile> active;
    return active;
}
}  // namespace

const DeviceProfile& Device::Current() {
    auto& active = Active();
    if (!active) {
        active = DeviceProfile::LoadOrDefault(DeviceProfile::kDefaultName);
        active->ApplyToScreen();
    }
    return *active;
}

void Device::SetCurrent(DeviceProfile profile) {
    profile.ApplyToScreen();
    profile.ApplyTimeZone();
    Active() = std::move(profile);
}

void Device::Override(const std::string& key, const std::string& value) {
    // Works on a copy, so a bad key or value throws before the active profile changes.
    DeviceProfile changed = Current();
    changed.Override(key, value);
    SetCurrent(std::move(changed));
}

void Device::Reset() {
    Active().reset();
    Current();
}

}  // namespace engine
