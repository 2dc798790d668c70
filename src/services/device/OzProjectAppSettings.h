#pragma once
// The build's application settings, read from the settings asset
// "OzSettingAppInfo" of the built-in resources (OzSettingAppInfo.asset.json):
// market, ids, permission flags, event-log mute, and the addresses of the
// remote side (version service, content server, log collector, push server,
// remote config, account server).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Json.h"

namespace Tamsel::Util::EngineEditor {

/// Market of an Android build.
enum class AndroidPlatform : int32_t { Google = 0, Amazon = 1 };

/// Device class for content and addresses.
enum class DeviceType : int32_t { Phone = 0, Tablet = 1, Unknown = 2 };

class OzProjectAppSettings {
public:
    /// The resource name of the settings asset.
    static constexpr const char* RESOURCE_NAME = "OzSettingAppInfo";

    // Permission flags, read by the permission notice.
    bool RequireInternet = true;
    bool RequireNetworkState = true;
    bool RequireCamera = false;
    bool RequireRecord = false;
    bool RequireWriteExternal = false;
    bool OptionalInternet = false;
    bool OptionalNetworkState = false;
    bool OptionalCamera = false;
    bool OptionalRecord = false;
    bool OptionalWriteExternal = false;

    std::string AppName;
    std::string AppSKU;
    std::string AppURLScheme;
    bool MuteEventLog = false;

    std::string appId_amazon;
    std::string appId_googlemarket;
    std::string appId_appstore;
    std::string storeId_amazon;
    std::string storeId_googlemarket;
    std::string storeId_appstore;
    std::string bundleId_appstore;
    /// Market of this Android build.
    EngineEditor::AndroidPlatform AndroidPlatform = EngineEditor::AndroidPlatform::Google;

    /// Base address of the version service in test mode (its path is "/version").
    std::string VersionServiceTestUrl;
    /// Base address of the production version service (its path is "/app/version").
    std::string VersionServiceUrl;
    /// Base address of the catalogue and bundles: the test storage server and the delivery network.
    std::string ContentServerTestUrl;
    std::string ContentServerUrl;
    /// The log server's collection endpoint (its path is "/q.php").
    std::string LogCollectorUrl;
    /// Base address of the push server; registrations go to "/<app id>/subscribe/".
    std::string PushServerUrl;
    /// Base address of the remote config service.
    std::string RemoteConfigUrl;
    /// Base address of the account server.
    std::string AccountServerUrl;

    /// Reads the asset's members; wrong types and unknown members give one error line each
    /// (naming `source` and the member) and keep the default.
    static OzProjectAppSettings FromJson(const engine::Json& data, const std::string& source);

    /// Points every remote address at one server: `baseUrl` + "/version", + "/app/version", the
    /// content server at `baseUrl`, + "/q.php", and the push, remote config and account bases.
    /// Throws std::invalid_argument unless `baseUrl` is an http(s) address without query or fragment.
    void ApplyServer(const std::string& baseUrl);

    /// "http://host:port" from "http://host:port/" (trailing slashes dropped), validated as above.
    static std::string NormalizeServerUrl(const std::string& baseUrl);
};

}  // namespace Tamsel::Util::EngineEditor
