#pragma once
// The debug log: one line per entry, written exactly as the caller wrote it,
// to stderr or to the file given with --log. Tests capture it.
#include <mutex>
#include <string>
#include <exception>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    /// Logs an exception that escaped a hook, a callback or a routine: its
    /// message as the error log line, or "[Exception] unknown error".
    static void LogException(std::exception_ptr error);

    /// Sends every later entry to this file (appending) instead of stderr.
    static bool SetLogFile(const std::string& path);
    /// Stops writing entries anywhere (tests that only want the capture).
    static void SetQuiet(bool quiet);

    /// Starts keeping every entry in memory; clears what was kept before.
    static void BeginCapture();
    static void EndCapture();
    static std::vector<LogEntry> Captured();
    /// True when a captured entry equals `line` exactly.
    static bool HasLine(std::string_view line);
    /// True when a captured entry contains `part`.
    static bool HasLineContaining(std::string_view part);
    static int CountLines(std::string_view line);

private:
    static void Write(LogType type, std::string_view message);
};

}  // namespace engine
