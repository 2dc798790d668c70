#pragma once
// The pictures folder as the desktop names it in user-dirs.dirs, lines such as
//   XDG_PICTURES_DIR="$HOME/Pictures"
// The file is the user's own, but anything may sit in it: the reader looks at a bounded part
// only and takes nothing it cannot use as an absolute folder.
#include <cstddef>
#include <string>
#include <string_view>

namespace Tamsel::Dev::UserDirs {

/// Bytes of the file that are read; the desktop writes a few hundred.
inline constexpr std::size_t kMaxBytes = 64 * 1024;
/// Lines looked at.
inline constexpr int kMaxLines = 500;

/// The absolute folder the first usable XDG_PICTURES_DIR line of `text` names, "$HOME" at its
/// start replaced by `home`; empty when there is none, or when it needs a home and `home` is empty.
inline std::string PicturesFrom(std::string_view text, std::string_view home) {
    static constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    static constexpr std::string_view kHome = "$HOME";
    text = text.substr(0, kMaxBytes);
    for (int n = 0; n < kMaxLines && !text.empty(); ++n) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t at = line.find(kKey);
        if (at == std::string_view::npos || line.find_first_not_of(" \t") != at) continue;
        std::string_view value = line.substr(at + kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string folder;
        if (value.substr(0, kHome.size()) == kHome) {
            if (home.empty()) return {};
            folder = std::string(home) + std::string(value.substr(kHome.size()));
        } else {
            folder = std::string(value);
        }
        if (!folder.empty() && folder.front() == '/') return folder;
    }
    return {};
}

}  // namespace Tamsel::Dev::UserDirs
