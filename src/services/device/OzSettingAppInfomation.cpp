/*
 * Loads the application settings on first use and derives the market, ids, device class and
 * version-file address from them. The getters that need settings go through Instance(), which
 * builds a private copy from the asset or the defaults and then applies any server override. The
 * override is stored apart from that copy, so it survives Reload() and ends only with
 * ClearServerOverride(). Both of these drop the copy, so a reference obtained from Instance()
 * should not be kept across them.
 */
#include "services/device/OzSettingAppInfomation.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "services/device/IOzApplication.h"

namespace Tamsel::Util::EngineEditor {

namespace {
// The flag is never reset, so settings loaded again after Reload() do not register the loader
// twice.
void RegisterSettingsLoader() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::Resources::RegisterLoader<OzProjectAppSettings>(
        {".asset.json"},
        [](const std::string& file, const std::string& path) -> std::shared_ptr<const OzProjectAppSettings> {
            std::ifstream in(file, std::ios::binary);
            // With exceptions switched off, a failed parse returns a discarded value. A file that
            // did not open has no input and ends the same way, at the check below.
            engine::Json data = engine::Json::parse(in, nullptr, false);
            if (data.is_discarded()) {
                engine::Debug::LogError("[Exception] settings asset " + path + " is not valid JSON");
                return nullptr;
            }
            return std::make_shared<const OzProjectAppSettings>(OzProjectAppSettings::FromJson(data, path));
        });
}
}  // namespace

const OzProjectAppSettings& OzSettingAppInfomation::Instance() {
    if (!instance) {
        RegisterSettingsLoader();
        auto loaded = engine::Resources::Load<OzProjectAppSettings>(OzProjectAppSettings::RESOURCE_NAME);
        if (!loaded) {
            engine::Debug::LogError(std::string("[Exception] settings asset ") + OzProjectAppSettings::RESOURCE_NAME +
                                    " cannot be loaded; using defaults");
        }
        // A copy of our own: the shared asset stays as loaded while --server changes this one.
        instance = std::make_shared<OzProjectAppSettings>(loaded ? *loaded : OzProjectAppSettings{});
        // Each new copy starts with the asset's addresses, so the override has to be applied again
        // here.
        if (s_serverOverride) instance->ApplyServer(*s_serverOverride);
    }
    return *instance;
}

AndroidPlatform OzSettingAppInfomation::GetCurrentAndroidPlatform() { return Instance().AndroidPlatform; }

std::string OzSettingAppInfomation::GetAppId() {
    const auto& s = Instance();
    if (engine::Application::platform == engine::RuntimePlatform::Android)
        return s.AndroidPlatform == AndroidPlatform::Amazon ? s.appId_amazon : s.appId_googlemarket;
    return s.appId_appstore;
}

std::string OzSettingAppInfomation::GetstoreId() {
    const auto& s = Instance();
    return s.AndroidPlatform == AndroidPlatform::Amazon ? s.storeId_amazon : s.storeId_googlemarket;
}

DeviceType OzSettingAppInfomation::GetdeviceType() {
    if (deviceType == DeviceType::Unknown) {
        const auto w = static_cast<float>(engine::Screen::width);
        const auto h = static_cast<float>(engine::Screen::height);
        const float longer = std::max(w, h);
        const float shorter = std::min(w, h);
        // A 2048x1536 screen has ratio 1.33 and is a tablet; 1920x1080 has 1.78 and is a phone.
        // Testing the shorter side first avoids a division by zero.
        const bool tablet = engine::Screen::width > 1000 && shorter > 0 && longer / shorter < TABLET_RATIO_LIMIT;
        deviceType = tablet ? DeviceType::Tablet : DeviceType::Phone;
    }
    return deviceType;
}

std::string OzSettingAppInfomation::GetPatcherUrl() {
    const DeviceType type = GetdeviceType();
    const auto& s = Instance();
    std::string base;
    try {
        // If asking the application for its mode throws, the test service is used. A base of
        // B/version and id 77 on a phone give B/version/77_phone.
        base = IOzApplication::Current().IsTestMode() ? s.VersionServiceTestUrl : s.VersionServiceUrl;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("OzApplication exception : ") + e.what());
        base = s.VersionServiceTestUrl;
    }
    patcherUrl = fmt::format("{0}/{1}_{2}", base, GetAppId(), type == DeviceType::Tablet ? "tablet" : "phone");
    engine::Debug::Log("Patcher URL : " + patcherUrl);
    return patcherUrl;
}

void OzSettingAppInfomation::SetServerOverride(const std::string& baseUrl) {
    // Normalizing comes first because it throws on a bad address, which leaves the earlier
    // override and the settings as they were.
    std::string normalized = OzProjectAppSettings::NormalizeServerUrl(baseUrl);
    s_serverOverride = normalized;
    if (instance) instance->ApplyServer(normalized);
}

void OzSettingAppInfomation::ClearServerOverride() {
    s_serverOverride.reset();
    // ApplyServer overwrote the copy's addresses, so only a fresh load brings back those of the
    // asset.
    instance.reset();
}

const std::optional<std::string>& OzSettingAppInfomation::ServerOverride() { return s_serverOverride; }

void OzSettingAppInfomation::Reload() {
    instance.reset();
    deviceType = DeviceType::Unknown;
    patcherUrl.clear();
}

}  // namespace Tamsel::Util::EngineEditor
