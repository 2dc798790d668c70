#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>

#ifndef MAKEOVER_VERSION
#define MAKEOVER_VERSION "0.0.0"
#endif

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out) {
    CLI::App cli{"Makeover: a children's makeover game"};
    cli.set_version_flag("--version", std::string("makeover ") + MAKEOVER_VERSION);
    cli.add_flag("--headless", out.headless, "Run without a window: simulated time, as fast as the machine allows");
    cli.add_option("--data-dir", out.dataDir, "Persistent data folder (default under $XDG_DATA_HOME)");
    cli.add_option("--seconds", out.seconds, "Stop after this much game time")->check(CLI::NonNegativeNumber);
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
    cli.add_flag("--autoplay", out.autoplay, "play the game by itself with touches, like a child");
    cli.add_option("--screenshot", out.screenshotDir, "Write a PNG frame into this folder at every stage and scene change");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return std::nullopt;
}

}  // namespace app
