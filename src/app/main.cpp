// The game executable: builds the engine, loads the first scene and runs the
// frame loop, in a window or headless.
#include <SDL.h>
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/AppOptions.h"
#include "app/DirectStart.h"
#include "app/LinkStart.h"
#include "app/ServerProbe.h"
#include "platform/StaticCoroutine.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceProfile.h"
#include "platform/native/NativeUI.h"
#include "platform/network/WebRequest.h"
#include "platform/addressables/AddressablesSystem.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzExternalLinks.h"
#include "shell/boot/OzApplication.h"
#include "services/logging/OzFirebaseManager.h"
#include "services/logging/OzLogSender.h"
#include "app/GameRegistration.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/RunGameDis.h"
#include "media/video/VideoPlayInfo.h"
#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/FrameStats.h"
#include "platform/SceneManager.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshots.h"

namespace {

std::string FindAssets() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("MAKEOVER_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_directory(p / "assets" / "Resources", ec)) return (p / "assets").string();
    return MAKEOVER_ASSET_DIR;
}

/// The window of a windowed run; the renderer draws into it.
struct Window {
    SDL_Window* window = nullptr;
    ~Window() {
        // The renderer's presenter holds an SDL renderer of this window.
        if (auto* r = engine::SceneRenderer::Get()) r->DetachWindow();
        if (window) SDL_DestroyWindow(window);
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Open(bool fullscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            engine::Debug::LogError(std::string("[System] no display: ") + SDL_GetError());
            return false;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window = SDL_CreateWindow("Makeover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
        return window != nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Pictures and sounds of a megabyte or more come and go with the stages. Left to the heap,
    // what a finished stage frees stays with the process (the allocator raises its own limit for
    // separate mappings after the first large free); mapped on their own, it goes back at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    app::AppOptions opt;
    if (auto code = app::ParseOptions(argc, argv, opt)) return *code;
    if (!opt.logFile.empty() && !engine::Debug::SetLogFile(opt.logFile)) {
        std::fprintf(stderr, "cannot write the log file %s\n", opt.logFile.c_str());
        return 2;
    }

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool headless = opt.headless || ((!display || !*display) && (!wayland || !*wayland));

    std::string assets = FindAssets();
    engine::EngineOptions eo;
    eo.headless = headless;
    eo.frameDelta = 1.f / static_cast<float>(opt.fps);
    eo.resourcesRoot = assets + "/Resources";
    eo.dataDir = opt.dataDir.empty() ? engine::Application::DefaultDataPath() : opt.dataDir;
    // The device decides the screen before anything is built for it. Without a profile the run is
    // the default phone in the user's own language, country and time zone.
    try {
        engine::Device::SetCurrent(opt.device.empty() ? engine::DeviceProfile::FromEnvironment()
                                                      : engine::DeviceProfile::Load(opt.device));
    } catch (const engine::DeviceProfileError& e) {
        // A profile asked for by name or file is never swapped for another behind the user's back.
        std::fprintf(stderr, "--device %s: %s\n", opt.device.c_str(), e.what());
        return 2;
    }
    for (const auto& kv : opt.deviceOverrides) {
        auto eq = kv.find('=');
        try {
            if (eq == std::string::npos) throw std::invalid_argument("expected key=value");
            engine::Device::Override(kv.substr(0, eq), kv.substr(eq + 1));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--device-set %s: %s\n", kv.c_str(), e.what());
            return 2;
        }
    }
    if (!opt.server.empty()) {
        try {
            Tamsel::Util::EngineEditor::OzSettingAppInfomation::SetServerOverride(opt.server);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "--server %s: %s\n", opt.server.c_str(), e.what());
            return 2;
        }
    }
    engine::Engine eng(eo);
    // A game already running on this data folder takes the link instead of a second game.
    app::LinkStart links = app::ClaimLinks(eo.dataDir, opt.openUrl);
    if (links.exitCode) return *links.exitCode;
    // The link arrives as the intent that started the application would carry it.
    if (!opt.openUrl.empty()) Tamsel::Util::OzExternalLinks::DeliverAtStart(opt.openUrl);
    if (opt.server.empty()) {
        // Without --server the settings' addresses hold; on loopback nothing answers there unless
        // someone started the server, and then every download fails. Say so once, up front.
        const auto& settings = Tamsel::Util::EngineEditor::OzSettingAppInfomation::Instance();
        if (!app::ServerAnswers(settings.ContentServerUrl))
            std::fprintf(stderr, "%s\n", app::StartServerHint(settings.ContentServerUrl).c_str());
    }
    if (auto policy = engine::NativeUI::ParsePolicy(opt.dialogs)) engine::NativeUI::SetPolicy(*policy);
    engine::Resources::AddSearchRoot(MAKEOVER_GENERATED_ASSET_DIR);
    app::RegisterGameComponents();

    Window window;
    if (!headless && !window.Open(opt.fullscreen)) headless = true;
    engine::Application::isHeadless = headless;
    if (!headless)
        if (auto* renderer = engine::SceneRenderer::Get()) renderer->AttachWindow(window.window);
    if (!opt.screenshotDir.empty()) engine::Screenshots::SetDirectory(opt.screenshotDir);

    engine::AudioEngine* audio = engine::AudioEngine::Instance();
    if (!opt.audioOut.empty() && !(audio && audio->StartRecordingTo(opt.audioOut))) return 2;

    std::string first = opt.scene;
    // A game with downloadable content is fetched first, as the main menu would before opening it.
    const bool fetchGame = opt.game && !opt.game->empty() && opt.scene.empty();
    if (opt.game) {
        RunGameDis::GameLabel = *opt.game;
        if (first.empty()) first = fetchGame ? "GameStart" : "Activity";
    }
    // A video opens its scene as the menu's video icon does, without the menu.
    if (!opt.video.empty() && first.empty()) {
        Tamsel::Dev::VideoPlayInfo::SetPlayVideoId(opt.video);
        first = "VideoPlayer";
    }
    if (first.empty()) {
        auto list = engine::SceneManager::BuildList();
        if (!list.empty()) first = list.front();
    }
    if (first.empty() || !engine::SceneManager::ActivateNow(first)) {
        engine::Debug::LogError("[System] cannot open the first scene '" + first + "'");
        return 1;
    }
    // Once the first scene is there, the application object starts (start events, first open).
    Tamsel::Util::OzApplication::InitApplication();
    Tamsel::Util::OzFirebaseManager::InitRuntime();
    StaticCoroutine::StartStaticCoroutine(app::CorOpeningLinkThenListen(links.channel.get(), [&window] {
        if (window.window) SDL_RaiseWindow(window.window);
    }));
    if (opt.game && !opt.scene.empty()) engine::SceneManager::LoadSceneAsync("Activity");
    if (fetchGame) app::DirectGameStart::Begin(*opt.game);
    // Without a game the player tours the menu, playing each game the server has.
    if (opt.autoplay) {
        Tamsel::Dev::AutoPlayer* player = Tamsel::Dev::AutoPlayer::Spawn();
        player->SetMenuTour(!opt.game.has_value());
        player->SetAccountTour(opt.autoplayAccount);
    }

    engine::FrameStats& stats = engine::FrameStats::Get();
    stats.SetEnabled(opt.stats);
    auto nextTitle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    double nextStatsLine = 10.0;

    // Headless runs have a default limit so that a forgotten --seconds never hangs a script.
    double limit = opt.seconds > 0 ? opt.seconds : (headless ? 600.0 : 0.0);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto nextFrame = last;
    const auto frameBudget = std::chrono::duration<double>(1.0 / opt.fps);
    while (!engine::Application::quitRequested()) {
        if (limit > 0 && engine::Time::unscaledTime >= limit - 1e-9) break;
        if (headless) {
            auto frameStart = clock::now();
            eng.Step();
            // Headless time is game time: a line every 10 s of it shows where memory peaks.
            if (opt.stats && engine::Time::unscaledTime >= nextStatsLine) {
                nextStatsLine += 10.0;
                engine::Debug::Log("[Stats] last 10 s: " + engine::FrameStats::FormatShort(stats.TakeWindow()));
            }
            // Downloads take real time. While one is in flight a headless run keeps
            // game time at real-time pace, so timed game logic never outruns the
            // content it waits for; otherwise it runs as fast as it can.
            auto* web = eng.world().GetSystem<engine::WebRequestSystem>();
            auto* bundles = eng.world().GetSystem<engine::AddressablesSystem>();
            // A bundle download waiting to try again counts too: its pause is real time.
            bool transferring = (web && web->ActiveCount() > 0) || (bundles && bundles->ActiveCount() > 0);
            if (transferring) std::this_thread::sleep_until(frameStart + frameBudget);
            continue;
        }
        SDL_Event ev;
        while (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
            SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT);
            engine::Application::Quit();
        }
        SDL_PumpEvents();
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        eng.Tick(std::min(dt, 0.1f));
        if (opt.stats && clock::now() >= nextTitle) {
            nextTitle += std::chrono::seconds(10);
            const std::string line = engine::FrameStats::FormatShort(stats.TakeWindow());
            SDL_SetWindowTitle(window.window, ("Makeover - " + line).c_str());
            engine::Debug::Log("[Stats] last 10 s: " + line);
        }
        // Frames keep to a steady beat: a sleep that wakes late shortens the next wait instead of
        // adding up, so frames that fit the budget come at the rate asked for. One that overran
        // starts the beat again from now.
        nextFrame += std::chrono::duration_cast<clock::duration>(frameBudget);
        if (const auto after = clock::now(); nextFrame <= after) nextFrame = after;
        else std::this_thread::sleep_until(nextFrame);
    }
    // A link handed over from now on would reach a game that is closing: the next start takes it.
    if (links.channel) links.channel->Stop();
    if (opt.stats) {
        for (const std::string& line : engine::FrameStats::FormatLines(stats.Total())) engine::Debug::Log(line);
        stats.SetEnabled(false);
    }
    eng.Shutdown();
    // Events sent at quit (the run's loading times) get a short grace to reach the collector;
    // what is still open after it stays in the failed-event file for the next start.
    Tamsel::Util::OzLogSender::AwaitSendsInFlight(2.0, [&eng] { eng.Step(); });
    if (!opt.audioOut.empty() && !(audio && audio->FinishRecording())) return 1;
    return 0;
}
