/*
 * Brings in the version file text and hands it to the parser. OzPatchInit awaits RunPatch, which
 * picks download or stored copy by asking IsEnableInternet and leaves the text in
 * strVersionFileText; the parse starts only after that. Being offline with no stored file is the
 * one outcome that stops the sequence.
 */
#include "content/OzPatcherModule.h"

#include <filesystem>

#include "content/OzPatchDataContainer.h"
#include "content/OzPatcherDataParsor.h"
#include "content/OzPatcherLocalFileManager.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/StaticCoroutine.h"
#include "platform/network/Reachability.h"
#include "platform/network/Url.h"
#include "services/device/OzNativePopupController.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::Patcher {

namespace fs = std::filesystem;
using EngineEditor::OzSettingAppInfomation;

namespace {
// A function-local static is built on first use, so the probe can be set even during static
// initialisation of another source file.
std::function<bool()>& ProbeOverride() {
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

void OzPatcherModule::SetProbe(std::function<bool()> probe) { ProbeOverride() = std::move(probe); }

bool OzPatcherModule::IsEnableInternet() {
    if (const auto& probe = ProbeOverride()) return probe();
    // The server this build talks to decides, not a public host: a machine that only reaches the
    // loopback server is online for this game, and one that reaches the world but not our server is not.
    const std::string url =
        OzSettingAppInfomation::patcherUrl.empty() ? OzSettingAppInfomation::GetPatcherUrl() : OzSettingAppInfomation::patcherUrl;
    const auto target = engine::Url::HostAndPort(url);
    if (!target) {
        engine::Debug::Log("[Exception] the version service address is not http(s): " + url);
        return false;
    }
    // The connection attempt runs inside this call, so the caller can be held for up to two
    // seconds each time it asks.
    return engine::Reachability::CanConnect(target->host, target->port, PROBE_TIMEOUT_SECONDS);
}

engine::Routine OzPatcherModule::OzPatchInit() {
    bool fatal = false;
    co_await RunPatch(&fatal);
    if (fatal) {
        // The fatal dialog quits the application; until then the boot stays here.
        while (true) co_await engine::NextFrame{};
    }
    co_await OzPatcherDataParsor::ParsingPathcerDataFromText(strVersionFileText);
}

// `fatal` must not be null and is only ever set to true, so the caller initialises it to false.
engine::Routine OzPatcherModule::RunPatch(bool* fatal) {
    strVersionFileText.clear();
    OzPatcherLocalFileManager::EnsureLocalFolder();
    const std::string url = OzSettingAppInfomation::GetPatcherUrl();
    const std::string stored = (fs::path(OzPatcherLocalFileManager::localFolderPath()) / versionFileName).string();
    OzPatchDataContainer::strVersionFileURL = url;

    std::error_code ec;
    // The disk is consulted only when offline. Offline with a stored file goes on to
    // ReadLocalFile; offline without one ends here.
    if (!IsEnableInternet() && !fs::exists(stored, ec)) {
        StaticCoroutine::StartStaticCoroutine(
            OzLogSender::SendEventLog("patcher_error", EventLogData{{"msg", std::string("first_connection_failed")}}));
        OzNativePopupController::ShowPopupNormal("", "fatal_failed_to_connect_to_server",
                                                 [] { engine::Application::Quit(); }, nullptr);
        *fatal = true;
        co_return;
    }

    OzPatcherLocalFileManager manager(url, stored);
    // A failed download does not fall back on the stored copy: the text stays empty and the boot
    // continues with it.
    if (IsEnableInternet())
        co_await manager.RunLocalFileUpdate();
    else
        manager.ReadLocalFile();
    strVersionFileText = manager.GetLocalFileText();
}

}  // namespace Tamsel::Util::Patcher
