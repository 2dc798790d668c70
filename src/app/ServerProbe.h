#pragma once
// The first thing a newcomer running the game by hand needs to know: whether
// the loopback server that hands out the games' content is there at all.
#include <string>

namespace app {

/// True when something accepts a connection at the host and port of `url` (http://HOST:PORT/...)
/// within `timeoutMs`. Only loopback hosts are tried; any other address counts as reachable.
bool ServerAnswers(const std::string& url, int timeoutMs = 300);

/// The one line that says how to start the loopback server for `url`.
std::string StartServerHint(const std::string& url);

}  // namespace app
