/*
 * Runs the steps of the application object in a fixed order: pick the application side, report the
 * start, keep the screen awake, set up the account SDK. InitSDK reads the test mode through the
 * pointer that Start assigns first. Reporting and SDK setup each catch standard exceptions and log
 * them, so a failure in one does not stop the steps after it.
 */
#include "shell/boot/OzApplication.h"

#include <exception>

#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/Screen.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util {

namespace {
// The screen never dims or sleeps while the game runs (the window asks the desktop the same).
constexpr int kNeverSleep = -1;
}  // namespace

void OzApplication::InitApplication() {
    OzApplication* app = Instance();
    engine::Debug::Log(app->gameObject().name + " is init.");
}

void OzApplication::Start() {
    application = &IOzApplication::Current();
    AppFirstOpen();
    engine::Screen::sleepTimeout = kNeverSleep;
    InitSDK();
}

void OzApplication::AppFirstOpen() {
    try {
        StartRoutine(OzLogSender::SendEventLog("start_app", EventLogData{{"pu", std::string("y")}}));
        StartRoutine(OzLogSender::SendEventLog("start_app"));
        // A missing preference reads as 0. The flag is saved before the time is written, so a
        // failure there does not send "ubid" again on the next start.
        if (engine::PlayerPrefs::GetInt(FIRST_OPEN_KEY, 0) == 0) {
            StartRoutine(OzLogSender::SendEventLog("ubid"));
            engine::PlayerPrefs::SetInt(FIRST_OPEN_KEY, 1);
            engine::PlayerPrefs::Save();
            engine::PlayerPrefs::SetString(FIRST_OPEN_TIME_KEY, engine::DateTime::Now().ToString(FIRST_OPEN_TIME_FORMAT));
            engine::PlayerPrefs::Save();
        }
        AppFirstOpenCustom();
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
    }
}

void OzApplication::InitSDK() {
    try {
        // Without an application side the build counts as not in test mode.
        const bool isTest = application ? application->IsTestModeNonMessage() : false;
        if (s_setupSDK)
            s_setupSDK(isTest);
        else
            engine::Debug::Log("[Debug] no account SDK in this build; accounts stay signed out");
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
    }
}

}  // namespace Tamsel::Util
