#pragma once
// Crash reporting on the desktop.
//
// Install() sets handlers for the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) and for exceptions that nothing caught. Either writes one
// small text report into "crash_reports/" of the data folder: the signal or
// the exception, the stack as the C library's backtrace facility sees it, the
// version and the last lines of the debug log. The signal path only uses
// calls that are safe inside a signal handler (open, write, fsync, rename,
// backtrace_symbols_fd on a library loaded at Install) and fixed buffers made
// ready at Install; then the signal takes its default course, so the process
// still ends as it would have.
//
// The next start hands each waiting report to the remote side
// (SendPendingReportsAsync) and deletes it only once the server answered 200,
// so a report outlives any number of failed sends. A report is written to a
// temporary name and renamed when whole: a kill while writing leaves only the
// temporary, which is never sent.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Task.h"

namespace engine {

class Crashlytics {
public:
    Crashlytics() = delete;

    static constexpr const char* kFolderName = "crash_reports";
    /// The largest report sent; a longer file goes out cut to this size.
    static constexpr std::size_t kMaxReportBytes = 64 * 1024;
    /// Log lines the report carries, and the longest one kept (cut beyond that).
    static constexpr int kLogLines = 40;
    static constexpr std::size_t kLogLineBytes = 240;

    /// Collection on or off (on at start, as in the SDK). While off, reports are kept, not sent.
    static void SetCrashlyticsCollectionEnabled(bool enabled);
    static bool IsCrashlyticsCollectionEnabled();

    /// Installs the handlers for the current data folder, version and application id; again after
    /// any of them changed.
    static void Install();
    static bool IsInstalled();

    /// The folder of the current data folder that holds reports.
    static std::string Folder();
    /// Whole reports waiting to be sent, oldest first.
    static std::vector<std::string> PendingReports();

    /// Sends every waiting report to `url` (POST, text/plain), deleting each after a 200. Returns
    /// how many were delivered; a failed one stays for the next start.
    static Task<int> SendPendingReportsAsync(std::string url);

    /// Writes a report now as the handlers do (tests, and the exception path).
    static void WriteReport(int signalNumber, std::string_view reason);
};

}  // namespace engine
