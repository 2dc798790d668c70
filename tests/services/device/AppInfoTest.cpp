// Application and device facts: device class, free space, the version file's address, the
// settings asset and the --server override, link handlers, locale, intents and the navigation bar.
#include <gtest/gtest.h>

#include <limits>

#include "TestWorld.h"
#include "platform/Application.h"
#include "platform/Screen.h"
#include "platform/device/AndroidBridge.h"
#include "platform/device/Device.h"
#include "platform/native/NativeUI.h"
#include "services/device/OzAndroidApplication.h"
#include "services/device/OzEditorApplication.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzSettingAppInfomation.h"

namespace {

using Tamsel::Util::OzAndroidApplication;
using Tamsel::Util::OzNativeManager;
using Tamsel::Util::EngineEditor::AndroidPlatform;
using Tamsel::Util::EngineEditor::DeviceType;
using Tamsel::Util::EngineEditor::OzProjectAppSettings;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// The device, bridge, settings and platform are static state shared by the whole process. They are
// put back both before and after each test, so neither an earlier test nor this one can influence
// the next.
class AppInfoTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        TestWorld::TearDown();
    }
    static void Reset() {
        engine::Device::Reset();
        engine::AndroidBridge::Reset();
        // The override has to be cleared before the reload, because a set override is applied
        // again to settings that are read later.
        OzSettingAppInfomation::ClearServerOverride();
        OzSettingAppInfomation::Reload();
        engine::Application::platform = engine::RuntimePlatform::Android;
    }
};

TEST_F(AppInfoTest, DeviceTypeFromScreenSize) {
    struct Case {
        int width, height;
        DeviceType expected;
    };
    const Case cases[] = {
        {1080, 1920, DeviceType::Phone},   // ratio 1.777...
        {1200, 1920, DeviceType::Tablet},  // ratio 1.6
        {800, 1280, DeviceType::Phone},    // width not above 1000
        {1000, 1200, DeviceType::Phone},
        {1001, 1200, DeviceType::Tablet},
        {1920, 1080, DeviceType::Phone},
        {2048, 1536, DeviceType::Tablet},
        {1616, 1000, DeviceType::Tablet},  // 1.616 is just below the limit
        {1617, 1000, DeviceType::Phone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The device class is kept after its first use, so without this reload the later sizes
        // would report the result of the first case.
        OzSettingAppInfomation::Reload();
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        EXPECT_EQ(OzSettingAppInfomation::GetdeviceType(), c.expected);
    }
}

TEST_F(AppInfoTest, DeviceTypeIsFixedAtFirstUse) {
    engine::Device::SetCurrent(engine::DeviceProfile::Load("tablet-2048x1536"));
    EXPECT_EQ(OzSettingAppInfomation::GetdeviceType(), DeviceType::Tablet);
    // The default device is a phone, as the patcher address test shows, so still getting Tablet
    // after the reset proves that the value is remembered and not worked out again.
    engine::Device::Reset();
    EXPECT_EQ(OzSettingAppInfomation::GetdeviceType(), DeviceType::Tablet);
    EXPECT_EQ(OzSettingAppInfomation::deviceType, DeviceType::Tablet);
}

TEST_F(AppInfoTest, FreeSpaceMustExceedTwiceTheRequest) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t freeBytes, request;
        bool enough;
    };
    // The limits sit around twice the request: 2000 free bytes do not cover 1000, but 2001 do.
    // With the largest int64, half of it doubles to one less than the maximum and passes. One byte
    // more would double past the maximum and wrap to a negative number, which a plain
    // multiplication would wrongly accept.
    const Case cases[] = {
        {2000, 1000, false},  // exactly twice is not enough
        {2001, 1000, true},
        {1999, 1000, false},
        {0, 0, false},
        {1, 0, true},
        {kMax, kMax / 2, true},
        {kMax, kMax / 2 + 1, false},
        {kMax, kMax, false},  // no overflow in the doubling
        {100, -5, true},
    };
    auto* app = OzAndroidApplication::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeBytes) + " free, " + std::to_string(c.request) + " asked");
        engine::Device::Override("freeStorageBytes", std::to_string(c.freeBytes));
        EXPECT_EQ(app->CheckAvailableStorageSpace(c.request), c.enough);
    }
    // The editor version does not measure the disk: it says yes even to the largest possible
    // request.
    Tamsel::Util::OzEditorApplication editor;
    EXPECT_TRUE(editor.CheckAvailableStorageSpace(kMax));
}

// Two independent choices form the address. Test mode selects /version instead of /app/version,
// and the device class selects the ending _phone or _tablet.
TEST_F(AppInfoTest, PatcherUrlFollowsTestModeAndDeviceClass) {
    EXPECT_EQ(OzSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:18480/app/version/com.tamsel.makeover_phone");
    EXPECT_TRUE(HasLine("Patcher URL : http://127.0.0.1:18480/app/version/com.tamsel.makeover_phone")) << LogText();
    // The toast belongs to test mode, so a normal start must not show one.
    EXPECT_FALSE(engine::NativeUI::CurrentToast());

    // Both the device class and the address are remembered, so the settings are reloaded before
    // the device is swapped. Otherwise the phone address from above would be returned again.
    OzSettingAppInfomation::Reload();
    engine::Device::SetCurrent(engine::DeviceProfile::Load("tablet-2048x1536"));
    engine::Device::Override("nativeTestMode", "true");
    EXPECT_EQ(OzSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:18480/version/com.tamsel.makeover_tablet");
    EXPECT_EQ(OzSettingAppInfomation::patcherUrl, "http://127.0.0.1:18480/version/com.tamsel.makeover_tablet");
    ASSERT_TRUE(engine::NativeUI::CurrentToast());
    EXPECT_EQ(engine::NativeUI::CurrentToast()->text, "Test mode for Android.");
    EXPECT_FALSE(engine::NativeUI::CurrentToast()->isLong);
}

// When the test mode query throws, the result is treated as test mode: the address lacks /app, and
// the exception text goes to the log instead of reaching the caller.
TEST_F(AppInfoTest, PatcherUrlUsesTheTestServiceWhenTestModeCannotBeRead) {
    engine::AndroidBridge::SetNativeTestModeFailure("java.lang.ClassNotFoundException: OzTestMode");
    EXPECT_EQ(OzSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:18480/version/com.tamsel.makeover_phone");
    EXPECT_TRUE(HasLine("OzApplication exception : java.lang.ClassNotFoundException: OzTestMode")) << LogText();
}

TEST_F(AppInfoTest, IdsFollowTheMarketAndPlatform) {
    EXPECT_EQ(OzSettingAppInfomation::GetCurrentAndroidPlatform(), AndroidPlatform::Google);
    EXPECT_EQ(OzSettingAppInfomation::GetAppId(), "com.tamsel.makeover");
    EXPECT_EQ(OzSettingAppInfomation::GetstoreId(), "com.tamsel.makeover");
    // Changes the loaded settings in place without a reload. The new ids below show that they are
    // worked out on each call and not remembered like the device class.
    OzSettingAppInfomation::instance->AndroidPlatform = AndroidPlatform::Amazon;
    EXPECT_EQ(OzSettingAppInfomation::GetAppId(), "com.tamsel.makeover.amazon");
    EXPECT_EQ(OzSettingAppInfomation::GetstoreId(), "B09MAKEOVR");
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    // The market is still Amazon here, so the editor platform takes precedence over it when the
    // app id is chosen.
    EXPECT_EQ(OzSettingAppInfomation::GetAppId(), "1601120001");
}

TEST_F(AppInfoTest, EditorApplicationIsAlwaysInTestMode) {
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    auto& app = Tamsel::Util::IOzApplication::Current();
    EXPECT_TRUE(app.IsTestMode());
    EXPECT_TRUE(app.IsTestModeNonMessage());
    EXPECT_EQ(app.GetDataPath(), "");
    EXPECT_EQ(app.GetDeeplinkURL(), "");
    // Asking for test mode in the editor shows no message, unlike on Android, where it raises a
    // toast.
    EXPECT_FALSE(engine::NativeUI::CurrentToast());
    // Current() must pick the editor version without creating the Android singleton on the way.
    EXPECT_FALSE(OzAndroidApplication::HasInstance());
}

TEST_F(AppInfoTest, SettingsAssetIsReadWithItsDefaults) {
    const auto& s = OzSettingAppInfomation::Instance();
    EXPECT_EQ(s.AppURLScheme, "tamselmakeover");
    EXPECT_TRUE(s.RequireInternet);
    EXPECT_FALSE(s.OptionalCamera);
    EXPECT_EQ(s.LogCollectorUrl, "http://127.0.0.1:18480/q.php");

    // The file mixes a wrong type, two valid members and an unknown one. A bad member must not
    // stop the others from being read: AppName falls back to empty while MuteEventLog and
    // AndroidPlatform take their values.
    testing_support::WriteFile(dataDir() / "res" / "OzSettingAppInfo.asset.json",
                               R"({"AppName": 7, "MuteEventLog": true, "AndroidPlatform": "Amazon", "Colour": "red"})");
    // The resource folder has to be switched before the reload, since the reload is what makes the
    // next access read the asset again.
    UseResources((dataDir() / "res").string());
    OzSettingAppInfomation::Reload();
    const auto& bad = OzSettingAppInfomation::Instance();
    EXPECT_EQ(bad.AppName, "");
    EXPECT_TRUE(bad.MuteEventLog);
    EXPECT_EQ(bad.AndroidPlatform, AndroidPlatform::Amazon);
    // RequireInternet does not occur in the file written above, so this true is the built-in
    // default.
    EXPECT_TRUE(bad.RequireInternet);
    EXPECT_TRUE(HasLineContaining("member 'AppName' has the wrong type")) << LogText();
    EXPECT_TRUE(HasLineContaining("unknown member 'Colour'")) << LogText();

    // With no asset to find, the settings still exist and hold their defaults, and the failure is
    // logged.
    UseResources((dataDir() / "empty").string());
    OzSettingAppInfomation::Reload();
    EXPECT_EQ(OzSettingAppInfomation::Instance().AppURLScheme, "");
    EXPECT_TRUE(HasLineContaining("OzSettingAppInfo cannot be loaded")) << LogText();
}

TEST_F(AppInfoTest, ServerOverrideSetsEveryAddress) {
    OzSettingAppInfomation::Instance();  // loaded before the override, changed in place
    // The trailing slash is dropped before the paths are added, so /version follows the port
    // directly and no double slash appears.
    OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:9999/");
    auto check = [] {
        const auto& s = OzSettingAppInfomation::Instance();
        EXPECT_EQ(s.VersionServiceTestUrl, "http://127.0.0.1:9999/version");
        EXPECT_EQ(s.VersionServiceUrl, "http://127.0.0.1:9999/app/version");
        EXPECT_EQ(s.ContentServerTestUrl, "http://127.0.0.1:9999");
        EXPECT_EQ(s.ContentServerUrl, "http://127.0.0.1:9999");
        EXPECT_EQ(s.LogCollectorUrl, "http://127.0.0.1:9999/q.php");
        EXPECT_EQ(s.PushServerUrl, "http://127.0.0.1:9999");
        EXPECT_EQ(s.RemoteConfigUrl, "http://127.0.0.1:9999");
        EXPECT_EQ(s.AccountServerUrl, "http://127.0.0.1:9999");
    };
    check();
    OzSettingAppInfomation::Reload();  // and it holds for settings read later
    check();
    EXPECT_EQ(OzSettingAppInfomation::GetPatcherUrl(), "http://127.0.0.1:9999/app/version/com.tamsel.makeover_phone");

    // An override needs the http scheme and a host, and may carry neither a query nor a fragment,
    // because paths are appended to it. The entries break these rules one at a time.
    for (const char* bad : {"ftp://host", "http://", "http:///path", "127.0.0.1:9999", "http://h/?x=1", "http://h/#f"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(OzSettingAppInfomation::SetServerOverride(bad), std::invalid_argument);
    }
    // A refused address throws before anything is changed, so the earlier override is still in
    // force.
    check();
}

TEST_F(AppInfoTest, LinkHandlersComeFromTheDevice) {
    EXPECT_TRUE(OzNativeManager::DetectAppInstalled("https://example.com"));
    // The scheme is compared without regard to case: MARKET matches the market handler.
    EXPECT_TRUE(OzNativeManager::DetectAppInstalled("MARKET://details?id=x"));
    EXPECT_FALSE(OzNativeManager::DetectAppInstalled("kakaotalk://open"));
    EXPECT_FALSE(OzNativeManager::DetectAppInstalled(""));
    EXPECT_FALSE(OzNativeManager::DetectAppInstalled("no scheme here"));
    // The override replaces the list of schemes instead of adding to it, which is why https links
    // stop being handled two lines below.
    engine::Device::Override("installedUrlSchemes", "kakaotalk");
    EXPECT_TRUE(OzNativeManager::DetectAppInstalled("kakaotalk://open"));
    EXPECT_FALSE(OzNativeManager::DetectAppInstalled("https://example.com"));

    const size_t opened = engine::Application::openedURLs().size();
    EXPECT_TRUE(OzNativeManager::DetectAppInstalledAndOpen("kakaotalk://open"));
    EXPECT_FALSE(OzNativeManager::DetectAppInstalledAndOpen("https://example.com"));
    // Grows by exactly one after two attempts: the link without a handler is reported as false and
    // is not opened.
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "kakaotalk://open");
}

// The country is turned into upper case and the language into lower case, whatever the device
// reports: "kr" gives KR and "IN" gives in. The OS version is passed on unchanged, and an empty
// country stays empty.
TEST_F(AppInfoTest, LocaleAndOsFromTheDevice) {
    engine::Device::Override("locale.country", "kr");
    engine::Device::Override("locale.language", "IN");
    engine::Device::Override("os.version", "8.1.0");
    EXPECT_EQ(OzNativeManager::GetCountryCodeFromNative(), "KR");
    EXPECT_EQ(OzNativeManager::GetLanguageCodeFromNative(), "in");
    EXPECT_EQ(OzNativeManager::GetOsVersion(), "8.1.0");
    engine::Device::Override("locale.country", "");
    EXPECT_EQ(OzNativeManager::GetCountryCodeFromNative(), "");
}

TEST_F(AppInfoTest, AndroidApplicationReadsItsIntentAtStartAndResume) {
    engine::Device::Override("launchUrl", "tamselmakeover://open?from=push");
    auto* app = OzAndroidApplication::Instance();
    // The data path is already set when Instance() returns, while the link is checked after a
    // first frame has run.
    EXPECT_EQ(OzAndroidApplication::dataPath, engine::Application::persistentDataPath() + "/DLC/gals/");
    EXPECT_EQ(app->GetDataPath(), OzAndroidApplication::dataPath);
    RunFrames(1);
    EXPECT_EQ(app->GetDeeplinkURL(), "tamselmakeover://open?from=push");

    engine::AndroidBridge::DeliverIntent("tamselmakeover://open?event=7");
    EXPECT_EQ(app->GetDeeplinkURL(), "tamselmakeover://open?from=push");  // read only when resumed
    // Pausing and resuming is what makes the application read the new intent. Delivering it alone
    // leaves the old link in place, as the check above shows.
    engine().SetPaused(true);
    engine().SetPaused(false);
    EXPECT_EQ(app->GetDeeplinkURL(), "tamselmakeover://open?event=7");
    EXPECT_EQ(app->GetNaviHeight(), 126);
}

TEST_F(AppInfoTest, SoftNavigationBarHeight) {
    struct Case {
        const char* shown;
        const char* height;
        int expected;
    };
    const Case cases[] = {{"true", "126", 126}, {"false", "126", 0}, {"true", "0", 0}, {"true", "48", 48}};
    auto* app = OzAndroidApplication::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " " + c.height);
        engine::Device::Override("navigationBar.shown", c.shown);
        engine::Device::Override("navigationBar.height", c.height);
        // Clears the height left by the case before, so the expected number has to come from the
        // call that follows.
        app->nSoftNaviHeight = 0;
        app->SetSoftNaviInfo();
        EXPECT_EQ(app->GetNaviHeight(), c.expected);
        // Whether the bar is in use depends on the shown flag alone. A bar that is shown with
        // height 0 still counts as used, while a hidden one reports height 0 although the device
        // says 126.
        EXPECT_EQ(app->IsUseSoftNavi(), std::string(c.shown) == "true");
    }
}

}  // namespace
