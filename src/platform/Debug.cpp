/*
 * Every log call ends in Write, which holds one mutex while it offers the line to the tap, the
 * capture list and then the file or stderr. The settings it consults are globals under that same
 * mutex. The mutex is not recursive, so a tap must not log or call back into Debug.
 */
#include "platform/Debug.h"
#include "platform/DebugTap.h"

#include <cstdio>

namespace engine {
namespace {
std::mutex g_mutex;
std::FILE* g_file = nullptr;
bool g_quiet = false;
bool g_capturing = false;
std::vector<LogEntry> g_captured;
detail::DebugLineTap g_tap = nullptr;
}  // namespace

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

// Needs a non-null pointer, since rethrowing a null one is undefined.
void Debug::LogException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LogError(e.what());
    } catch (...) {
        LogError("[Exception] unknown error");
    }
}

bool Debug::SetLogFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    // Opened before the old file is closed, so a failed open leaves logging where it was.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    if (g_file) std::fclose(g_file);
    g_file = f;
    return true;
}

void Debug::SetQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

void Debug::BeginCapture() {
    std::lock_guard lock(g_mutex);
    g_capturing = true;
    g_captured.clear();
}

void Debug::EndCapture() {
    std::lock_guard lock(g_mutex);
    // Entries stay readable after capture ends, until the next BeginCapture.
    g_capturing = false;
}

std::vector<LogEntry> Debug::Captured() {
    std::lock_guard lock(g_mutex);
    return g_captured;
}

// Takes no lock here because CountLines locks.
bool Debug::HasLine(std::string_view line) { return CountLines(line) > 0; }

bool Debug::HasLineContaining(std::string_view part) {
    std::lock_guard lock(g_mutex);
    for (const auto& e : g_captured)
        if (e.message.find(part) != std::string::npos) return true;
    return false;
}

int Debug::CountLines(std::string_view line) {
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (const auto& e : g_captured)
        if (e.message == line) ++n;
    return n;
}

void detail::SetDebugLineTap(DebugLineTap tap) {
    std::lock_guard lock(g_mutex);
    g_tap = tap;
}

void Debug::Write(LogType type, std::string_view message) {
    std::lock_guard lock(g_mutex);
    if (g_tap) g_tap(message);
    if (g_capturing) g_captured.push_back({type, std::string(message)});
    // Tested after the tap and the capture, so quiet mode silences only the output.
    if (g_quiet) return;
    std::FILE* out = g_file ? g_file : stderr;
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    // With a file set, plain lines are flushed too, so the last ones survive a crash.
    if (type != LogType::Log || g_file) std::fflush(out);
}

}  // namespace engine
