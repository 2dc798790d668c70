#include "services/logging/OzLogSender.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/network/WebRequest.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/TimeChecker.h"

namespace Tamsel::Util {

namespace fs = std::filesystem;
using engine::Json;
using EngineEditor::DeviceType;
using EngineEditor::OzSettingAppInfomation;

namespace {

std::string PlatformName(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::Android: return "Android";
        case engine::RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case engine::RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    return "Unknown";
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::string> UnlessEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::string Indented(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

enum class StoredState { Missing, Empty, Records, Unreadable };

struct StoredLog {
    StoredState state = StoredState::Missing;
    std::vector<OzEventLog> records;
};

StoredLog LoadStored(const std::string& path) {
    StoredLog out;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return out;
    if (!fs::is_regular_file(status)) {
        out.state = StoredState::Unreadable;
        return out;
    }
    if (fs::file_size(path, ec) == 0 && !ec) {
        out.state = StoredState::Empty;
        return out;
    }
    out.state = StoredState::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    std::stringstream text;
    text << in.rdbuf();
    const Json document = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return out;
    const auto list = document.find("failed_event");
    if (list == document.end() || !list->is_array()) return out;
    std::vector<OzEventLog> records;
    records.reserve(list->size());
    for (const Json& stored : *list) {
        auto record = OzEventLog::FromStoredJson(stored);
        if (!record) return out;
        records.push_back(std::move(*record));
    }
    out.state = StoredState::Records;
    out.records = std::move(records);
    return out;
}

// A file we cannot read may still hold records someone can recover by hand: never delete it.
void SetAside(const std::string& path) {
    const std::string stamp = engine::DateTime::Now().ToString("yyyyMMddHHmmss");
    std::string aside = path + ".unreadable-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        engine::Debug::LogError("[Exception] " + path + " cannot be read nor moved aside: " + ec.message());
        return;
    }
    engine::Debug::LogError("[Exception] " + path + " cannot be read; kept as " + aside);
}

// Records of a send whose answer has not come yet. Should the routine end without one (stopped,
// its runner destroyed, the application quitting), they go back to the failed-event file.
struct PendingRecords {
    std::vector<OzEventLog>* records = nullptr;
    engine::WebRequest* request = nullptr;
    bool settled = false;

    PendingRecords() = default;
    PendingRecords(const PendingRecords&) = delete;
    PendingRecords& operator=(const PendingRecords&) = delete;
    ~PendingRecords() {
        if (settled || !records) return;
        try {
            // The answer would be thrown away: stop the transfer so the server does not take
            // records that are stored again here.
            if (request && !request->IsDone()) request->Abort();
            OzLogSender::SaveFailedLog(*records);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("[Exception] unsent event records could not be stored: ") + e.what());
        }
    }
};

}  // namespace

std::string OzLogSender::LocalDataFolder() {
    return (fs::path(engine::Application::persistentDataPath()) / LOCAL_DATA_FOLDER).string();
}

std::string OzLogSender::FailedLogPath() { return (fs::path(LocalDataFolder()) / FAILED_LOG_FILE).string(); }

std::vector<OzEventLog> OzLogSender::ReadFailedLog() { return LoadStored(FailedLogPath()).records; }

void OzLogSender::SetUserData() {
    const engine::DeviceProfile& profile = engine::Device::Current();
    const bool android = engine::Application::platform == engine::RuntimePlatform::Android;
    const std::string platformName = PlatformName(engine::Application::platform);

    cms_id = OzSettingAppInfomation::GetAppId();
    lang = OzNativeManager::GetLanguageCodeFromNative();
    country = Lower(OzNativeManager::GetCountryCodeFromNative());
    timezone = static_cast<std::int32_t>(engine::DateTime::LocalUtcOffset().count());
    os = android ? std::string("android") : platformName;
    os_ver = OzNativeManager::GetOsVersion();
    id = UnlessEmpty(profile.deviceId);
    device = UnlessEmpty(profile.model);
    if (android)
        variant = OzSettingAppInfomation::GetdeviceType() == DeviceType::Tablet ? "galtab" : "gals";
    else
        variant = platformName;
    app_id = OzSettingAppInfomation::GetstoreId();
    app_ver = engine::Application::version;
    isUserDataSetted = true;
}

void OzLogSender::ResetUserData() {
    isUserDataSetted = false;
    for (auto* field : {&cms_id, &lang, &country, &os, &os_ver, &id, &device, &variant, &app_id, &app_ver})
        field->reset();
    timezone = 0;
}

Json OzLogSender::BuildRequest(const std::vector<OzEventLog>& eventLogList) {
    Json request = Json::object();
    auto put = [&request](const char* key, const std::optional<std::string>& value) {
        request[key] = value ? Json(*value) : Json(nullptr);
    };
    put("cms_id", cms_id);
    put("lang", lang);
    put("country", country);
    request["timezone"] = timezone;
    put("os", os);
    put("os_ver", os_ver);
    put("id", id);
    put("device", device);
    put("app_ver", app_ver);
    put("app_id", app_id);
    put("variant", variant);
    Json log = Json::array();
    for (const OzEventLog& record : eventLogList) log.push_back(record.ToLogJson());
    request["log"] = std::move(log);
    return request;
}

std::string OzLogSender::BuildBody(const std::vector<OzEventLog>& eventLogList) {
    return "data=" + Indented(BuildRequest(eventLogList));
}

void OzLogSender::SaveFailedLog(const std::vector<OzEventLog>& eventLogList) {
    const std::string path = FailedLogPath();
    // Another send may have failed while this one was in flight: keep what it stored, after ours.
    StoredLog stored = LoadStored(path);
    if (stored.state == StoredState::Unreadable) SetAside(path);

    Json list = Json::array();
    for (const OzEventLog& record : eventLogList) list.push_back(record.ToStoredJson());
    for (const OzEventLog& record : stored.records) list.push_back(record.ToStoredJson());
    Json document = Json::object();
    document["failed_event"] = std::move(list);

    std::error_code ec;
    fs::create_directories(LocalDataFolder(), ec);
    std::string error;
    if (!engine::WriteFileAtomically(path, Indented(document), &error))
        engine::Debug::LogError("[Exception] cannot write " + path + " (" + error + "); " +
                                std::to_string(eventLogList.size()) + " event records are not stored");
}

engine::Routine OzLogSender::SendEventLog(std::string eventName, std::optional<EventLogData> data) {
    std::vector<OzEventLog> list;
    list.emplace_back(std::move(eventName), std::move(data));
    co_await SendEventLog(std::move(list));
    TimeChecker::Instance();
}

engine::Routine OzLogSender::SendEventLog(OzEventLog eventLog) {
    std::vector<OzEventLog> list;
    list.push_back(std::move(eventLog));
    co_await SendEventLog(std::move(list));
}

engine::Routine OzLogSender::SendEventLog(std::vector<OzEventLog> eventLogList) {
    if (!isUserDataSetted) SetUserData();
    const auto& settings = OzSettingAppInfomation::Instance();
    if (settings.MuteEventLog) co_return;

    const std::string path = FailedLogPath();
    StoredLog stored = LoadStored(path);
    if (stored.state == StoredState::Unreadable) {
        SetAside(path);
    } else if (stored.state == StoredState::Records) {
        std::error_code ec;
        if (fs::remove(path, ec); ec) {
            // Sending them while the file keeps them would deliver them twice; leave them for later.
            engine::Debug::LogError("[Exception] cannot remove " + path + ": " + ec.message());
        } else {
            for (OzEventLog& record : stored.records) eventLogList.push_back(std::move(record));
        }
    }

    engine::WebRequest request;
    PendingRecords pending;
    pending.records = &eventLogList;
    request = engine::WebRequest::Post(settings.LogCollectorUrl, BuildBody(eventLogList), "Content-Type", CONTENT_TYPE);
    request.Send();
    pending.request = &request;
    co_await request;
    pending.settled = true;

    const bool sent = request.result() == engine::WebRequestResult::Success && request.responseCode() == 200;
    if (!sent) SaveFailedLog(eventLogList);
}

}  // namespace Tamsel::Util
