#include "platform/Engine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/Application.h"
#include "platform/ComponentRegistry.h"
#include "platform/FrameStats.h"
#include "platform/MainThread.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Task.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/addressables/AddressablesSystem.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/native/NativeUI.h"
#include "platform/network/WebRequest.h"
#include "platform/particles/ParticleSimulation.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UISystem.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;

// "engine::UISystem" -> "UISystem", made once per system type.
const std::string& SystemName(const WorldSystem& s) {
    static std::unordered_map<std::type_index, std::string> names;
    auto [it, added] = names.try_emplace(std::type_index(typeid(s)));
    if (added) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(s).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(s).name();
        std::free(demangled);
        if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
        it->second = std::move(name);
    }
    return it->second;
}

// Runs one hook of every system; with stats on, each system's time goes to its own section.
template <class Hook>
void ForEachSystem(World& w, Hook hook) {
    FrameStats& stats = FrameStats::Get();
    if (!stats.enabled()) {
        for (auto& s : w.systems()) hook(*s);
        return;
    }
    for (auto& s : w.systems()) {
        const auto start = FrameStats::Clock::now();
        hook(*s);
        stats.AddSection(SystemName(*s), std::chrono::duration<double>(FrameStats::Clock::now() - start).count());
    }
}
}  // namespace

Engine::Engine(EngineOptions options) : m_options(std::move(options)) {
    m_previous = g_engine;
    g_engine = this;
    m_previousTime = detail::g_time;
    detail::g_time = &m_time;
    MainThread::BindToCurrentThread();
    MainThread::Clear();
    Application::ResetQuit();
    Application::isHeadless = m_options.headless;
    if (!m_options.resourcesRoot.empty()) Resources::SetRoot(m_options.resourcesRoot);
    if (!m_options.dataDir.empty()) {
        Application::SetPersistentDataPath(m_options.dataDir);
        PlayerPrefs::Reload();
    }
    SceneManager::Reset();
    Tween::Reset();
    RegisterPlatformComponents();
    m_world = std::make_unique<World>();
    // Input first: every later system and behaviour sees this frame's input.
    m_world->AddSystem<InputSystem>();
    m_world->AddSystem<PhysicsSystem>();
    // UI after input, before any behaviour: Updates see which pointers are over the UI.
    m_world->AddSystem<UISystem>();
    m_world->AddSystem<WebRequestSystem>();
    m_world->AddSystem<AddressablesSystem>();
    m_world->AddSystem<NativeUISystem>();
    m_world->AddSystem<AudioSystem>(m_options.headless ? AudioBackend::Silent : AudioBackend::Sdl);
    // Animators after LateUpdate; the renderer last, once everything has moved.
    m_world->AddSystem<AnimatorSystem>();
    // Particles after the animators, so emitters are where this frame left them.
    m_world->AddSystem<ParticleSimulation>();
    m_world->AddSystem<SceneRenderer>();
}

Engine::~Engine() {
    Shutdown();
    Tween::Reset();
    SceneManager::Reset();
    // Objects torn down with the world get no contact messages.
    if (auto* physics = m_world->GetSystem<PhysicsSystem>()) physics->StopMessages();
    // Tasks still waiting would never resume once the world and its queue are
    // gone: they unwind now (while the world is there for their destructors),
    // and again after it for the ones whose operations the world took along.
    // An inner engine leaves the tasks of the outer one alone.
    if (!m_previous) detail::CancelAllTasks();
    m_world.reset();
    if (!m_previous) detail::CancelAllTasks();
    MainThread::Clear();
    detail::g_time = m_previousTime;
    g_engine = m_previous;
}

Engine* Engine::Current() { return g_engine; }

void Engine::Tick(float dt) {
    World& w = *m_world;
    FrameStats::Get().BeginFrame();
    // Time.
    detail::TimeState& t = m_time;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    ++t.frameCount;

    // Input.
    ForEachSystem(w, [](WorldSystem& s) { s.OnInput(); });

    // Fixed steps.
    m_fixedAccumulator += t.deltaTime;
    const float frameDelta = t.deltaTime;
    while (m_fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
        m_fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.deltaTime = t.fixedDeltaTime;
        t.inFixedTimeStep = true;
        {
            StatsScope scope("FixedUpdate");
            w.RunFixedUpdates();
        }
        ForEachSystem(w, [](WorldSystem& s) { s.OnFixedStep(); });
        {
            StatsScope scope("routines");
            w.routines().ResumeFixedStep();
        }
        t.inFixedTimeStep = false;
        t.deltaTime = frameDelta;
    }

    // Continuations of loads and requests.
    {
        StatsScope scope("main-thread queue");
        MainThread::Drain();
    }
    {
        StatsScope scope("Start+Update");
        w.RunStarts();
        w.RunUpdates();
    }
    {
        StatsScope scope("routines");
        w.routines().ResumeFrame();
    }
    {
        StatsScope scope("tweens");
        Tween::Update(t.deltaTime, t.unscaledDeltaTime);
    }
    {
        StatsScope scope("LateUpdate");
        w.RunLateUpdates();
    }
    ForEachSystem(w, [](WorldSystem& s) { s.OnLateUpdate(); });
    {
        StatsScope scope("scenes");
        SceneManager::Process();
    }
    {
        StatsScope scope("destroy");
        w.ProcessDestroyQueue();
    }
    ForEachSystem(w, [](WorldSystem& s) { s.OnEndOfFrame(); });
    {
        StatsScope scope("prefs");
        PlayerPrefs::SaveIfDirty();
    }
    ForEachSystem(w, [](WorldSystem& s) { s.OnRender(); });
    if (FrameStats::Get().enabled()) FrameStats::Get().SetFrameLabel(w.GetActiveScene().name);
    FrameStats::Get().EndFrame();
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !Application::quitRequested(); ++i) Step();
}

void Engine::RunFor(double seconds) {
    double end = m_time.unscaledTime + seconds - 1e-9;
    while (m_time.unscaledTime < end && !Application::quitRequested()) Step();
}

void Engine::SetFocus(bool hasFocus) {
    Application::isFocused = hasFocus;
    m_world->BroadcastFocus(hasFocus);
}

void Engine::SetPaused(bool paused) { m_world->BroadcastPause(paused); }

void Engine::Shutdown() {
    if (m_shutdown) return;
    m_shutdown = true;
    m_world->BroadcastQuit();
    PlayerPrefs::SaveIfDirty();
}

}  // namespace engine
