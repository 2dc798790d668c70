/*
 * Starts a separate program with a web link and reaps it on a detached thread, so the caller does
 * not wait for it to finish.
 */
#include "platform/native/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/device/AndroidBridge.h"

extern char** environ;

namespace engine {

namespace {
std::mutex g_mutex;
std::string g_program = "xdg-open";
}  // namespace

void SetDesktopOpenerProgram(std::string program) {
    std::lock_guard lock(g_mutex);
    g_program = std::move(program);
}

bool OpenUrlOnDesktop(const std::string& url) {
    const std::string scheme = AndroidBridge::SchemeOf(url);
    if (scheme != "http" && scheme != "https") {
        Debug::LogWarning("[System] not opening a link that is not a web link: " + url);
        return false;
    }
    std::string program;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the lock is not held during the spawn and argv points at a string no
        // other thread can change.
        program = g_program;
    }
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = -1;
    // The error comes back as the return value, not through errno; the child inherits this
    // process's environment.
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Debug::LogWarning("[System] cannot start " + program + " to open " + url);
        return false;
    }
    // Reap the opener so it does not linger as a zombie; it usually exits at once.
    std::thread([pid] {
        // The pid is captured by value because this thread may outlive the function.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void InstallDesktopUrlOpener() {
    // An opener already set is kept. The headless test sits inside the new one, so it is made at
    // each call.
    if (Application::urlOpener) return;
    Application::urlOpener = [](const std::string& url) {
        if (!Application::isHeadless) OpenUrlOnDesktop(url);
    };
}

}  // namespace engine
