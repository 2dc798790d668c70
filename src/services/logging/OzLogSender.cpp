#include "services/logging/OzLogSender.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/JsonLimits.h"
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
    std::string why;  // for Unreadable
};

std::optional<std::vector<OzEventLog>> RecordsOf(std::string_view text, std::string& why) {
    if (why = engine::CheckJsonLimits(text, engine::kStateFileLimits); !why.empty()) {
        why = "it is " + why;
        return std::nullopt;
    }
    why = "it is not a failed-event list";
    const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    const auto list = document.find("failed_event");
    if (list == document.end() || !list->is_array()) return std::nullopt;
    std::vector<OzEventLog> records;
    records.reserve(list->size());
    for (const Json& stored : *list) {
        auto record = OzEventLog::FromStoredJson(stored);
        if (!record) return std::nullopt;
        records.push_back(std::move(*record));
    }
    why.clear();
    return records;
}

StoredLog LoadStored(const std::string& path) {
    StoredLog out;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return out;
    out.state = StoredState::Unreadable;
    auto text = engine::ReadFileWithin(path, engine::kStateFileLimits.maxBytes, &out.why);
    if (!text) {
        out.why = "it " + out.why;
        return out;
    }
    if (text->empty()) {
        out.state = StoredState::Empty;
        return out;
    }
    if (auto records = RecordsOf(*text, out.why)) {
        out.state = StoredState::Records;
        out.records = std::move(*records);
    }
    return out;
}

// A file we cannot read may still hold records someone can recover by hand: never delete it.
void SetAside(const std::string& path, const std::string& why) {
    const std::string stamp = engine::DateTime::Now().ToString("yyyyMMddHHmmss");
    std::string aside = path + ".unreadable-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        engine::Debug::LogError("[Exception] " + path + " cannot be read (" + why + ") nor moved aside: " + ec.message());
        return;
    }
    engine::Debug::LogError("[Exception] " + path + " cannot be read; kept as " + aside + " (" + why + ")");
}

// The records of the file, the file set aside first when it cannot be read.
std::vector<OzEventLog> ReadOrSetAside(const std::string& path) {
    StoredLog stored = LoadStored(path);
    if (stored.state == StoredState::Unreadable) SetAside(path, stored.why);
    return std::move(stored.records);
}

std::string Identity(const OzEventLog& record) { return record.ToStoredJson().dump(); }

// `from` without one occurrence of each record of `taken` (identical records are interchangeable).
std::vector<OzEventLog> Without(std::vector<OzEventLog> from, const std::vector<const OzEventLog*>& taken) {
    if (taken.empty()) return from;
    std::unordered_map<std::string, int> left;
    for (const OzEventLog* record : taken) ++left[Identity(*record)];
    std::vector<OzEventLog> kept;
    kept.reserve(from.size());
    for (OzEventLog& record : from) {
        auto it = left.find(Identity(record));
        if (it != left.end() && it->second > 0) {
            --it->second;
            continue;
        }
        kept.push_back(std::move(record));
    }
    return kept;
}

// The sends whose answer has not come yet. Their records are in the failed-event file as well (so a
// kill loses none of them); another send started meanwhile must not carry them a second time.
struct Flight {
    std::uint64_t id;
    const std::vector<OzEventLog>* records;
};
std::vector<Flight>& Flights() {
    static std::vector<Flight> flights;
    return flights;
}

std::vector<const OzEventLog*> RecordsInFlight() {
    std::vector<const OzEventLog*> all;
    for (const Flight& f : Flights())
        for (const OzEventLog& record : *f.records) all.push_back(&record);
    return all;
}

// Oldest records are last in the file: a collector that stays away for months costs at most the cap.
void ApplyCap(std::vector<OzEventLog>& records) {
    std::size_t keep = std::min(records.size(), OzLogSender::MAX_STORED_RECORDS);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < keep; ++i) {
        // Each record is written with two more levels of indentation than its own dump shows.
        const std::string text = records[i].ToStoredJson().dump(2);
        bytes += text.size() + 4 * static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1) + 2;
        if (bytes > OzLogSender::MAX_STORED_BYTES) {
            keep = i;
            break;
        }
    }
    if (keep == records.size()) return;
    engine::Debug::LogError("[Exception] the failed-event file is full: the " + std::to_string(records.size() - keep) +
                            " oldest event records are dropped");
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(keep), records.end());
}

// Writes the records as the failed-event file (removes it for none); false when it cannot be written.
bool StoreRecords(const std::string& path, std::vector<OzEventLog> records) {
    std::error_code ec;
    if (records.empty()) {
        fs::remove(path, ec);
        return !ec;
    }
    ApplyCap(records);
    Json list = Json::array();
    for (const OzEventLog& record : records) list.push_back(record.ToStoredJson());
    Json document = Json::object();
    document["failed_event"] = std::move(list);
    std::string error;
    if (engine::WriteFileAtomically(path, Indented(document), &error)) return true;
    engine::Debug::LogError("[Exception] cannot write " + path + " (" + error + "); " + std::to_string(records.size()) +
                            " event records are kept in memory only");
    return false;
}

// A run that was killed may leave the temporary file of a write that never got renamed. It holds the
// file as it was about to be, so every record it has beyond the file's own (the new events of the
// send being started) is taken back in; records both hold are taken once. Run once per data folder.
void MergeLeftovers(const std::string& path) {
    static std::string mergedFor;
    if (mergedFor == path) return;
    mergedFor = path;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".tmp";
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) leftovers.push_back(entry.path());
    if (leftovers.empty()) return;
    std::sort(leftovers.begin(), leftovers.end());

    std::vector<OzEventLog> records = ReadOrSetAside(path);
    std::vector<OzEventLog> extra;
    for (const fs::path& leftover : leftovers) {
        StoredLog left = LoadStored(leftover.string());
        if (left.state != StoredState::Records) {
            // Cut short before it was complete: the file it was to replace is still whole.
            engine::Debug::Log("[Debug] dropping the unfinished " + leftover.filename().string());
            continue;
        }
        std::vector<const OzEventLog*> known;
        for (const OzEventLog& r : records) known.push_back(&r);
        for (const OzEventLog& r : extra) known.push_back(&r);
        for (OzEventLog& r : Without(std::move(left.records), known)) extra.push_back(std::move(r));
    }
    if (!extra.empty()) {
        engine::Debug::Log("[Debug] " + std::to_string(extra.size()) + " event records taken back from an unfinished write");
        for (OzEventLog& r : records) extra.push_back(std::move(r));
        if (!StoreRecords(path, std::move(extra))) return;  // keep the leftovers for the next start
    }
    for (const fs::path& leftover : leftovers) fs::remove(leftover, ec);
}

// Ends a send's claim on its records: on the way out of the routine, whatever ended it (the answer,
// a stop, the runner destroyed at application end).
struct PendingRecords {
    std::uint64_t id = 0;
    std::vector<OzEventLog>* records = nullptr;
    engine::WebRequest* request = nullptr;
    bool onDisk = false;
    bool settled = false;

    PendingRecords() = default;
    PendingRecords(const PendingRecords&) = delete;
    PendingRecords& operator=(const PendingRecords&) = delete;
    ~PendingRecords() {
        auto& flights = Flights();
        flights.erase(std::remove_if(flights.begin(), flights.end(), [this](const Flight& f) { return f.id == id; }),
                      flights.end());
        if (settled || !records) return;
        try {
            // The answer would be thrown away: stop the transfer so the server does not take
            // records that stay stored here.
            if (request && !request->IsDone()) request->Abort();
            if (!onDisk) OzLogSender::SaveFailedLog(*records);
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
    MergeLeftovers(path);
    // Another send may have failed while this one was in flight: keep what it stored, after ours.
    std::vector<OzEventLog> records = eventLogList;
    for (OzEventLog& record : ReadOrSetAside(path)) records.push_back(std::move(record));
    StoreRecords(path, std::move(records));
}

std::size_t OzLogSender::SendsInFlight() { return Flights().size(); }

void OzLogSender::AwaitSendsInFlight(double seconds, const std::function<void()>& step) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration<double>(seconds);
    while (SendsInFlight() > 0 && clock::now() < end) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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

    // Before the request goes out, the file holds this send's records ahead of everything it held:
    // they stay on disk until a 200 says the collector has them. The stored records that no other
    // send is carrying go with this one, after its own.
    const std::string path = FailedLogPath();
    MergeLeftovers(path);
    std::vector<OzEventLog> onFile = ReadOrSetAside(path);
    const std::size_t newCount = eventLogList.size();
    for (OzEventLog& record : Without(onFile, RecordsInFlight())) eventLogList.push_back(std::move(record));
    std::vector<OzEventLog> fileNow(eventLogList.begin(), eventLogList.begin() + static_cast<std::ptrdiff_t>(newCount));
    for (OzEventLog& record : onFile) fileNow.push_back(std::move(record));

    static std::uint64_t nextFlight = 0;
    engine::WebRequest request;  // before `pending`, whose clean-up may abort it
    PendingRecords pending;
    pending.id = ++nextFlight;
    pending.records = &eventLogList;
    pending.onDisk = StoreRecords(path, std::move(fileNow));
    Flights().push_back({pending.id, &eventLogList});

    request = engine::WebRequest::Post(settings.LogCollectorUrl, BuildBody(eventLogList), "Content-Type", CONTENT_TYPE);
    pending.request = &request;
    request.Send();
    co_await request;
    pending.settled = true;

    const bool sent = request.result() == engine::WebRequestResult::Success && request.responseCode() == 200;
    if (sent && pending.onDisk) {
        std::vector<const OzEventLog*> delivered;
        for (const OzEventLog& record : eventLogList) delivered.push_back(&record);
        StoreRecords(path, Without(ReadOrSetAside(path), delivered));
    } else if (!sent && !pending.onDisk) {
        SaveFailedLog(eventLogList);
    }
    // A failed send's records are in the file already, ahead of those it held when the send began.
}

}  // namespace Tamsel::Util
