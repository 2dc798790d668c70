/*
 * Turns the text of the version file into the shared fields of OzPatchDataContainer, then acts on
 * them: first the major versions are compared and an update popup may be shown, then the data list
 * is fetched and its items are stored. Both later steps read what the first one stored and end
 * quietly when their part is absent. Malformed input is logged and left out, so one bad member
 * does not cost the others. The address of the version file has to be in the container beforehand,
 * because the list's address is resolved against it.
 */
#include "content/OzPatcherDataParsor.h"

#include <charconv>
#include <filesystem>
#include <limits>

#include "content/OzPatchDataContainer.h"
#include "content/OzPatcherLocalFileManager.h"
#include "content/OzPatcherModule.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/StaticCoroutine.h"
#include "platform/network/Url.h"
#include "services/device/OzNativePopupController.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::Patcher {

namespace fs = std::filesystem;
using engine::Json;
using EngineEditor::OzSettingAppInfomation;

namespace {

// Starts the event as a coroutine of its own, so a popup's button handler can call this without
// waiting for the send.
void SendPatcherUpdate(const char* button) {
    StaticCoroutine::StartStaticCoroutine(
        OzLogSender::SendEventLog("patcher_update", EventLogData{{"button", std::string(button)}}));
}

/// One line naming every member that `file` lacks (or holds with the wrong type).
void ReportMissing(const std::string& file, const std::vector<std::string>& missing) {
    if (missing.empty()) return;
    std::string names;
    for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    engine::Debug::Log("[Exception] " + file + " lacks " + names + "; treated as absent");
}

// Returns a pointer into `object`, valid only as long as that value lives and is unchanged. A
// member that is absent or of the wrong type gives null and adds its quoted name, with the prefix,
// to `missing`. Only the four listed types are checked; any other passes as long as the member
// exists.
const Json* Member(const Json& object, const char* key, Json::value_t type, std::vector<std::string>& missing,
                   const std::string& prefix = "") {
    auto it = object.find(key);
    bool fits = it != object.end();
    if (fits) {
        switch (type) {
            case Json::value_t::number_integer: fits = it->is_number_integer(); break;
            case Json::value_t::string: fits = it->is_string(); break;
            case Json::value_t::object: fits = it->is_object(); break;
            case Json::value_t::array: fits = it->is_array(); break;
            default: break;
        }
    }
    if (!fits) {
        missing.push_back("\"" + prefix + key + "\"");
        return nullptr;
    }
    return &*it;
}

}  // namespace

// Takes what stands before the first '.' or ',' and requires all of it to be a number: "12.3"
// gives 12 and "7" gives 7, since without a separator the whole text is used. "1a.2", ".5" and an
// empty text give nothing.
std::optional<int> OzPatcherDataParsor::MajorVersion(const std::string& text) {
    const size_t end = text.find_first_of(".,");
    const std::string_view major = std::string_view(text).substr(0, end);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(major.data(), major.data() + major.size(), value);
    // The error code catches text that does not start with a number and values too large for int;
    // the pointer comparison catches leftovers, such as the "a" in "1a".
    if (major.empty() || ec != std::errc() || ptr != major.data() + major.size()) return std::nullopt;
    return value;
}

// Amazon is told apart only on Android; every other platform gets the App Store address.
std::string OzPatcherDataParsor::StoreURL() {
    const auto& settings = OzSettingAppInfomation::Instance();
    if (engine::Application::platform == engine::RuntimePlatform::Android) {
        if (settings.AndroidPlatform == EngineEditor::AndroidPlatform::Amazon)
            return "amzn://apps/android?p=" + OzSettingAppInfomation::GetstoreId();
        return "market://details?id=" + OzSettingAppInfomation::GetstoreId();
    }
    return "https://apps.apple.com/app/" + settings.storeId_appstore;
}

// The text is taken by value because the routine is suspended and resumed after the caller's
// argument may be gone. A member that is missing leaves the container's earlier value as it was.
engine::Routine OzPatcherDataParsor::ParsingPathcerDataFromText(std::string versionText) {
    if (versionText.empty()) {
        engine::Debug::Log("[Exception] version text is invailable");
        co_return;
    }
    std::string why;
    const auto parsed = OzPatcherLocalFileManager::ParseLimited(versionText, &why);
    if (!parsed) {
        engine::Debug::Log("[Exception] version file is " + why + "; nothing read from it");
        co_return;
    }
    const Json& data = *parsed;
    std::vector<std::string> missing;
    // The members are copied into the container, which therefore does not depend on the parsed
    // document.
    if (auto* v = Member(data, "app_info", Json::value_t::object, missing)) OzPatchDataContainer::joAppInfo = *v;
    if (auto* v = Member(data, "listdata", Json::value_t::object, missing)) OzPatchDataContainer::joCdnListData = *v;
    if (auto* v = Member(data, "event", Json::value_t::array, missing)) OzPatchDataContainer::joEventListData = *v;
    if (auto* v = Member(data, "notice", Json::value_t::string, missing))
        OzPatchDataContainer::strAppNotice = v->get<std::string>();
    if (auto* v = Member(data, "version", Json::value_t::number_integer, missing)) {
        // Read as 64 bits and checked before narrowing. 2147483648 is one above the int32 maximum,
        // so it is listed as missing and nAppVersion keeps its value.
        const auto n = v->get<int64_t>();
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
            OzPatchDataContainer::nAppVersion = static_cast<int32_t>(n);
        else
            missing.push_back("\"version\" (out of range)");
    }
    ReportMissing("version file", missing);

    co_await CheckUpdate();
    co_await LoadDataList();
}

// Asks for an update when the application's major number is below the one in the file: "1.9"
// against "2.0" compares 1 with 2 and shows the popup, "2.0" against "2.7" compares 2 with 2 and
// does not. Without a usable force flag and version there is no check.
engine::Routine OzPatcherDataParsor::CheckUpdate() {
    if (!OzPatchDataContainer::joAppInfo) co_return;
    const Json& info = *OzPatchDataContainer::joAppInfo;
    std::vector<std::string> missing;
    std::string notice;
    // Looked up without Member because a missing notice is not worth a report. A forced update is
    // then shown with empty text, an optional one not at all.
    if (auto it = info.find("notice"); it != info.end() && it->is_string()) notice = it->get<std::string>();
    const Json* force = Member(info, "force_update", Json::value_t::number_integer, missing, "app_info.");
    // This version is a string such as "2.0", unlike the file's top-level "version", which is an
    // integer.
    const Json* version = Member(info, "version", Json::value_t::string, missing, "app_info.");
    std::optional<int> required = version ? MajorVersion(version->get<std::string>()) : std::nullopt;
    if (version && !required) missing.push_back("\"app_info.version\" (no leading number)");
    ReportMissing("version file", missing);
    if (!force || !required) co_return;

    // Only the major numbers count on both sides: "1.0.0" is major 1, as "1.9" is.
    const std::optional<int> current = MajorVersion(engine::Application::version);
    if (!current) {
        engine::Debug::Log("[Exception] the application's version '" + engine::Application::version +
                           "' has no leading number; no update check");
        co_return;
    }
    if (*current >= *required) co_return;

    const std::string okText = OzNativePopupController::Localize("alert_button_ok");
    if (force->get<int64_t>() != 0) {
        // The forced popup has no cancel text or cancel handler. Its one button starts the event,
        // opens the store and requests the quit last.
        OzNativePopupController::ShowPopup("Notice", notice, okText, "", "",
                                           [] {
                                               SendPatcherUpdate("ok");
                                               engine::Application::OpenURL(StoreURL());
                                               engine::Application::Quit();
                                           },
                                           nullptr, nullptr);
    } else if (notice.empty()) {
        co_return;
    } else {
        // The optional popup only records which button was pressed; neither handler opens the
        // store or quits.
        OzNativePopupController::ShowPopup("Notice", notice, okText, OzNativePopupController::Localize("alert_button_cancel"),
                                           "", [] { SendPatcherUpdate("ok"); }, [] { SendPatcherUpdate("close"); },
                                           nullptr);
    }
    // Reached only when a popup was requested; the other paths have returned by now.
    co_await engine::NextFrame{};
}

// Stores the usable items of the list. A bad item is counted and skipped without giving up the
// rest, and when none is usable lstDLCInfo keeps what it had, so a reader can tell "no list" by
// its absence.
void OzPatcherDataParsor::ReadDataList(const Json& list, const std::string& listURL) {
    const Json* items = nullptr;
    if (auto d = list.find("data"); d != list.end() && d->is_object())
        if (auto a = d->find("album_list"); a != d->end() && a->is_array()) items = &*a;
    if (!items) {
        engine::Debug::Log("[Exception] data list lacks \"data.album_list\"; no items");
        return;
    }
    std::vector<OzDLCInfo> out;
    int skipped = 0;
    for (const Json& item : *items) {
        // Made anew for each item and used only as a sign that something is lacking; the log gets
        // the number of skipped items, not these names.
        std::vector<std::string> missing;
        if (!item.is_object()) {
            ++skipped;
            continue;
        }
        const Json* id = Member(item, "album_item_id", Json::value_t::number_integer, missing);
        const Json* lang = Member(item, "lang", Json::value_t::string, missing);
        const Json* data = Member(item, "data", Json::value_t::object, missing);
        // The three inner members are looked up only when "data" is an object; otherwise they stay
        // null and the item is skipped below.
        const Json* size = data ? Member(*data, "size", Json::value_t::number_integer, missing) : nullptr;
        const Json* sum = data ? Member(*data, "checksum", Json::value_t::string, missing) : nullptr;
        const Json* url = data ? Member(*data, "url", Json::value_t::string, missing) : nullptr;
        if (!missing.empty() || !id || !lang || !size || !sum || !url) {
            ++skipped;
            continue;
        }
        const auto idValue = id->get<int64_t>();
        // The unsigned test comes first because a size above the int64 maximum, such as
        // 9223372036854775808, would look negative when read as int64.
        const bool signedSize = size->is_number_unsigned() || size->get<int64_t>() >= 0;
        // Resolved before the web check, so a relative address is accepted when the list's own
        // address is http(s).
        const std::string address = engine::Url::Resolve(listURL, url->get<std::string>());
        if (idValue < std::numeric_limits<int32_t>::min() || idValue > std::numeric_limits<int32_t>::max() ||
            !signedSize || !engine::Url::IsWeb(address)) {
            ++skipped;
            continue;
        }
        out.push_back(OzDLCInfo{static_cast<int32_t>(idValue), size->get<uint64_t>(), lang->get<std::string>(),
                                sum->get<std::string>(), address});
    }
    if (skipped > 0)
        engine::Debug::Log("[Exception] data list: " + std::to_string(skipped) +
                           " items without id, lang, size, checksum or an http(s) address left out");
    if (!out.empty()) OzPatchDataContainer::lstDLCInfo = std::move(out);
}

// Finds the list's address in the stored settings, gets its text through the local file manager,
// and passes the parsed list to ReadDataList. Each failure ends the routine with lstDLCInfo
// untouched.
engine::Routine OzPatcherDataParsor::LoadDataList() {
    if (!OzPatchDataContainer::joCdnListData) co_return;
    const Json& settings = *OzPatchDataContainer::joCdnListData;
    auto it = settings.find("url");
    if (it == settings.end() || !it->is_string()) {
        engine::Debug::Log("[Exception] version file lacks \"listdata.url\"; treated as absent");
        co_return;
    }
    const std::string address = engine::Url::Resolve(OzPatchDataContainer::strVersionFileURL, it->get<std::string>());
    if (!engine::Url::IsWeb(address)) {
        engine::Debug::Log("[Exception] the data list's address is not http(s): " + it->get<std::string>());
        co_return;
    }
    const std::string stored =
        (fs::path(OzPatcherLocalFileManager::localFolderPath()) / OzPatcherModule::cdnListFileName).string();
    OzPatcherLocalFileManager manager(address, stored);
    // With a connection the local copy is brought up to date first; without one the stored copy
    // from an earlier run is read. Either way the text is taken from the manager afterwards, and
    // an empty text means there is nothing to parse.
    if (OzPatcherModule::IsEnableInternet())
        co_await manager.RunLocalFileUpdate();
    else
        manager.ReadLocalFile();
    if (manager.GetLocalFileText().empty()) co_return;
    std::string why;
    const auto list = OzPatcherLocalFileManager::ParseLimited(manager.GetLocalFileText(), &why);
    if (!list) {
        engine::Debug::Log("[Exception] data list is " + why + "; no items");
        co_return;
    }
    // The resolved address is passed on, not the text from the file, because the items' relative
    // addresses need an absolute base.
    ReadDataList(*list, address);
    co_await engine::NextFrame{};
}

}  // namespace Tamsel::Util::Patcher
