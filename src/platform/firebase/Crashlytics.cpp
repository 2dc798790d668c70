/*
 * Turns a crash into a text file and posts such files to a server later. Install copies the
 * folder, version and application id into fixed buffers, hooks the signals and the terminate
 * handler, and starts feeding log lines into a ring. Both crash paths meet in WriteReportSafely,
 * which works from those buffers alone, and a shared flag lets only the first of them write.
 * Sending is a separate coroutine that works from the files in the folder.
 */
#include "platform/firebase/Crashlytics.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/DebugTap.h"
#include "platform/JsonLimits.h"
#include "platform/network/WebRequest.h"

namespace engine {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kFieldBytes = 256;

// Everything the signal path reads is here, in fixed buffers made ready by Install.
struct CrashState {
    char folder[kPathBytes] = {};
    char version[kFieldBytes] = {};
    char application[kFieldBytes] = {};
    // The last log lines, a ring of fixed slots written under the log's lock. The handler reads
    // them without that lock (it may be held by the crashed thread): at worst one slot is torn.
    char lines[Crashlytics::kLogLines][Crashlytics::kLogLineBytes + 1] = {};
    // Counts the lines kept so far; the slot is this number modulo kLogLines.
    std::atomic<unsigned> nextLine{0};
    std::atomic<bool> installed{false};
    // Set by the first crash path to get here and not cleared again, since the process is about to
    // end.
    std::atomic<bool> writing{false};
    std::atomic<bool> collection{true};
};

CrashState g_state;
std::terminate_handler g_previousTerminate = nullptr;
std::mutex g_installLock;

void KeepLine(std::string_view message) {
    const unsigned n = g_state.nextLine.load(std::memory_order_relaxed);
    char* dst = g_state.lines[n % Crashlytics::kLogLines];
    const std::size_t len = std::min(message.size(), Crashlytics::kLogLineBytes);
    std::memcpy(dst, message.data(), len);
    dst[len] = '\0';
    for (std::size_t i = 0; i < len; ++i)
        if (dst[i] == '\n') dst[i] = ' ';
    g_state.nextLine.store(n + 1, std::memory_order_release);
}

// --- async-signal-safe writing ---------------------------------------------------------------

void Put(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    // write may take only part of the text, so the loop goes on from where it stopped; an error
    // drops the rest.
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

/// Decimal text of `v` into `out` (at least 24 bytes).
const char* Decimal(long long v, char* out) {
    char tmp[24];
    int i = 0;
    const bool negative = v < 0;
    // Negating as unsigned also works for the smallest long long, which has no positive
    // counterpart.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Digits come out last first (305 gives 5, 0, 3) and are turned round below. The do loop makes
    // zero print as "0".
    do {
        tmp[i++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && i < 22);
    int o = 0;
    if (negative) out[o++] = '-';
    while (i) out[o++] = tmp[--i];
    out[o] = '\0';
    return out;
}

/// Appends `src` to `dst` (capacity `cap`), always terminated.
void Append(char* dst, std::size_t cap, const char* src) {
    // `dst` must already be terminated. One byte is held back for the terminator, and text that
    // does not fit is cut.
    std::size_t len = std::strlen(dst);
    while (*src && len + 1 < cap) dst[len++] = *src++;
    dst[len] = '\0';
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// Runs inside a signal handler, so it must not allocate, lock or use stdio. An empty folder means
// Install has not filled the buffers, and nothing is written.
void WriteReportSafely(int sig, const char* reason) {
    if (g_state.folder[0] == '\0') return;
    char number[24];
    char pid[24];
    char seconds[24];
    Decimal(::getpid(), pid);
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Decimal(now.tv_sec, seconds);

    // The two names differ in more than the ending: PendingReports wants the prefix "crash-" and
    // the extension ".txt", and the temporary has neither. At second 100, process 42 ends up with
    // "crash-100-42.txt".
    char temporary[kPathBytes] = {};
    char final[kPathBytes] = {};
    Append(temporary, sizeof temporary, g_state.folder);
    Append(temporary, sizeof temporary, "/.crash-");
    Append(temporary, sizeof temporary, pid);
    Append(temporary, sizeof temporary, ".tmp");
    Append(final, sizeof final, g_state.folder);
    Append(final, sizeof final, "/crash-");
    Append(final, sizeof final, seconds);
    Append(final, sizeof final, "-");
    Append(final, sizeof final, pid);
    Append(final, sizeof final, ".txt");

    ::mkdir(g_state.folder, 0700);
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    Put(fd, "crash report\nsignal: ");
    Put(fd, Decimal(sig, number));
    Put(fd, " ");
    Put(fd, SignalName(sig));
    Put(fd, "\n");
    if (reason && *reason) {
        Put(fd, "reason: ");
        Put(fd, reason);
        Put(fd, "\n");
    }
    Put(fd, "version: ");
    Put(fd, g_state.version);
    Put(fd, "\napplication: ");
    Put(fd, g_state.application);
    Put(fd, "\ntime: ");
    Put(fd, seconds);
    Put(fd, "\npid: ");
    Put(fd, pid);
    Put(fd, "\nstack:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    Put(fd, "log:\n");
    // Pairs with the release store in KeepLine, so the lines counted here are visible.
    const unsigned next = g_state.nextLine.load(std::memory_order_acquire);
    const unsigned total = std::min<unsigned>(next, Crashlytics::kLogLines);
    // Prints oldest first. With 45 lines logged, i runs from 5 to 44, which is slots 5 to 39 and
    // then 0 to 4.
    for (unsigned i = next - total; i < next; ++i) {
        char* line = g_state.lines[i % Crashlytics::kLogLines];
        // The slot may be half written; without a forced end, strlen in Put could run on past it.
        line[Crashlytics::kLogLineBytes] = '\0';
        Put(fd, line);
        Put(fd, "\n");
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary, final);
    // The rename is a change to the directory, so that is flushed as well, or the new name could
    // be lost in a power failure.
    const int dir = ::open(g_state.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void OnFatalSignal(int sig, siginfo_t*, void*) {
    // One report per crash: a second fault inside the writer, or the abort that follows an
    // uncaught exception's report, goes straight to the default action.
    if (!g_state.writing.exchange(true)) WriteReportSafely(sig, nullptr);
    // The signal stays blocked while its handler runs, so the one raised here is delivered on
    // return and then meets the default action.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

// Runs as ordinary code, not in a signal handler, so it may build strings. Rethrowing is the way
// to reach the exception's text; without a current exception the plain reason stands.
void OnTerminate() {
    std::string reason = "uncaught exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reason += std::string(": ") + ex.what();
        } catch (...) {
            reason += " of an unknown type";
        }
    }
    for (char& c : reason)
        if (c == '\n') c = ' ';
    // Taking the flag here also keeps the SIGABRT from the abort below from writing a second
    // report.
    if (!g_state.writing.exchange(true)) WriteReportSafely(SIGABRT, reason.c_str());
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

// Empties the field first, because Append continues after existing text and Install may run again.
void CopyField(char* dst, std::size_t cap, const std::string& src) {
    dst[0] = '\0';
    Append(dst, cap, src.c_str());
}

}  // namespace

void Crashlytics::SetCrashlyticsCollectionEnabled(bool enabled) { g_state.collection = enabled; }
bool Crashlytics::IsCrashlyticsCollectionEnabled() { return g_state.collection; }

std::string Crashlytics::Folder() {
    return (std::filesystem::path(Application::persistentDataPath()) / kFolderName).string();
}

// Each call refreshes the three fields, while the part after the `installed` check runs once.
void Crashlytics::Install() {
    std::lock_guard lock(g_installLock);
    CopyField(g_state.folder, sizeof g_state.folder, Folder());
    CopyField(g_state.version, sizeof g_state.version, Application::version);
    CopyField(g_state.application, sizeof g_state.application, Application::identifier);
    if (g_state.installed.exchange(true)) return;

    // The first backtrace loads the unwinder library; that must not happen inside the handler.
    void* warm[2];
    ::backtrace(warm, 2);
    // A stack overflow leaves no stack to run the handler on; it gets one of its own.
    static char alternate[64 * 1024];
    // An alternate stack belongs to the thread that registers it, here the caller of Install.
    stack_t ss{};
    ss.ss_sp = alternate;
    ss.ss_size = sizeof alternate;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK is what moves the handler to the alternate stack; SA_SIGINFO selects its
    // three-argument form.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    // Done once only: a second call would store OnTerminate as its own predecessor, and it would
    // call itself without end.
    g_previousTerminate = std::set_terminate(&OnTerminate);
    detail::SetDebugLineTap(&KeepLine);
}

bool Crashlytics::IsInstalled() { return g_state.installed; }

// The view need not be terminated, hence the copy. The `writing` flag is left alone, so a later
// real crash still gets its report.
void Crashlytics::WriteReport(int signalNumber, std::string_view reason) {
    const std::string text(reason);
    WriteReportSafely(signalNumber, text.c_str());
}

std::vector<std::string> Crashlytics::PendingReports() {
    std::vector<std::string> out;
    std::error_code ec;
    // If the folder does not exist, `ec` is set and the loop has nothing to visit, which gives an
    // empty list.
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind("crash-", 0) == 0 && entry.path().extension() == ".txt")
            out.push_back(entry.path().string());
    }
    // The names start with the time in seconds; equal lengths sort by time.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
}

// `url` is taken by value because the coroutine needs it after each suspension, when a caller's
// string might be gone. The collection switch is read once, before the first report.
Task<int> Crashlytics::SendPendingReportsAsync(std::string url) {
    int delivered = 0;
    if (!IsCrashlyticsCollectionEnabled()) co_return 0;
    for (const std::string& path : PendingReports()) {
        std::string why;
        // The limit is 16 times the size sent, 1 MiB against 64 KiB, so a moderately oversized
        // report is still read and then cut. An unreadable one is skipped, stays on disk and does
        // not hold up the others.
        std::optional<std::string> text = ReadFileWithin(path, 16 * kMaxReportBytes, &why);
        if (!text) {
            Debug::LogWarning("[Firebase] crash report " + path + " cannot be read: " + why);
            continue;
        }
        if (text->size() > kMaxReportBytes) text->resize(kMaxReportBytes);
        WebRequest request = WebRequest::Post(url, std::move(*text), "Content-Type", "text/plain; charset=utf-8");
        request.SetTimeout(10).SetMaxBytes(64 * 1024).Send();
        co_await request;
        // Only status 200 deletes the file; another success code such as 204 keeps it and ends the
        // round.
        if (request.result() == WebRequestResult::Success && request.responseCode() == 200) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            ++delivered;
            Debug::Log("[Firebase] crash report sent: " + std::filesystem::path(path).filename().string());
        } else {
            const std::string reason =
                request.error().empty() ? fmt::format("status {}", request.responseCode()) : request.error();
            Debug::LogWarning("[Firebase] crash report kept for the next start: " + reason);
            break;  // the server is not taking them now; the rest wait too
        }
    }
    co_return delivered;
}

}  // namespace engine
