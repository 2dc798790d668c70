// A device profile (--device FILE) as the game reads it: either a profile or one DeviceProfileError,
// and a profile it accepts must read back the same after being written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/device/DeviceProfile.h"
#include "platform/JsonLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::DeviceProfile profile;
    try {
        profile = engine::DeviceProfile::FromText(text, "fuzz.json");
    } catch (const engine::DeviceProfileError&) {
        return 0;
    }
    engine::DeviceProfile again;
    try {
        again = engine::DeviceProfile::FromJson(profile.ToJson(), "fuzz.json");
    } catch (const engine::DeviceProfileError&) {
        std::abort();  // a profile we accepted and wrote must read back
    }
    if (again.ToJson() != profile.ToJson()) std::abort();
    return 0;
}
