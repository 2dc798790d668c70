/*
 * Turns the command line into AppOptions and settles early whether the run can go ahead.
 * ParseOptions binds the options to fields of the caller's struct, so one that is not given leaves
 * the default there. After a successful parse, CheckOptions tries the data, screenshot and sound
 * places, creating missing folders on the way. An empty result means go on; a number is the exit
 * code to stop with.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#ifndef MAKEOVER_VERSION
// Used only when the build does not define a version.
#define MAKEOVER_VERSION "0.0.0"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

// Empty when files can be made in `dir` (made first when missing), else why not. A real file is
// made and removed: permissions, read-only mounts and a file standing where the folder should be
// all show the same way.
std::string CannotWriteIn(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(dir, ec)) return "not a folder";
    // The process id keeps two games that check the same folder at once from using the same file.
    const fs::path probe = dir / (".makeover-write-check-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    // errno is read right away, before another call can change it.
    if (!f) return std::strerror(errno);
    std::fclose(f);
    // A failed removal is ignored: the file could be made, which is all that was asked.
    fs::remove(probe, ec);
    return {};
}

// Empty when `file` can be written (its folder made when missing), else why not.
std::string CannotWriteFile(const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a folder";
    // A bare name such as "out.wav" has an empty parent path and means the current folder.
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (std::string why = CannotWriteIn(parent); !why.empty()) return why;
    // A writable folder can still hold a read-only file. access asks without opening, so an
    // existing recording is not cut short by the check.
    if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

// Stops at the first problem, in the order seconds, data, screenshots, sound; places left empty
// are skipped. The finite test is needed beside the sign test because NaN < 0 is false.
std::optional<std::string> CheckOptions(const AppOptions& opt) {
    if (!std::isfinite(opt.seconds) || opt.seconds < 0) return "--seconds must be a finite number of seconds, 0 or more";
    if (!opt.dataDir.empty())
        if (std::string why = CannotWriteIn(opt.dataDir); !why.empty())
            return "--data-dir " + opt.dataDir + ": cannot write there (" + why + ")";
    if (!opt.screenshotDir.empty())
        if (std::string why = CannotWriteIn(opt.screenshotDir); !why.empty())
            return "--screenshot " + opt.screenshotDir + ": cannot write there (" + why + ")";
    if (!opt.audioOut.empty())
        if (std::string why = CannotWriteFile(opt.audioOut); !why.empty())
            return "--audio-out " + opt.audioOut + ": cannot write it (" + why + ")";
    return std::nullopt;
}

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out) {
    CLI::App cli{"Makeover: a children's makeover game"};
    cli.set_version_flag("--version", std::string("makeover ") + MAKEOVER_VERSION);
    cli.add_flag("--headless", out.headless, "Run without a window: simulated time, as fast as the machine allows");
    cli.add_option("--data-dir", out.dataDir, "Persistent data folder (default under $XDG_DATA_HOME)");
    cli.add_option("--seconds", out.seconds, "Stop after this much game time")
        ->check(CLI::Validator(
            [](std::string& text) {
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                // strtod stops at the first character it cannot use, so "10s" leaves end on the
                // 's' and is refused. An empty text would otherwise pass as 0. "nan", "inf" and
                // the overflowing "1e999" are read to the end and fail the finite test.
                if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0)
                    return std::string("must be a finite number of seconds, 0 or more, not '" + text + "'");
                return std::string();
            },
            "SECONDS"));
    cli.add_option("--fps", out.fps, "Frames per second (headless: the simulated frame rate)")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--log", out.logFile, "Write the debug log to this file instead of stderr");
    cli.add_option("--scene", out.scene, "Open this scene first");
    cli.add_option("--game", out.game, "Open this game directly (lb_miro, lb_zebb, lb_tuvi; empty: the placeholder)");
    cli.add_flag("--fullscreen", out.fullscreen, "Fill the screen");
    cli.add_option("--device", out.device, "Device profile: a name under assets/Devices or a file");
    cli.add_option("--device-set", out.deviceOverrides, "Override one device profile field: key=value");
    cli.add_option("--server", out.server, "Base address of every remote service, e.g. http://127.0.0.1:18480");
    cli.add_option("--dialogs", out.dialogs, "How headless native dialogs are answered")
        ->check(CLI::IsMember({"ok", "cancel", "none"}));
    cli.add_option("--audio-out", out.audioOut, "Write the mixed sound of the run to this WAV file at exit");
    cli.add_option("--video", out.video, "Open the video scene with this video (video_makeover, video_miro, ...)");
    cli.add_option("--open-url", out.openUrl,
                   "Open the game with this link (tamselmakeover://..., or an http(s) dynamic link), as the desktop "
                   "does for the game's links; a game already running on the same data folder takes it instead");
    cli.add_flag("--autoplay", out.autoplay, "play the game by itself with touches, like a child");
    cli.add_flag("--autoplay-account", out.autoplayAccount,
                 "with --autoplay: pass the grown-ups' gate, sign up, sign out and sign in again");
    cli.add_option("--screenshot", out.screenshotDir, "Write a PNG frame into this folder at every stage and scene change");
    cli.add_flag("--stats", out.stats,
                 "Report frame times, each engine system's share and memory (log at exit, window title every 10 s)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here too, as CLI11 throws them like errors; exit prints the
        // text and returns 0 for them, another code for real mistakes.
        return cli.exit(e);
    }
    // Found now rather than after a whole run (or never, for a run that only warns).
    if (auto problem = CheckOptions(out)) {
        std::cerr << "makeover: " << *problem << "\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
