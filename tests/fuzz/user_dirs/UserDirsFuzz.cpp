// user-dirs.dirs as the desktop may leave it, read for the pictures folder. The first byte picks
// the home (none, or one); the rest is the file. A folder that comes back must be absolute, one
// line of the file (with the home put in for "$HOME"), and the same whatever follows the part
// of the file that is read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/photo/UserDirs.h"

using Tamsel::Dev::UserDirs::PicturesFrom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view home = (data[0] & 1) ? std::string_view("/home/child") : std::string_view();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string folder = PicturesFrom(text, home);
    if (folder.empty()) return 0;
    if (folder.front() != '/') std::abort();
    if (folder.find('\n') != std::string::npos) std::abort();
    const bool fromHome = !home.empty() && folder.compare(0, home.size(), home) == 0 &&
                          text.find("$HOME" + folder.substr(home.size())) != std::string_view::npos;
    if (!fromHome && text.find(folder) == std::string_view::npos) std::abort();

    // Whatever lies past the part that is read changes nothing.
    std::string longer(text);
    longer.resize(Tamsel::Dev::UserDirs::kMaxBytes, '\n');
    longer += "XDG_PICTURES_DIR=\"/elsewhere\"\n";
    if (PicturesFrom(longer, home) != folder) std::abort();
    return 0;
}
