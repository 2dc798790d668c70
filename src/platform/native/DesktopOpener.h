#pragma once
// Hands links to the desktop's opener in windowed runs. Only web links are
// passed on: a link comes from remote data, and other schemes (file:, custom
// handlers) would let that data open local files or programs.
#include <string>

namespace engine {

/// Starts the opener program with `url` as its one argument (no shell); false when the link is
/// not http(s) or the program cannot be started.
bool OpenUrlOnDesktop(const std::string& url);
/// The program that opens links (default "xdg-open", looked up on PATH).
void SetDesktopOpenerProgram(std::string program);
/// Makes Application::OpenURL use OpenUrlOnDesktop in windowed runs, unless an opener is set.
void InstallDesktopUrlOpener();

}  // namespace engine
