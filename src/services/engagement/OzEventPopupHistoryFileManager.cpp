/*
 * Keeps the events' histories in memory and in one JSON file. Reading fills a map by event id on
 * first access; answers are collected in a separate save list, which SaveEventHistoryFile merges
 * over the file's current content before writing. After a successful write the read map is rebuilt
 * from the merged result, so both agree. All state is static and unlocked, so calls must not
 * overlap between threads.
 */
#include "services/engagement/OzEventPopupHistoryFileManager.h"

#include <algorithm>
#include <system_error>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::EventPopup {

namespace fs = std::filesystem;

namespace {
// Replaces the history of the same event, else appends (the list keeps its first-seen order).
void Upsert(std::vector<OzEventPopupHistory>& list, const OzEventPopupHistory& h) {
    auto it = std::find_if(list.begin(), list.end(), [&](const OzEventPopupHistory& o) { return o.eventId == h.eventId; });
    if (it != list.end())
        *it = h;
    else
        list.push_back(h);
}
}  // namespace

fs::path OzEventPopupHistoryFileManager::HistoryPath() {
    return fs::path(OzLogSender::LocalDataFolder()) / HISTORY_FILE;
}

// There are three outcomes: no value with `unreadable` false means no file, no value with it true
// means a broken one, and a list, possibly empty, means the file was read.
std::optional<std::vector<OzEventPopupHistory>> OzEventPopupHistoryFileManager::ReadFile(bool* unreadable) {
    const std::string path = HistoryPath().string();
    std::error_code ec;
    if (unreadable) *unreadable = false;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::string why;
    const auto text = engine::ReadFileWithin(path, MAX_FILE_BYTES, &why);
    Json doc;
    try {
        // Thrown inside the try so that a failed or oversized read ends in the same handler as bad
        // JSON.
        if (!text) throw std::runtime_error(why);
        doc = engine::ParseJsonWithin(*text, engine::kStateFileLimits);
        if (!doc.is_object() || !doc.contains("event_history") || !doc["event_history"].is_array())
            throw std::runtime_error("no \"event_history\" array");
    } catch (const std::exception& e) {
        // The history only paces the events; a broken file is overwritten by the next answer.
        engine::Debug::Log(std::string("[Debug] event history file not read: ") + e.what());
        if (unreadable) *unreadable = true;
        return std::nullopt;
    }
    std::vector<OzEventPopupHistory> out;
    for (const Json& entry : doc["event_history"]) {
        try {
            OzEventPopupHistory h = OzEventPopupHistory::FromJson(entry);
            // A repeated id keeps its last entry, as the maps do.
            std::erase_if(out, [&](const OzEventPopupHistory& o) { return o.eventId == h.eventId; });
            // The repeated entry also moves to the end: A, B, A becomes B, A.
            out.push_back(std::move(h));
        } catch (const std::exception& e) {
            engine::Debug::Log(std::string("Make event history exception : ") + e.what());
        }
    }
    return out;
}

bool OzEventPopupHistoryFileManager::ReadEventHistoryFile() {
    bool unreadable = false;
    auto histories = ReadFile(&unreadable);
    // Set whatever the outcome, so a missing or broken file is not read again on each access.
    s_readDone = true;
    // A file that is there but broken paces nothing; one that is gone leaves what was read.
    if (unreadable) s_read.clear();
    if (!histories) return false;
    s_read.clear();
    for (auto& h : *histories) s_read[h.eventId] = std::move(h);
    return true;
}

// Changes made through this reference are not written: saving takes its data from the save list
// and then rebuilds this map, which also invalidates references to its entries.
std::map<std::string, OzEventPopupHistory>& OzEventPopupHistoryFileManager::diReadHistory() {
    if (!s_readDone) ReadEventHistoryFile();
    return s_read;
}

// Works in memory only; SaveEventHistoryFile must follow for the histories to reach the disk.
void OzEventPopupHistoryFileManager::CreateSaveHistoryList(const std::vector<OzEventPopupHistory>& histories) {
    for (const auto& h : histories) Upsert(s_save, h);
}

bool OzEventPopupHistoryFileManager::SaveEventHistoryFile() {
    // An absent or broken file counts as empty. With A:3 and B:1 on disk and B:0 and C:5 saved in
    // this run, the result is A:3, B:0, C:5.
    std::vector<OzEventPopupHistory> merged = ReadFile().value_or(std::vector<OzEventPopupHistory>{});
    for (const auto& h : s_save) Upsert(merged, h);
    Json list = Json::array();
    for (const auto& h : merged) list.push_back(h.ToJson());
    const Json doc{{"event_history", std::move(list)}};
    std::string error;
    if (!engine::WriteFileAtomically(HistoryPath(), engine::JsonDump(doc) + "\n", &error)) {
        engine::Debug::LogError("[Exception] event history not written: " + error);
        return false;
    }
    // Reached only after the write succeeded. On failure the read map keeps its old content and
    // the save list still holds everything for another attempt.
    s_read.clear();
    for (const auto& h : merged) s_read[h.eventId] = h;
    s_readDone = true;
    return true;
}

// The file itself stays, so the next access reads it again.
void OzEventPopupHistoryFileManager::Reset() {
    s_read.clear();
    s_readDone = false;
    s_save.clear();
}

}  // namespace Tamsel::Util::EventPopup
