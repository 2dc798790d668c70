#pragma once
// Frames written as PNG files for people and tests to look at: DIR/NNNN_<reason>.png,
// numbered from 0001 in the order taken. Off until a directory is set
// (--screenshot DIR). A capture asked for during a frame is written when that
// frame has been drawn; the scene renderer asks for one by itself after the
// first frame of every newly active scene ("scene_<name>").
#include <string>
#include <vector>

namespace engine {

class Screenshots {
public:
    /// Turns captures on into `dir` (created if missing); the numbering starts again. Empty turns them off.
    static void SetDirectory(std::string dir);
    static const std::string& Directory();
    static bool Enabled() { return !Directory().empty(); }

    /// Asks for a PNG of the current frame; returns the file it goes to, or empty when captures are off.
    /// The reason becomes part of the file name (letters, digits, '-', '_' and '.'; others turn into '_').
    static std::string Capture(const std::string& reason);

    /// Files written so far, oldest first.
    static const std::vector<std::string>& Written();

    /// The renderer's side: the captures waiting for a drawn frame (cleared by the call).
    static std::vector<std::string> TakePending();
    static bool HasPending();
    static void NoteWritten(const std::string& file);
};

}  // namespace engine
