/*
 * Hands out numbered PNG paths and tracks them from request to written file. Capture queues a
 * path, TakePending gives the queue to whoever draws the frame, and NoteWritten records the path
 * afterwards; no image is written here. All calls share one State, which SetDirectory resets.
 */
#include "platform/render/Screenshots.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/Debug.h"

namespace engine {

namespace {
struct State {
    std::string dir;
    int next = 1;
    std::vector<std::string> pending;
    std::vector<std::string> written;
};
State& S() {
    static State s;
    return s;
}

/// The reason as a file-name part: it can never leave the folder or hide a file.
std::string Sanitize(const std::string& reason) {
    // Bytes outside the allowed set become '_' one for one, and the result stops at 80 characters.
    // "..a/b" gives "_.a_b"; an empty reason gives "frame".
    std::string out;
    for (char c : reason) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (std::isalnum(u) || c == '-' || c == '_' || c == '.') ? c : '_';
        if (out.size() >= 80) break;
    }
    while (!out.empty() && out.front() == '.') out.front() = '_';
    return out.empty() ? "frame" : out;
}
}  // namespace

void Screenshots::SetDirectory(std::string dir) {
    State& s = S();
    s.dir = std::move(dir);
    s.next = 1;
    s.pending.clear();
    s.written.clear();
    if (s.dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(s.dir, ec);
    if (ec) Debug::LogError("[Screenshot] cannot create the folder " + s.dir + ": " + ec.message());
}

const std::string& Screenshots::Directory() { return S().dir; }

std::string Screenshots::Capture(const std::string& reason) {
    State& s = S();
    if (s.dir.empty()) return {};
    char number[16];
    // Zero padding keeps the names in capture order when sorted, up to 9999; after that the number
    // grows wider.
    std::snprintf(number, sizeof number, "%04d", s.next++);
    std::string file = (std::filesystem::path(s.dir) / (std::string(number) + "_" + Sanitize(reason) + ".png")).string();
    s.pending.push_back(file);
    return file;
}

const std::vector<std::string>& Screenshots::Written() { return S().written; }

std::vector<std::string> Screenshots::TakePending() {
    // Swapping empties the queue, so no request is handed out twice.
    std::vector<std::string> out;
    out.swap(S().pending);
    return out;
}

bool Screenshots::HasPending() { return !S().pending.empty(); }

void Screenshots::NoteWritten(const std::string& file) { S().written.push_back(file); }

}  // namespace engine
