#include "content/OzPatcherLocalFileManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/StaticCoroutine.h"
#include "platform/network/WebRequest.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::Patcher {

namespace fs = std::filesystem;

namespace {

/// Depth of the deepest array or object, strings skipped; stops counting past `limit`.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

}  // namespace

OzPatcherLocalFileManager::OzPatcherLocalFileManager(std::string url, std::string localFile)
    : requestURL(std::move(url)), localFileInfo(std::move(localFile)) {}

std::string OzPatcherLocalFileManager::localFolderPath() {
    return (fs::path(engine::Application::persistentDataPath()) / LOCAL_FOLDER).string();
}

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
    if (text.size() > MAX_FILE_BYTES) return fail("larger than " + std::to_string(MAX_FILE_BYTES) + " bytes");
    if (NestingDepth(text, MAX_JSON_DEPTH) > MAX_JSON_DEPTH)
        return fail("nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
    engine::Json data = engine::Json::parse(text, nullptr, false);
    if (data.is_discarded()) return fail(text.empty() ? "empty" : "not JSON");
    if (!data.is_object()) return fail("not a JSON object");
    return data;
}

void OzPatcherLocalFileManager::ReadLocalFile() {
    localFileText.clear();
    std::error_code ec;
    const auto size = fs::file_size(localFileInfo, ec);
    if (ec) {
        engine::Debug::Log("[Exception] no stored copy " + localFileInfo);
        return;
    }
    if (size > MAX_FILE_BYTES) {
        engine::Debug::LogError("[Exception] stored copy " + localFileInfo + " is larger than " +
                                std::to_string(MAX_FILE_BYTES) + " bytes; not read");
        return;
    }
    std::ifstream in(localFileInfo, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    if (!in && !in.eof()) {
        engine::Debug::LogError("[Exception] cannot read the stored copy " + localFileInfo);
        return;
    }
    localFileText = out.str();
}

engine::Routine OzPatcherLocalFileManager::RunLocalFileUpdate() {
    auto request = engine::WebRequest::Get(requestURL)
                       .SetTimeout(requestTimeoutSeconds)
                       .SetMaxBytes(MAX_FILE_BYTES)
                       .Send();
    co_await request;
    std::string failure;
    if (request.result() != engine::WebRequestResult::Success) {
        failure = request.error();
    } else if (std::string why; !ParseLimited(request.text(), &why)) {
        // A broken answer must never replace a good stored copy.
        failure = "the answer is " + why;
    }
    if (!failure.empty()) {
        StaticCoroutine::StartStaticCoroutine(
            OzLogSender::SendEventLog("patcher_error", EventLogData{{"msg", std::string("onFileReceived:HTTPRequestCallNone")}}));
        engine::Debug::Log("[Exception] Network error while request version file - " + failure);
        localFileText.clear();
        co_return;
    }
    localFileText = request.text();
    if (!engine::WriteFileAtomically(localFileInfo, localFileText))
        engine::Debug::LogError("[Exception] cannot store " + localFileInfo);
}

}  // namespace Tamsel::Util::Patcher
