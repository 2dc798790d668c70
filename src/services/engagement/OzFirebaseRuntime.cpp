// The Firebase start-up of OzFirebaseManager (declared with its analytics calls in
// services/logging, defined here because it starts the engagement services).
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/Debug.h"
#include "platform/MainThread.h"
#include "platform/StaticCoroutine.h"
#include "platform/firebase/Crashlytics.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/firebase/FirebaseDynamicLinks.h"
#include "platform/firebase/FirebaseMessaging.h"
#include "platform/firebase/FirebaseRemoteConfig.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzFCMTopicsRegister.h"
#include "services/engagement/OzFirebaseRemoteConfigManager.h"
#include "services/logging/OzFirebaseManager.h"

namespace Tamsel::Util {
namespace {

using EngineEditor::OzSettingAppInfomation;

/// Crash tests only: after this many seconds of game time the run faults on purpose, so that a
/// test can see the report written and delivered by the next start.
constexpr const char* kTestCrashVariable = "MAKEOVER_TEST_CRASH_AFTER_SECONDS";

engine::Routine CorTestCrash(double seconds) {
    co_await engine::Seconds{static_cast<float>(seconds)};
    engine::Debug::LogError("[Firebase] " + std::string(kTestCrashVariable) + " reached: faulting on purpose");
    std::raise(SIGSEGV);
}

void ArmTestCrash() {
    const char* text = std::getenv(kTestCrashVariable);
    if (!text || !*text) return;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds >= 0)) {
        engine::Debug::LogError(std::string("[Firebase] ignoring ") + kTestCrashVariable + "=" + text);
        return;
    }
    StaticCoroutine::StartStaticCoroutine(CorTestCrash(seconds));
}

void OnDependenciesAvailable() {
    const std::string appId = OzSettingAppInfomation::GetAppId();
    const auto& settings = OzSettingAppInfomation::Instance();
    OzFirebaseManager::firebaseApp = "[DEFAULT]";
    engine::FirebaseAnalytics::SetAnalyticsCollectionEnabled(true);

    engine::Crashlytics::SetCrashlyticsCollectionEnabled(true);
    engine::Crashlytics::Install();
    engine::Task<int> sending = engine::Crashlytics::SendPendingReportsAsync(settings.RemoteConfigUrl + "/" + appId + "/crash/");
    ArmTestCrash();

    engine::FirebaseMessaging::Configure(settings.PushServerUrl, appId);
    engine::FirebaseMessaging::AddTokenReceived(&OzFCMTopicsRegister::OnTokenReceived);
    engine::FirebaseMessaging::AddMessageReceived(&OzFCMTopicsRegister::OnMessageReceived);
    engine::FirebaseDynamicLinks::AddDynamicLinkReceived(&OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived);
    if (OzFirebaseManager::s_connectDynamicLinks) OzFirebaseManager::s_connectDynamicLinks();

    engine::FirebaseRemoteConfig::Configure(settings.RemoteConfigUrl + "/remote-config/" + appId + ".json");
    engine::Task<> defaults = OzFirebaseRemoteConfigManager::SetDefaultConfig();
    engine::Task<> fetch = OzFirebaseRemoteConfigManager::FetchDataAsync();
}

}  // namespace

void OzFirebaseManager::InitRuntime() {
    engine::Debug::Log("Firebase init");
    // The desktop SDK has every dependency it needs; its answer still arrives later, as on the phone.
    engine::MainThread::Post([] {
        try {
            OnDependenciesAvailable();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("[Firebase] start-up failed: ") + e.what());
        }
    });
}

}  // namespace Tamsel::Util
