#pragma once
// The event history file "event_history.json" of the local data folder:
//   {"event_history": [{"event_id": "...", "next_time": "yyyyMMddHHmmss", "expose_value": N}, ...]}
//
// Writing merges: the file on disk is read again, the histories saved in this run replace the
// entries with the same id, every other entry stays, and the result replaces the file atomically,
// so a kill during the write leaves the old file or the new one and no event's history is lost.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "services/engagement/OzEventPopupInfo.h"

namespace Tamsel::Util::EventPopup {

class OzEventPopupHistoryFileManager {
public:
    OzEventPopupHistoryFileManager() = delete;

    static constexpr const char* HISTORY_FILE = "event_history.json";
    /// A history file larger than this is not read (it is set aside, and writing starts anew).
    static constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;

    /// The read map: the file's histories by event id, read on first access.
    static std::map<std::string, OzEventPopupHistory>& diReadHistory();
    /// Reads the file into the read map; false when there is none (map unchanged) or it cannot be
    /// read (map emptied, one line). Entries that are not histories are skipped, one
    /// line each.
    static bool ReadEventHistoryFile();
    /// Puts the histories into the save map, replacing those of the same id.
    static void CreateSaveHistoryList(const std::vector<OzEventPopupHistory>& histories);
    /// Merges the save map into the file (see above); false with one error line when it cannot be
    /// written.
    static bool SaveEventHistoryFile();

    static std::filesystem::path HistoryPath();
    /// Forgets both maps (a new run in tests).
    static void Reset();

private:
    /// The file's histories in file order; nothing when absent or unreadable (`unreadable` says which).
    static std::optional<std::vector<OzEventPopupHistory>> ReadFile(bool* unreadable = nullptr);

    static inline std::map<std::string, OzEventPopupHistory> s_read;
    static inline bool s_readDone = false;
    /// Saved this run, in the order first saved.
    static inline std::vector<OzEventPopupHistory> s_save;
};

}  // namespace Tamsel::Util::EventPopup
