/*
 * Fills localFileText along one of two routes: RunLocalFileUpdate downloads the text,
 * ReadLocalFile loads the copy kept by an earlier run. Either route leaves the text empty on
 * failure, and that is the only failure signal a caller of GetLocalFileText receives. A download
 * has to pass ParseLimited before it reaches memory or disk, while a stored copy is checked here
 * for size alone.
 */
#include "content/OzPatcherLocalFileManager.h"

#include <filesystem>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/PlayerPrefs.h"
#include "platform/StaticCoroutine.h"
#include "platform/network/WebRequest.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::Patcher {

namespace fs = std::filesystem;

namespace {

/// The limits of a version file or data list, received or stored.
constexpr engine::JsonLimits kPatcherFileLimits{OzPatcherLocalFileManager::MAX_FILE_BYTES,
                                                OzPatcherLocalFileManager::MAX_JSON_DEPTH};

}  // namespace

OzPatcherLocalFileManager::OzPatcherLocalFileManager(std::string url, std::string localFile)
    : requestURL(std::move(url)), localFileInfo(std::move(localFile)) {}

std::string OzPatcherLocalFileManager::localFolderPath() {
    return (fs::path(engine::Application::persistentDataPath()) / LOCAL_FOLDER).string();
}

// The result of create_directories is ignored because it is also false for a folder that already
// exists; is_directory decides, so a plain file at that path counts as failure.
bool OzPatcherLocalFileManager::EnsureLocalFolder() {
    std::error_code ec;
    fs::create_directories(localFolderPath(), ec);
    if (fs::is_directory(localFolderPath(), ec)) return true;
    engine::Debug::LogError("[Exception] cannot make the folder " + localFolderPath());
    return false;
}

std::optional<engine::Json> OzPatcherLocalFileManager::ParseLimited(const std::string& text, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<engine::Json> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Limits are checked on the raw text, before the parser builds a tree from it.
    if (std::string over = engine::CheckJsonLimits(text, kPatcherFileLimits); !over.empty()) return fail(over);
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    engine::Json data = engine::Json::parse(text, nullptr, false);
    if (data.is_discarded()) return fail(text.empty() ? "empty" : "not JSON");
    if (!data.is_object()) return fail("not a JSON object");
    return data;
}

void OzPatcherLocalFileManager::ReadLocalFile() {
    localFileText.clear();
    std::error_code ec;
    // With an error code the check does not throw, and a path that cannot be examined is handled
    // as a missing copy.
    if (!fs::exists(localFileInfo, ec)) {
        engine::Debug::Log("[Exception] no stored copy " + localFileInfo);
        return;
    }
    std::string why;
    if (auto text = engine::ReadFileWithin(localFileInfo, MAX_FILE_BYTES, &why))
        localFileText = std::move(*text);
    else
        engine::Debug::LogError("[Exception] stored copy " + localFileInfo + " not read: " + why);
}

engine::Routine OzPatcherLocalFileManager::RunLocalFileUpdate() {
    auto request = engine::WebRequest::Get(requestURL)
                       .SetTimeout(requestTimeoutSeconds)
                       .SetMaxBytes(MAX_FILE_BYTES)
                       .Send();
    // Members are used again after this wait, so the manager must outlive the routine; RunPatch
    // holds it as a local while awaiting.
    co_await request;
    std::string failure;
    if (request.result() != engine::WebRequestResult::Success) {
        failure = request.error();
    } else if (std::string why; !ParseLimited(request.text(), &why)) {
        // A broken answer must never replace a good stored copy.
        failure = "the answer is " + why;
    }
    if (!failure.empty()) {
        // Started, not awaited, so the patch does not wait for the report to be sent.
        StaticCoroutine::StartStaticCoroutine(
            OzLogSender::SendEventLog("patcher_error", EventLogData{{"msg", std::string("onFileReceived:HTTPRequestCallNone")}}));
        engine::Debug::Log("[Exception] Network error while request version file - " + failure);
        localFileText.clear();
        co_return;
    }
    // The text is set before the write, so a failed write costs this run nothing; only the copy
    // for later offline runs stays old.
    localFileText = request.text();
    if (!engine::WriteFileAtomically(localFileInfo, localFileText))
        engine::Debug::LogError("[Exception] cannot store " + localFileInfo);
}

}  // namespace Tamsel::Util::Patcher
