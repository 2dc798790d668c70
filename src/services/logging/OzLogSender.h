#pragma once
// Sends event records to the maker's log server. One send is one POST of
// "data=" followed by the indented request object: the device and
// application block, then "log" with the records. A send that fails keeps
// its records in "send_failed_event.json" of the local data folder, and the
// next send carries them after its own.
//
// No record is lost on the way, not even by a kill at any moment:
//  - the failed-event file holds every record that no 200 has confirmed yet: before a request
//    goes out, its records are written (atomically) into the file ahead of what it held, and they
//    leave it only when the answer is a 200. A failed send therefore leaves the file as the next
//    send wants it: this send's records first, the ones it re-sent after them;
//  - a send started while another is in flight carries only the stored records that the other
//    does not (the file holds both lists);
//  - a send whose routine ends before its answer arrives (the application quits, the runner is
//    destroyed) leaves its records in the file, so they are sent again after a restart; a record
//    the server took just before may then arrive twice, but none goes missing;
//  - the first send of a run takes back the records of a temporary file that a kill left behind
//    before its rename;
//  - a file that cannot be read (or is over the size and nesting a state file may have) is kept
//    aside under another name and the send goes on with its own records;
//  - the file is capped (MAX_STORED_RECORDS, MAX_STORED_BYTES): past it the oldest records are
//    dropped, with one error line.
//
//   StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("main_menu", EventLogData{{"type", "Main"}}));
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Routine.h"
#include "services/logging/OzEventLog.h"

namespace Tamsel::Util {

class OzLogSender {
public:
    OzLogSender() = delete;

    /// The failed-event file, in the local data folder.
    static constexpr const char* FAILED_LOG_FILE = "send_failed_event.json";
    /// The local data folder inside the persistent data folder.
    static constexpr const char* LOCAL_DATA_FOLDER = "my_app_data";
    /// The collection endpoint's path (the address itself is a setting of the build).
    static constexpr const char* COLLECTOR_PATH = "/q.php";
    static constexpr const char* CONTENT_TYPE = "application/x-www-form-urlencoded";
    /// At most this many records are stored; the oldest go first.
    static constexpr std::size_t MAX_STORED_RECORDS = 10000;
    /// And at most about this many bytes of file text.
    static constexpr std::size_t MAX_STORED_BYTES = 2u * 1024 * 1024;

    // The common block, read once per process by SetUserData (null when the platform gave nothing).
    static inline bool isUserDataSetted = false;
    static inline std::optional<std::string> cms_id;
    static inline std::optional<std::string> lang;
    static inline std::optional<std::string> country;
    static inline std::int32_t timezone = 0;
    static inline std::optional<std::string> os;
    static inline std::optional<std::string> os_ver;
    static inline std::optional<std::string> id;
    static inline std::optional<std::string> device;
    static inline std::optional<std::string> variant;
    static inline std::optional<std::string> app_id;
    static inline std::optional<std::string> app_ver;

    /// Sends one new record, then makes sure the session-time checker exists (its first creation
    /// reports the previous session). Nothing happens until the routine is started.
    static engine::Routine SendEventLog(std::string eventName, std::optional<EventLogData> data = std::nullopt);
    /// Sends the given record.
    static engine::Routine SendEventLog(OzEventLog eventLog);
    /// The send itself: the records of the list, then the stored failed ones, in one POST.
    static engine::Routine SendEventLog(std::vector<OzEventLog> eventLogList);

    /// Stores the records in the failed-event file, ahead of the records it already holds.
    static void SaveFailedLog(const std::vector<OzEventLog>& eventLogList);
    /// Sends whose answer has not come yet.
    static std::size_t SendsInFlight();
    /// At application end: runs `step` (one engine frame) until no send is in flight or `seconds`
    /// of wall time have passed. What is still open then stays stored for the next start.
    static void AwaitSendsInFlight(double seconds, const std::function<void()>& step);
    /// Fills the common block from the device profile, the settings and the application.
    static void SetUserData();
    /// Empties the common block so the next send reads it again (tests).
    static void ResetUserData();

    /// The request object for the records: the common block in its order, "log" last.
    static engine::Json BuildRequest(const std::vector<OzEventLog>& eventLogList);
    /// "data=" followed by the indented request object, as UTF-8 (bad bytes become U+FFFD).
    static std::string BuildBody(const std::vector<OzEventLog>& eventLogList);

    /// "<persistent data>/my_app_data".
    static std::string LocalDataFolder();
    /// "<persistent data>/my_app_data/send_failed_event.json".
    static std::string FailedLogPath();
    /// The records the failed-event file holds; none when it is missing, empty or unreadable
    /// (the file itself is not touched).
    static std::vector<OzEventLog> ReadFailedLog();
};

}  // namespace Tamsel::Util
