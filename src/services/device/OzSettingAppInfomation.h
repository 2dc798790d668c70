#pragma once
// The build's application settings and the facts derived from them: the
// market, the application and store ids, the device class and the address
// of the version file.
#include <memory>
#include <optional>
#include <string>

#include "services/device/OzProjectAppSettings.h"

namespace Tamsel::Util::EngineEditor {

class OzSettingAppInfomation {
public:
    OzSettingAppInfomation() = delete;

    /// Longer over shorter screen side below this makes a wide screen a tablet
    /// (the single-precision value with the bit pattern 0x3FCEDE63).
    static constexpr float TABLET_RATIO_LIMIT = 1.6161617f;

    /// The loaded settings (null until first use).
    static inline std::shared_ptr<OzProjectAppSettings> instance;
    /// Starts Unknown; fixed at first use.
    static inline DeviceType deviceType = DeviceType::Unknown;
    /// The last computed version-file address.
    static inline std::string patcherUrl;

    /// The settings, loaded from the resources on first use. A missing asset gives one error
    /// line and the defaults.
    static const OzProjectAppSettings& Instance();
    static AndroidPlatform GetCurrentAndroidPlatform();
    /// On Android the id of the build's market, elsewhere the App Store id.
    static std::string GetAppId();
    /// The store id of the build's market.
    static std::string GetstoreId();
    /// Tablet or Phone, decided once from the screen.
    static DeviceType GetdeviceType();
    /// The version file's address: the test or production version service (by the
    /// application's test mode), "/", the application id, "_", "tablet" or "phone".
    static std::string GetPatcherUrl();

    /// Points every remote address at `baseUrl` (the --server option), now and after any reload.
    /// Throws std::invalid_argument for an address that is not http(s).
    static void SetServerOverride(const std::string& baseUrl);
    static void ClearServerOverride();
    static const std::optional<std::string>& ServerOverride();

    /// Forgets the settings, the device class and the patcher address so that the next use
    /// reads them again (tests, a device profile switched before start).
    static void Reload();

private:
    static inline std::optional<std::string> s_serverOverride;
};

}  // namespace Tamsel::Util::EngineEditor
