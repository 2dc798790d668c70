/*
 * Answers questions about the running Android application through the platform bridge, and chooses
 * the application object the rest of the program talks to. Awake builds the content path, Start
 * reads the intent's link and the navigation bar's height, and each resume reads the link again.
 * Path and link are static, so the getters return what was last stored, while test mode and free
 * space are asked anew on each call.
 */
#include "services/device/OzAndroidApplication.h"

#include "platform/Application.h"
#include "platform/device/AndroidBridge.h"
#include "services/device/OzEditorApplication.h"
#include "services/device/OzNativePopupController.h"

namespace Tamsel::Util {

void OzAndroidApplication::Awake() {
    dataPath = engine::Application::persistentDataPath() + "/DLC/gals/";
    // Only an object without a parent is marked to survive scene loads; a child is left as it is.
    if (!gameObject().transform().parent()) engine::DontDestroyOnLoad(gameObject());
}

void OzAndroidApplication::Start() {
    ReadIntent();
    SetSoftNaviInfo();
}

void OzAndroidApplication::OnApplicationPause(bool paused) {
    // A link that arrives while the application is paused replaces the old one on resume; going
    // into pause changes nothing.
    if (!paused) ReadIntent();
}

void OzAndroidApplication::ReadIntent() { deepLinkURL = engine::AndroidBridge::IntentData(); }

bool OzAndroidApplication::IsTestMode() {
    // Read once, so the toast and the returned answer agree. The toast comes up on each call while
    // the mode is on.
    const bool testMode = engine::AndroidBridge::NativeTestMode();
    if (testMode) OzNativePopupController::ShowToast("Test mode for Android.", false);
    return testMode;
}

bool OzAndroidApplication::IsTestModeNonMessage() { return engine::AndroidBridge::NativeTestMode(); }

// Asks for more than twice the size: for checkSize 100, 200 free bytes give 199 / 2 = 99 and fail,
// 201 give 100 and pass. A negative byte count from the bridge counts as 0, which fails even for
// size 0; a negative size passes whatever is free.
bool OzAndroidApplication::CheckAvailableStorageSpace(int64_t checkSize) {
    int64_t freeBytes = engine::AndroidBridge::DataPartitionFreeBytes();
    if (freeBytes < 0) freeBytes = 0;
    if (checkSize < 0) return true;
    // freeBytes > 2 * checkSize, without the doubling that could overflow.
    return freeBytes > 0 && (freeBytes - 1) / 2 >= checkSize;
}

bool OzAndroidApplication::IsUseSoftNavi() {
    return engine::AndroidBridge::GetBoolResource("config_showNavigationBar", "android").value_or(false);
}

void OzAndroidApplication::SetSoftNaviInfo() {
    if (!IsUseSoftNavi()) return;
    // Without a bar or without the dimension the height keeps its earlier value, 0 at the start.
    if (auto height = engine::AndroidBridge::GetDimensionPixelSize("navigation_bar_height", "android"))
        nSoftNaviHeight = *height;
}

IOzApplication& IOzApplication::Current() {
    if (engine::Application::platform == engine::RuntimePlatform::Android) return *OzAndroidApplication::Instance();
    // Built on the first call off Android, then shared by later callers until the program ends.
    static OzEditorApplication editor;
    return editor;
}

}  // namespace Tamsel::Util
