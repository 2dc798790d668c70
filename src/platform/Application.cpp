/*
 * Keeps process-wide application state: the data folder, a quit request and the list of opened
 * addresses. The folder is settled on first use unless it was set before. Quit just raises a flag
 * that stays up until ResetQuit, so the code that polls quitRequested does the stopping.
 */
#include "platform/Application.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Debug.h"

namespace engine {

namespace {
std::string g_dataPath;
bool g_quit = false;
std::vector<std::string> g_urls;
}  // namespace

std::string Application::DefaultDataPath() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset and falls through to the next choice, with
    // the temporary folder last.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "makeover").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "makeover").string();
    return (fs::temp_directory_path() / "makeover").string();
}

const std::string& Application::persistentDataPath() {
    if (g_dataPath.empty()) SetPersistentDataPath(DefaultDataPath());
    return g_dataPath;
}

void Application::SetPersistentDataPath(std::string dir) {
    std::error_code ec;
    // The error_code form keeps a failed creation from throwing; the path is stored either way.
    std::filesystem::create_directories(dir, ec);
    g_dataPath = std::move(dir);
}

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }

void Application::OpenURL(const std::string& url) {
    // Recorded before the opener runs, so the address is listed even when no opener is set.
    g_urls.push_back(url);
    if (urlOpener) urlOpener(url);
}

const std::vector<std::string>& Application::openedURLs() { return g_urls; }

}  // namespace engine
